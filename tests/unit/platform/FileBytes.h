#pragma once

#include <cstdint>
#include <string>

// Builds the expected bytes of a document file item by item.
class Bytes {
public:
    Bytes& Word(std::uint16_t value)
    {
        m_bytes += static_cast<char>(value & 0xFF);
        m_bytes += static_cast<char>(value >> 8);
        return *this;
    }
    Bytes& Long(std::uint32_t value)
    {
        return Word(static_cast<std::uint16_t>(value & 0xFFFF)).Word(static_cast<std::uint16_t>(value >> 16));
    }
    Bytes& Raw(const std::string& value)
    {
        m_bytes += value;
        return *this;
    }
    // A string shorter than 255 bytes, after its one-byte length.
    Bytes& Str(const std::string& value)
    {
        m_bytes += static_cast<char>(value.size());
        return Raw(value);
    }
    // The header that numbers a class on its first appearance.
    Bytes& Class(const std::string& name)
    {
        return Word(0xFFFF).Word(1).Word(static_cast<std::uint16_t>(name.size())).Raw(name);
    }
    const std::string& Get() const { return m_bytes; }

private:
    std::string m_bytes;
};
