#include "model/BinaryValue.h"

#include "support/CScopedCharset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SyntaxCase {
    const char* type;
    bool bBinary;
};

// Names and OIDs in any case, options ignored except ";binary", which makes
// any type binary; names that only look alike are text.
TEST(BinarySyntax, KnowsTheBinaryTypesByNameOidAndOption)
{
    const SyntaxCase cases[] = {
        {"jpegPhoto", true},
        {"JPEGPHOTO", true},
        {"jpegPhoto;lang-sv", true},
        {"0.9.2342.19200300.100.1.60", true},
        {"photo", true},
        {"userCertificate;binary", true},
        {"usercertificate", true},
        {"2.5.4.36", true},
        {"cACertificate", true},
        {"certificateRevocationList;binary", true},
        {"authorityRevocationList", true},
        {"crossCertificatePair", true},
        {"userSMIMECertificate", true},
        {"userPKCS12", true},
        {"audio", true},
        {"deltaRevocationList", true},
        {"supportedAlgorithms", true},
        {"description;binary", true},
        {"cn;lang-en;BINARY", true},
        {"cn", false},
        {"description", false},
        {"jpegPhotos", false},
        {"photo2", false},
        {"2.5.4.3", false},
        {"cn;binaryish", false},
        {"", false},
    };
    for (const SyntaxCase& c : cases)
        EXPECT_EQ(CAttribType(c.type).IsBinarySyntax(), c.bBinary) << c.type;
}

struct ValueCase {
    const char* name;
    CCharset::Mode mode;
    std::string value;
    bool bBinary;
};

// A text attribute's value is binary when its bytes are no text of the set
// they are judged in; a zero byte is never text.
TEST(BinaryValue, IsDecidedOnTheBytesInTheirCharacterSet)
{
    const ValueCase cases[] = {
        {"utf8_text", CCharset::utf8, "G\xC3\xB6ran", false},
        {"utf8_empty", CCharset::utf8, "", false},
        {"utf8_broken", CCharset::utf8, "G\xF6ran", true},
        {"utf8_zero", CCharset::utf8, std::string("a\0b", 3), true},
        {"utf8_jpeg_start", CCharset::utf8, "\xFF\xD8\xFF\xE0", true},
        {"t61_accent", CCharset::t61, "G\xC8oran", false},
        {"t61_zero", CCharset::t61, std::string("a\0b", 3), true},
        {"t61_undecodable", CCharset::t61, "\xFF\xD8\xFF\xE0", true},
    };
    for (const ValueCase& c : cases) {
        EXPECT_EQ(IsBinaryValue("description", c.value, c.mode), c.bBinary) << c.name;
        const CScopedCharset charset(c.mode);
        EXPECT_EQ(IsBinaryValue("description", c.value), c.bBinary) << c.name;
        // A binary type's values are bytes whatever they hold.
        EXPECT_TRUE(IsBinaryValue("jpegPhoto", c.value)) << c.name;
    }
}

TEST(BinaryValue, TextSaysTheSize)
{
    EXPECT_EQ(BinaryValueText(std::string("\0\1\0", 3)), "(binary, 3 bytes)");
    EXPECT_EQ(BinaryValueText("x"), "(binary, 1 byte)");
    EXPECT_EQ(BinaryValueText(""), "(binary, 0 bytes)");
}

} // namespace
