/*
 * Encodes documents to bytes and decodes them back, with one position counter, one number counter
 * and one fault shared by the calls. When storing, bytes collect in a growing buffer, or in a
 * fixed room that is passed to a writer each time it fills. When loading, reads move forward
 * through a string held in memory, and lengths are checked against what remains. Both directions
 * must give out class and object numbers in the same order, because a record's tag refers to its
 * class by number. The first fault sticks and turns later calls into no-ops or empty results, so
 * callers can test for it once at the end.
 */
#include "platform/CArchive.h"

#include "platform/CAtomicFile.h"

#include <cstring>
#include <limits>
#include <new>
#include <system_error>
#include <utility>

namespace {

constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kWideTag = 0x7FFF;
constexpr std::uint32_t kWideClassTag = 0x80000000;
// The room a storing archive takes first.
constexpr std::size_t kFirstRoom = 4096;
// The room of an archive that hands its bytes to a writer: few writes, and
// room that stays in the processor's caches from one write to the next.
constexpr std::size_t kWriteRoom = 1024 * 1024;

// A storing archive without a fault gets the same general text as bad data, which also covers a
// save refused for another reason.
const char* FaultText(CArchive::Fault fault)
{
    switch (fault) {
    case CArchive::tooManyItems:
        return "A list holds more than 65535 items (the values of one attribute, for example).";
    case CArchive::stringTooLong:
        return "A value is longer than 4294967295 bytes.";
    case CArchive::tooManyNumbers:
        return "The document needs more than 2147483646 class and object numbers.";
    case CArchive::noFault:
    case CArchive::badData:
        break;
    }
    return "The document's data could not be written.";
}

} // namespace

CArchive::CArchive(std::uint16_t schema)
    : m_mode(store)
    , m_nSchema(schema)
{
}

CArchive::CArchive(std::uint16_t schema, std::function<bool(std::string_view)> write)
    : CArchive(schema)
{
    m_write = std::move(write);
}

CArchive::CArchive(std::string bytes)
    : m_mode(load)
    , m_nSchema(0)
    , m_bytes(std::move(bytes))
{
}

// Later faults are mostly consequences of the first, so the first one is kept for the message.
void CArchive::Fail(Fault fault)
{
    if (m_fault == noFault)
        m_fault = fault;
}

const char* CArchive::GetFaultText() const
{
    return FaultText(m_fault);
}

// ---------------------------------------------------------------- writing

std::string CArchive::GetBytes() const
{
    if (m_mode == store)
        return std::string(StoredBytes());
    return m_bytes;
}

// Without a writer the bytes stay where they are and only the state is reported.
bool CArchive::Flush()
{
    if (m_pos > 0 && !Failed() && m_write && !m_write(StoredBytes()))
        Fail(badData);
    // The position goes back to 0 even after a failed write, so the room can be filled again;
    // those bytes are dropped, and the fault already records the loss.
    if (m_write)
        m_pos = 0;
    return !Failed();
}

void CArchive::MakeRoom(std::size_t n)
{
    // An archive with a writer hands over what it holds and fills the same
    // room again; only a longer string needs more.
    if (m_write) {
        Flush();
        // After the flush the whole room is free, so n is compared with all of it. On the first
        // call the room is 0 and the allocation below follows.
        if (n <= m_nRoom)
            return;
    }
    // In memory the room at least doubles, which keeps reallocations few: with 4096 bytes of room,
    // 4000 used and 200 wanted, it becomes 8192.
    const std::size_t room = m_write ? std::max(n, kWriteRoom) : std::max({m_pos + n, 2 * m_nRoom, kFirstRoom});
    char* const grown = static_cast<char*>(std::realloc(m_pOut.get(), room));
    if (!grown)
        throw std::bad_alloc();
    // A successful realloc has already taken over the old block, so the pointer must be released
    // before the reset or that block would be freed twice. When realloc returns null, the old
    // block is still owned here.
    static_cast<void>(m_pOut.release());
    m_pOut.reset(grown);
    m_nRoom = room;
}

// Takes the strings of 255 bytes or more that WriteString passes on. A length of 300 is stored as
// FF 2C 01, and 70000 as FF FF FF 70 11 01 00. Length 65535 already needs the long form, since its
// word is the marker.
void CArchive::WriteLongString(std::string_view value)
{
    if (Failed())
        return;
    const std::size_t length = value.size();
    char* out = nullptr;
    if (length < 0xFFFF) {
        out = Grow(3 + length);
        *out++ = '\xFF';
        *out++ = static_cast<char>(length & 0xFF);
        *out++ = static_cast<char>(length >> 8);
    } else if (length <= std::numeric_limits<std::uint32_t>::max()) {
        // The word cannot hold the length: 0xFFFF announces a long one.
        out = Grow(7 + length);
        *out++ = '\xFF';
        *out++ = '\xFF';
        *out++ = '\xFF';
        for (int shift = 0; shift < 32; shift += 8)
            *out++ = static_cast<char>((length >> shift) & 0xFF);
    } else {
        Fail(stringTooLong);
        return;
    }
    std::memcpy(out, value.data(), length);
}

