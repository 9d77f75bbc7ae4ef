#pragma once

#include "platform/CObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// The document file's binary encoding: little-endian words and longs,
// length-prefixed strings, counted arrays and tagged object records that
// number classes and objects from 1 in the order they are first written.
//
// Nothing throws: the first fault (reading past the end, an unknown class,
// an unknown schema or one that differs from the file's first, an object
// number that was never given out, or
// numbers of 32766 and more while storing) sets the failed state; reads then
// return zeros and empty values, and callers check Failed() at the end.
class CArchive {
public:
    enum Mode { store, load };
    // The schema numbers of class headers that a file may carry; every
    // header of one file carries the same one.
    static constexpr std::uint16_t kFirstSchema = 1;
    static constexpr std::uint16_t kLastSchema = 2;

    // A storing archive that writes into memory; schema: the number its
    // class headers carry.
    explicit CArchive(std::uint16_t schema = kFirstSchema);
    // A loading archive that reads the given bytes.
    explicit CArchive(std::string bytes);

    bool IsStoring() const { return m_mode == store; }
    // The schema written, or the one the class headers read so far carried
    // (0 before the first).
    std::uint16_t GetSchema() const { return m_nSchema; }
    bool Failed() const { return m_bFailed; }
    void SetFailed() { m_bFailed = true; }

    // The bytes written so far (storing).
    const std::string& GetBytes() const { return m_bytes; }
    // True when every byte was read (loading).
    bool AtEnd() const { return m_pos >= m_bytes.size(); }

    void WriteByte(std::uint8_t value);
    void WriteWord(std::uint16_t value);
    void WriteLong(std::int32_t value);
    void WriteString(const std::string& value);
    void WriteCount(std::size_t count);
    void WriteStringArray(const std::vector<std::string>& values);
    void WriteWordArray(const std::vector<std::int16_t>& values);

    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::int16_t ReadShort() { return static_cast<std::int16_t>(ReadWord()); }
    std::int32_t ReadLong();
    std::string ReadString();
    std::size_t ReadCount();
    std::vector<std::string> ReadStringArray();
    std::vector<std::int16_t> ReadWordArray();

    // One object record: the class header the first time a class appears,
    // then the object's own data through its Serialize.
    void WriteObject(CObject& object);
    // Reads one object record whose class must be className; create makes
    // the empty object that then reads its own data. Null on failure.
    std::unique_ptr<CObject> ReadObject(const char* className,
                                        const std::function<std::unique_ptr<CObject>()>& create);

    template <class T>
    std::unique_ptr<T> ReadObjectOf()
    {
        auto object = ReadObject(T::ClassName(), [] { return std::make_unique<T>(); });
        return std::unique_ptr<T>(static_cast<T*>(object.release()));
    }

    template <class T>
    void WriteObjectArray(const std::vector<std::unique_ptr<T>>& objects)
    {
        WriteCount(objects.size());
        for (const auto& object : objects)
            WriteObject(*object);
    }

    // Replaces the array's content; leaves it empty and the archive failed
    // when any record cannot be read.
    template <class T>
    bool ReadObjectArray(std::vector<std::unique_ptr<T>>& objects)
    {
        objects.clear();
        const std::size_t count = ReadCount();
        for (std::size_t i = 0; i < count && !m_bFailed; ++i) {
            auto object = ReadObjectOf<T>();
            if (!object)
                break;
            objects.push_back(std::move(object));
        }
        if (m_bFailed)
            objects.clear();
        return !m_bFailed;
    }

    // One field in the archive's direction: written when storing, read when
    // loading, so that one list of fields serves both.
    void Exchange(std::int16_t& value);
    void Exchange(std::int32_t& value);
    void Exchange(std::string& value);
    void Exchange(std::vector<std::string>& values);
    void Exchange(std::vector<std::int16_t>& values);

    // An enumeration stored as a word; loading takes any word, the caller
    // checks the range.
    template <class TEnum>
        requires std::is_enum_v<TEnum> && (sizeof(TEnum) == sizeof(std::int16_t))
    void Exchange(TEnum& value)
    {
        auto word = static_cast<std::int16_t>(value);
        Exchange(word);
        value = static_cast<TEnum>(word);
    }

    template <class T>
    void Exchange(std::vector<std::unique_ptr<T>>& objects)
    {
        if (IsStoring())
            WriteObjectArray(objects);
        else
            ReadObjectArray(objects);
    }

    // Writes the stored bytes to a temporary file beside path and renames it
    // over path, so a failed save leaves the previous file as it was.
    bool SaveToFile(const std::string& path) const;

private:
    bool NextNumber();

    Mode m_mode;
    std::uint16_t m_nSchema;
    bool m_bFailed = false;
    std::string m_bytes;
    std::size_t m_pos = 0;
    // Numbers shared by classes and objects, counting from 1.
    std::uint32_t m_nNextNumber = 1;
    // Storing: class name -> its number. Loading: number -> class name
    // (empty for numbers given to objects).
    std::vector<std::pair<std::string, std::uint32_t>> m_storedClasses;
    std::vector<std::string> m_loadedNumbers;
};
