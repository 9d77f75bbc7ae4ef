#include "platform/CArchive.h"

#include "platform/CAtomicFile.h"

#include <limits>
#include <utility>

namespace {

constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
// Class and object numbers must stay below this one.
constexpr std::uint32_t kNumberLimit = 32766;

} // namespace

CArchive::CArchive(std::uint16_t schema)
    : m_mode(store)
    , m_nSchema(schema)
{
}

CArchive::CArchive(std::string bytes)
    : m_mode(load)
    , m_nSchema(0)
    , m_bytes(std::move(bytes))
{
}

void CArchive::WriteByte(std::uint8_t value)
{
    if (!m_bFailed)
        m_bytes += static_cast<char>(value);
}

void CArchive::WriteWord(std::uint16_t value)
{
    WriteByte(static_cast<std::uint8_t>(value & 0xFF));
    WriteByte(static_cast<std::uint8_t>(value >> 8));
}

void CArchive::WriteLong(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    WriteWord(static_cast<std::uint16_t>(bits & 0xFFFF));
    WriteWord(static_cast<std::uint16_t>(bits >> 16));
}

void CArchive::WriteString(const std::string& value)
{
    const std::size_t length = value.size();
    if (length < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(length));
    } else if (length < 0xFFFF) {
        WriteByte(0xFF);
        WriteWord(static_cast<std::uint16_t>(length));
    } else if (length <= std::numeric_limits<std::uint32_t>::max()) {
        // The word cannot hold the length: 0xFFFF announces a long one.
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteLong(static_cast<std::int32_t>(static_cast<std::uint32_t>(length)));
    } else {
        m_bFailed = true;
    }
    if (!m_bFailed)
        m_bytes += value;
}

void CArchive::WriteCount(std::size_t count)
{
    if (count > 0xFFFF) {
        m_bFailed = true;
        return;
    }
    WriteWord(static_cast<std::uint16_t>(count));
}

void CArchive::WriteStringArray(const std::vector<std::string>& values)
{
    WriteCount(values.size());
    for (const auto& value : values)
        WriteString(value);
}

void CArchive::WriteWordArray(const std::vector<std::int16_t>& values)
{
    WriteCount(values.size());
    for (const auto value : values)
        WriteWord(static_cast<std::uint16_t>(value));
}

std::uint8_t CArchive::ReadByte()
{
    if (m_bFailed || m_pos >= m_bytes.size()) {
        m_bFailed = true;
        return 0;
    }
    return static_cast<std::uint8_t>(m_bytes[m_pos++]);
}

std::uint16_t CArchive::ReadWord()
{
    const std::uint16_t low = ReadByte();
    const std::uint16_t high = ReadByte();
    if (m_bFailed)
        return 0;
    return static_cast<std::uint16_t>(low | (high << 8));
}

std::int32_t CArchive::ReadLong()
{
    const std::uint32_t low = ReadWord();
    const std::uint32_t high = ReadWord();
    if (m_bFailed)
        return 0;
    return static_cast<std::int32_t>(low | (high << 16));
}

std::string CArchive::ReadString()
{
    std::uint32_t length = ReadByte();
    if (length == 0xFF) {
        length = ReadWord();
        if (length == 0xFFFF)
            length = static_cast<std::uint32_t>(ReadLong());
    }
    // Check before allocating, so a damaged length cannot ask for gigabytes.
    if (m_bFailed || length > m_bytes.size() - m_pos) {
        m_bFailed = true;
        return {};
    }
    std::string value = m_bytes.substr(m_pos, length);
    m_pos += length;
    return value;
}

std::size_t CArchive::ReadCount()
{
    return ReadWord();
}

std::vector<std::string> CArchive::ReadStringArray()
{
    std::vector<std::string> values;
    const std::size_t count = ReadCount();
    for (std::size_t i = 0; i < count && !m_bFailed; ++i)
        values.push_back(ReadString());
    if (m_bFailed)
        values.clear();
    return values;
}