void CArchive::WriteStringArray(const std::vector<std::string>& values)
{
    WriteStrings(values);
}

// ---------------------------------------------------------------- reading

bool CArchive::ReadStringView(std::string_view& value)
{
    // A length cut off by the end of the data reads as 0, but the archive has then failed, so the
    // Take below still returns null.
    std::uint32_t length = ReadByte();
    if (length == 0xFF) {
        length = ReadWord();
        if (length == 0xFFFF)
            length = static_cast<std::uint32_t>(ReadLong());
    }
    // Checked before anything is allocated, so a damaged length cannot ask
    // for gigabytes.
    const char* bytes = Take(length);
    if (!bytes)
        return false;
    value = std::string_view(bytes, length);
    return true;
}

// An empty result may be a stored empty string or a failure; Failed() tells them apart.
std::string CArchive::ReadString()
{
    std::string_view value;
    if (!ReadStringView(value))
        return {};
    return std::string(value);
}

std::size_t CArchive::ReadCount()
{
    return ReadWord();
}

void CArchive::ReadWordArrayInto(std::vector<std::int16_t>& values)
{
    values.clear();
    const std::size_t count = ReadCount();
    // The bytes are claimed before the vector is resized, so a count larger than the data fails
    // without allocating.
    const char* bytes = Take(2 * count);
    if (!bytes)
        return;
    values.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The bytes go through an unsigned type so that a high low byte does not spread its sign:
        // FE FF gives 0xFFFE, which is -2.
        values[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                              (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    }
}

std::vector<std::string> CArchive::ReadStringArray()
{
    std::vector<std::string> values;
    ReadStringsInto(values);
    return values;
}

std::vector<std::int16_t> CArchive::ReadWordArray()
{
    std::vector<std::int16_t> values;
    ReadWordArrayInto(values);
    return values;
}

// --------------------------------------------------------------- exchange

void CArchive::Exchange(std::string& value)
{
    if (IsStoring()) {
        WriteString(value);
        return;
    }
    std::string_view read;
    if (ReadStringView(read))
        value.assign(read);
    else
        value.clear();
}

void CArchive::Exchange(std::vector<std::string>& values)
{
    if (IsStoring())
        WriteStringArray(values);
    else
        ReadStringsInto(values);
}

void CArchive::Exchange(std::vector<std::int16_t>& values)
{
    if (IsStoring())
        WriteWordArray(values);
    else
        ReadWordArrayInto(values);
}

// --------------------------------------------------------- object records

bool CArchive::NextNumber()
{
    // The last number given out is 0x7FFFFFFE. Callers that need the number read the counter
    // before this call. Running out is a limit when storing but damaged data when loading.
    if (m_nNextNumber >= kNumberLimit) {
        Fail(m_mode == store ? tooManyNumbers : badData);
        return false;
    }
    ++m_nNextNumber;
    return true;
}

void CArchive::WriteClassTag(std::uint32_t nClass)
{
    // Class 1 gives 0x8001 and class 0x7FFE gives 0xFFFE, just below the new-class tag. Class
    // 0x7FFF is written as the word 0x7FFF and the long 0x80007FFF.
    if (nClass <= kLastWordClass) {
        WriteWord(static_cast<std::uint16_t>(kClassTag + nClass));
    } else {
        WriteWord(kWideTag);
        WriteLong(static_cast<std::int32_t>(kWideClassTag | nClass));
    }
}

// The long way for a new class, a known name at another address, a class number too large for the
// word, or an exhausted counter. A new class uses two numbers: the first record makes class 1 and
// object 2, the next of that class is object 3, and another class then becomes 4 with object 5.
bool CArchive::WriteAnyRecordTag(const char* name)
{
    if (Failed())
        return false;
    // Each name is stored once, so the same name at another address finds
    // its class too.
    const auto found = std::find_if(m_storedClasses.begin(), m_storedClasses.end(),
                                    [name](const StoredClass& stored) { return stored.name == name; });
    if (found != m_storedClasses.end()) {
        WriteClassTag(found->nNumber);
    } else {
        const std::uint32_t nClass = m_nNextNumber;
        if (!NextNumber())
            return false;
        m_storedClasses.push_back({name, name, nClass});
        const std::size_t length = std::strlen(name);
        WriteWord(kNewClassTag);
        WriteWord(m_nSchema);
        WriteWord(static_cast<std::uint16_t>(length));
        std::memcpy(Grow(length), name, length);
    }
    return NextNumber();
}

// The binary search relies on classes being appended as the counter grows. The pointer returned is
// good until the next class is appended, which may move the vector.
CArchive::LoadedClass* CArchive::FindLoadedClass(std::uint32_t nNumber)
{
    const auto found = std::lower_bound(m_loadedClasses.begin(), m_loadedClasses.end(), nNumber,
                                        [](const LoadedClass& loaded, std::uint32_t n) { return loaded.nNumber < n; });
    if (found == m_loadedClasses.end() || found->nNumber != nNumber)
        return nullptr;
    return &*found;
}

bool CArchive::ReadAnyRecordTag(const char* className)
{
    const std::uint16_t tag = ReadWord();
    if (Failed())
        return false;
    LoadedClass* pClass = nullptr;
    if (tag == kNewClassTag) {
        const std::uint16_t schema = ReadWord();
        const std::uint16_t length = ReadWord();
        // The archive's schema is 0 until the first header sets it; after a header with schema 1,
        // one with schema 2 is refused.
        const bool bKnown = schema >= kFirstSchema && schema <= kLastSchema && (m_nSchema == 0 || schema == m_nSchema);
        const char* bytes = bKnown ? Take(length) : nullptr;
        if (!bytes) {
            Fail(badData);
            return false;
        }
        m_nSchema = schema;
        // The class takes its number before the object does, as in WriteAnyRecordTag; another
        // order would shift every later class reference.
        const std::uint32_t nClass = m_nNextNumber;
        if (!NextNumber())
            return false;
        m_loadedClasses.push_back({nClass, std::string(bytes, length), nullptr});
        pClass = &m_loadedClasses.back();
    } else {
        std::uint32_t nClass = 0;
        // The tag 0xFFFF was handled above, so this yields 1 to 0x7FFE; 0x8003 means class 3.
        if (tag > kClassTag) {
            nClass = tag - kClassTag;
        } else if (tag == kWideTag) {
            const auto wide = static_cast<std::uint32_t>(ReadLong());
            if ((wide & kWideClassTag) != 0 && (wide & ~kWideClassTag) > kLastWordClass)
                nClass = wide & ~kWideClassTag;
        }
        // No object (0), a reference to an earlier object (1 to 0x7FFE, or
        // the wide form without the class bit), a class tag without a class
        // or a wide tag the word would hold: never written, and an owned
        // object cannot be shared. A number given to an object is no class.
        pClass = nClass != 0 ? FindLoadedClass(nClass) : nullptr;
        if (!pClass) {
            Fail(badData);
            return false;
        }
    }
    // Comparing addresses first saves the text comparison. Remembering the address that matched
    // lets ReadRecordTag take its short way for the next record of this class.
    if (pClass->pMatched != className) {
        if (pClass->name != className) {
            Fail(badData);
            return false;
        }
        pClass->pMatched = className;
    }
    return NextNumber();
}

// ----------------------------------------------------------------- saving

bool CArchive::SaveToFile(const std::string& path, std::string& reason) const
{
    // A loading archive is refused here too, with the general text.
    if (m_mode != store || Failed()) {
        reason = GetFaultText();
        return false;
    }
    int nError = 0;
    if (CAtomicFile::Replace(path, StoredBytes(), nError) == CAtomicFile::replaced) {
        reason.clear();
        return true;
    }
    reason = std::generic_category().message(nError);
    return false;
}

bool CArchive::StoreToFile(const std::string& path, std::uint16_t schema, const std::function<void(CArchive&)>& store,
                           std::string& reason)
{
    Fault fault = noFault;
    const auto produce = [&](const CAtomicFile::Writer& write) {
        CArchive ar(schema, write);
        store(ar);
        // The last part is still in the buffer when store returns, so it must be flushed before
        // the fault is read, or a failure of that final write would go unnoticed.
        ar.Flush();
        // The archive ends with this callback, so its fault is copied out for the message below.
        fault = ar.m_fault;
        return fault == noFault;
    };
    int nError = 0;
    if (CAtomicFile::Replace(path, produce, nError) == CAtomicFile::replaced) {
        reason.clear();
        return true;
    }
    // A limit of the encoding tells more than the write it stopped.
    const bool bLimit = fault != noFault && fault != badData;
    // Without a system error number there is no system text to show, so the fault's own text is
    // used.
    reason = bLimit || nError == 0 ? FaultText(fault) : std::generic_category().message(nError);
    return false;
}