std::vector<std::int16_t> CArchive::ReadWordArray()
{
    std::vector<std::int16_t> values;
    const std::size_t count = ReadCount();
    for (std::size_t i = 0; i < count && !m_bFailed; ++i)
        values.push_back(ReadShort());
    if (m_bFailed)
        values.clear();
    return values;
}

void CArchive::Exchange(std::int16_t& value)
{
    if (IsStoring())
        WriteWord(static_cast<std::uint16_t>(value));
    else
        value = ReadShort();
}

void CArchive::Exchange(std::int32_t& value)
{
    if (IsStoring())
        WriteLong(value);
    else
        value = ReadLong();
}

void CArchive::Exchange(std::string& value)
{
    if (IsStoring())
        WriteString(value);
    else
        value = ReadString();
}

void CArchive::Exchange(std::vector<std::string>& values)
{
    if (IsStoring())
        WriteStringArray(values);
    else
        values = ReadStringArray();
}

void CArchive::Exchange(std::vector<std::int16_t>& values)
{
    if (IsStoring())
        WriteWordArray(values);
    else
        values = ReadWordArray();
}

bool CArchive::NextNumber()
{
    if (m_mode == store && m_nNextNumber >= kNumberLimit) {
        m_bFailed = true;
        return false;
    }
    ++m_nNextNumber;
    return true;
}

void CArchive::WriteObject(CObject& object)
{
    if (m_bFailed)
        return;
    const std::string name = object.GetClassName();
    std::uint32_t classNumber = 0;
    for (const auto& [storedName, number] : m_storedClasses) {
        if (storedName == name)
            classNumber = number;
    }
    if (classNumber == 0) {
        classNumber = m_nNextNumber;
        if (!NextNumber())
            return;
        m_storedClasses.emplace_back(name, classNumber);
        WriteWord(kNewClassTag);
        WriteWord(m_nSchema);
        WriteWord(static_cast<std::uint16_t>(name.size()));
        m_bytes += name;
    } else {
        WriteWord(static_cast<std::uint16_t>(kClassTag + classNumber));
    }
    if (!NextNumber())
        return;
    object.Serialize(*this);
}

std::unique_ptr<CObject> CArchive::ReadObject(const char* className,
                                              const std::function<std::unique_ptr<CObject>()>& create)
{
    const std::uint16_t tag = ReadWord();
    if (m_bFailed)
        return nullptr;
    std::string name;
    if (tag == kNewClassTag) {
        const std::uint16_t schema = ReadWord();
        const std::uint16_t length = ReadWord();
        const bool bKnown = schema >= kFirstSchema && schema <= kLastSchema && (m_nSchema == 0 || schema == m_nSchema);
        if (m_bFailed || !bKnown || length > m_bytes.size() - m_pos) {
            m_bFailed = true;
            return nullptr;
        }
        m_nSchema = schema;
        name = m_bytes.substr(m_pos, length);
        m_pos += length;
        m_loadedNumbers.push_back(name);
        NextNumber();
    } else if (tag > kClassTag) {
        // A number given to an object has no class name, so the name
        // check below turns it away.
        const std::uint32_t k = tag - kClassTag;
        if (k >= m_nNextNumber) {
            m_bFailed = true;
            return nullptr;
        }
        name = m_loadedNumbers[k - 1];
    } else {
        // No object (0), a reference to an earlier object (1 to 0x7FFF) or
        // a class tag without a class: never written, and an owned object
        // cannot be shared.
        m_bFailed = true;
        return nullptr;
    }
    if (name != className) {
        m_bFailed = true;
        return nullptr;
    }
    m_loadedNumbers.emplace_back();
    NextNumber();
    std::unique_ptr<CObject> object = create();
    object->Serialize(*this);
    if (m_bFailed)
        return nullptr;
    return object;
}

bool CArchive::SaveToFile(const std::string& path) const
{
    if (m_mode != store || m_bFailed)
        return false;
    return CAtomicFile::WriteFile(path, m_bytes);
}
