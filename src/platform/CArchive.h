#pragma once

#include "platform/CObject.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

// The document file's binary encoding: little-endian words and longs,
// length-prefixed strings, counted arrays and tagged object records that
// number classes and objects from 1 in the order they are first written.
//
// The tag word of an object record:
//   0xFFFF           a class not numbered yet: a word schema, a word name
//                    length and the name follow, then the object's data;
//   0x8000 + k       an object of class k, for k from 1 to 0x7FFE;
//   0x7FFF           the wide form: a long follows, 0x80000000 + k for an
//                    object of class k, for k from 0x7FFF on (the numbers
//                    the word cannot hold);
//   1 to 0x7FFE, 0   a reference to an earlier object, no object.
// Class and object numbers stay below 0x7FFFFFFF. A file whose numbers all
// fit the word has no wide tag, so it is the same as before the wide form
// existed; 0x7FFF was a reference there, which no file ever held. Records
// are owned objects, so references (0x7FFF with a long below 0x80000000
// too) and wide tags of numbers the word holds are never written, and
// reading refuses them.
//
// Nothing throws: the first fault (reading past the end, an unknown class,
// an unknown schema or one that differs from the file's first, an object
// number that was never given out, or a limit while storing) sets the
// failed state; reads then return zeros and empty values, and callers check
// Failed() at the end.
class CArchive {
public:
    enum Mode { store, load };
    // The schema numbers of class headers that a file may carry; every
    // header of one file carries the same one.
    static constexpr std::uint16_t kFirstSchema = 1;
    static constexpr std::uint16_t kLastSchema = 2;
    // Class and object numbers stay below this one.
    static constexpr std::uint32_t kNumberLimit = 0x7FFFFFFF;
    // The tag word of an object of class k is kClassTag + k, for k up to
    // kLastWordClass.
    static constexpr std::uint16_t kClassTag = 0x8000;
    static constexpr std::uint32_t kLastWordClass = 0x7FFE;

    // What failed first: the data read (or the caller's own check), or a
    // limit of the encoding while storing.
    enum Fault { noFault, badData, tooManyItems, stringTooLong, tooManyNumbers };

    // A storing archive that writes into memory; schema: the number its
    // class headers carry.
    explicit CArchive(std::uint16_t schema = kFirstSchema);
    // A storing archive that hands its bytes to write a part at a time, as
    // they are made, instead of keeping them all; a write that fails fails
    // the archive.
    CArchive(std::uint16_t schema, std::function<bool(std::string_view)> write);
    // A loading archive that reads the given bytes.
    explicit CArchive(std::string bytes);

    bool IsStoring() const { return m_mode == store; }
    // The schema written, or the one the class headers read so far carried
    // (0 before the first).
    std::uint16_t GetSchema() const { return m_nSchema; }
    bool Failed() const { return m_fault != noFault; }
    Fault GetFault() const { return m_fault; }
    void SetFailed() { Fail(badData); }
    // Why storing failed, in words for the user: the limit broken, or that
    // the data could not be written.
    const char* GetFaultText() const;

    // The bytes written so far and not yet handed to a writer (storing), or
    // the bytes to read (loading).
    std::string GetBytes() const;
    // True when every byte was read (loading).
    bool AtEnd() const { return m_pos >= m_bytes.size(); }

    // The primitives are inline: a file is made of millions of them.
    void WriteByte(std::uint8_t value)
    {
        if (!Failed())
            *Grow(1) = static_cast<char>(value);
    }
    void WriteWord(std::uint16_t value)
    {
        if (Failed())
            return;
        char* out = Grow(2);
        out[0] = static_cast<char>(value & 0xFF);
        out[1] = static_cast<char>(value >> 8);
    }
    void WriteLong(std::int32_t value)
    {
        if (Failed())
            return;
        const auto bits = static_cast<std::uint32_t>(value);
        char* out = Grow(4);
        out[0] = static_cast<char>(bits & 0xFF);
        out[1] = static_cast<char>((bits >> 8) & 0xFF);
        out[2] = static_cast<char>((bits >> 16) & 0xFF);
        out[3] = static_cast<char>(bits >> 24);
    }
    // Inline for the short strings that most values are.
    void WriteString(std::string_view value)
    {
        const std::size_t length = value.size();
        if (length >= 0xFF || Failed()) {
            WriteLongString(value);
            return;
        }
        char* out = Grow(1 + length);
        *out = static_cast<char>(length);
        if (length > 0)
            std::memcpy(out + 1, value.data(), length);
    }
    void WriteCount(std::size_t count)
    {
        if (count > 0xFFFF) {
            Fail(tooManyItems);
            return;
        }
        WriteWord(static_cast<std::uint16_t>(count));
    }
    void WriteStringArray(const std::vector<std::string>& values);
    // A counted array of words from any sized range of them.
    template <class TRange = std::vector<std::int16_t>>
    void WriteWordArray(const TRange& values)
    {
        WriteCount(values.size());
        if (Failed())
            return;
        char* out = Grow(2 * values.size());
        for (const std::int16_t value : values) {
            const auto word = static_cast<std::uint16_t>(value);
            *out++ = static_cast<char>(word & 0xFF);
            *out++ = static_cast<char>(word >> 8);
        }
    }

    std::uint8_t ReadByte()
    {
        const char* bytes = Take(1);
        return bytes ? static_cast<std::uint8_t>(bytes[0]) : 0;
    }
    std::uint16_t ReadWord()
    {
        const char* bytes = Take(2);
        if (!bytes)
            return 0;
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[0]) |
                                          (static_cast<std::uint8_t>(bytes[1]) << 8));
    }
    std::int16_t ReadShort() { return static_cast<std::int16_t>(ReadWord()); }
    std::int32_t ReadLong()
    {
        const char* bytes = Take(4);
        if (!bytes)
            return 0;
        const std::uint32_t bits = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[0])) |
                                   static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[1])) << 8 |
                                   static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[2])) << 16 |
                                   static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[3])) << 24;
        return static_cast<std::int32_t>(bits);
    }
    std::string ReadString();
    // The next string as a view into the bytes read, valid while the
    // archive lives: what is made from it needs no string in between.
    std::string_view ReadView()
    {
        std::string_view value;
        ReadStringView(value);
        return value;
    }
    std::size_t ReadCount();
    std::vector<std::string> ReadStringArray();
    // The same array into any container of texts made from a view,
    // replacing its content; left empty when the data is damaged.
    template <class TContainer>
    void ReadStringsInto(TContainer& values)
    {
        values.clear();
        const std::size_t count = ReadCount();
        // A string takes at least its length byte.
        values.reserve(std::min(count, Remaining()));
        std::string_view value;
        for (std::size_t i = 0; i < count && ReadStringView(value); ++i)
            values.emplace_back(value);
        if (Failed())
            values.clear();
    }
    std::vector<std::int16_t> ReadWordArray();

    // One object record: the class header the first time a class appears,
    // then the object's own data through its Serialize (called directly
    // when T is final).
    template <class T>
        requires std::is_base_of_v<CObject, T>
    void WriteObject(T& object)
    {
        if (WriteRecordTag(object.GetClassName()))
            object.Serialize(*this);
    }

    // The same for a T that need not be a CObject: T has ClassName() and
    // Serialize, and keeps no class pointer of its own.
    template <class T>
    void WriteRecord(T& object)
    {
        if constexpr (std::is_base_of_v<CObject, T>) {
            WriteObject(object);
        } else if (WriteRecordTag(T::ClassName())) {
            object.Serialize(*this);
        }
    }

    // A counted array of texts (anything that views as one), the short
    // ones all in room taken at once.
    template <class TRange>
    void WriteStrings(const TRange& values)
    {
        std::size_t total = 2;
        bool bShort = values.size() <= 0xFFFF;
        for (const auto& value : values) {
            const std::size_t length = std::string_view(value).size();
            bShort = bShort && length < 0xFF;
            total += 1 + length;
        }
        if (!bShort || Failed()) {
            WriteCount(values.size());
            for (const auto& value : values)
                WriteString(value);
            return;
        }
        char* out = Grow(total);
        *out++ = static_cast<char>(values.size() & 0xFF);
        *out++ = static_cast<char>(values.size() >> 8);
        for (const auto& value : values) {
            const std::string_view text(value);
            *out++ = static_cast<char>(text.size());
            std::memcpy(out, text.data(), text.size());
            out += text.size();
        }
    }

    // Reads one object record of class T (T::ClassName()), which then
    // reads its own data. Null on failure.
    template <class T>
    std::unique_ptr<T> ReadObjectOf()
    {
        if (!ReadRecordTag(T::ClassName()))
            return nullptr;
        auto object = std::make_unique<T>();
        object->Serialize(*this);
        if (Failed())
            return nullptr;
        return object;
    }

    // Reads the tag (and class header) of one object record of class T,
    // whose data the caller then reads itself; false on failure.
    template <class T>
    bool ReadObjectTagOf()
    {
        return ReadRecordTag(T::ClassName());
    }

    template <class T>
    void WriteObjectArray(const std::vector<std::unique_ptr<T>>& objects)
    {
        WriteCount(objects.size());
        for (const auto& object : objects)
            WriteRecord(*object);
    }

    // Replaces the array's content; leaves it empty and the archive failed
    // when any record cannot be read.
    template <class T>
    bool ReadObjectArray(std::vector<std::unique_ptr<T>>& objects)
    {
        objects.clear();
        const std::size_t count = ReadCount();
        // A record takes at least its tag word, so a damaged count cannot
        // reserve more than the data could hold.
        objects.reserve(std::min(count, Remaining() / 2));
        for (std::size_t i = 0; i < count && !Failed(); ++i) {
            auto object = ReadObjectOf<T>();
            if (!object)
                break;
            objects.push_back(std::move(object));
        }
        if (Failed())
            objects.clear();
        return !Failed();
    }

    // One field in the archive's direction: written when storing, read when
    // loading, so that one list of fields serves both.
    void Exchange(std::int16_t& value)
    {
        if (IsStoring())
            WriteWord(static_cast<std::uint16_t>(value));
        else
            value = ReadShort();
    }
    void Exchange(std::int32_t& value)
    {
        if (IsStoring())
            WriteLong(value);
        else
            value = ReadLong();
    }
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

    // The same array of records for objects held by value, which need not
    // be CObjects: T has ClassName() and Serialize.
    template <class T>
        requires requires(T& object, CArchive& ar) {
            T::ClassName();
            object.Serialize(ar);
        }
    void Exchange(std::vector<T>& objects)
    {
        if (IsStoring()) {
            WriteCount(objects.size());
            for (T& object : objects)
                WriteRecord(object);
            return;
        }
        objects.clear();
        const std::size_t count = ReadCount();
        // Objects held by value are many times larger than their smallest
        // record, so a damaged count reserves no more than a usual array;
        // a longer one grows as it is read.
        constexpr std::size_t kMostReserved = 256;
        objects.reserve(std::min({count, Remaining() / 2, kMostReserved}));
        for (std::size_t i = 0; i < count && !Failed() && ReadRecordTag(T::ClassName()); ++i)
            objects.emplace_back().Serialize(*this);
        if (Failed())
            objects.clear();
    }

    // Loading: what one kind of reader keeps from one record to the next
    // (the name read last, for example); made on first use, kept while the
    // archive lives.
    struct ReaderState {
        virtual ~ReaderState() = default;
    };
    template <class T>
        requires std::is_base_of_v<ReaderState, T>
    T& GetReaderState()
    {
        for (const auto& [pType, pState] : m_readerStates) {
            if (*pType == typeid(T))
                return static_cast<T&>(*pState);
        }
        m_readerStates.emplace_back(&typeid(T), std::make_unique<T>());
        return static_cast<T&>(*m_readerStates.back().second);
    }

    // Writes the stored bytes to a temporary file beside path and renames it
    // over path, so a failed save leaves the previous file as it was. On
    // failure reason tells why: GetFaultText() when the archive failed, else
    // the system's text for the error of the step that failed.
    bool SaveToFile(const std::string& path, std::string& reason) const;
    // The same for the bytes that store writes into an archive of the given
    // schema, which go to the new file while they are made: the file's size
    // is never held in memory.
    static bool StoreToFile(const std::string& path, std::uint16_t schema, const std::function<void(CArchive&)>& store,
                            std::string& reason);
    // Hands the bytes not yet written to the archive's writer; false when
    // the archive failed.
    bool Flush();

private:
    // The storing buffer's room is taken with realloc, which neither clears
    // it nor, for a large buffer, copies it.
    struct FreeBuffer {
        void operator()(char* p) const { std::free(p); }
    };
    struct StoredClass {
        const char* pName;
        std::string name;
        std::uint32_t nNumber;
    };
    struct LoadedClass {
        std::uint32_t nNumber;
        std::string name;
        // The caller's class name this one was last found equal to.
        const char* pMatched;
    };

    void Fail(Fault fault);
    std::size_t Remaining() const { return m_bytes.size() - m_pos; }
    // Storing: room for n more bytes at the end of what is written.
    char* Grow(std::size_t n)
    {
        if (n > m_nRoom - m_pos)
            MakeRoom(n);
        char* out = m_pOut.get() + m_pos;
        m_pos += n;
        return out;
    }
    std::string_view StoredBytes() const { return {m_pOut.get(), m_pos}; }
    void MakeRoom(std::size_t n);
    void WriteLongString(std::string_view value);
    // Loading: the next n bytes, or null (and failed) when fewer remain.
    const char* Take(std::size_t n)
    {
        if (Failed() || n > Remaining()) {
            Fail(badData);
            return nullptr;
        }
        const char* bytes = m_bytes.data() + m_pos;
        m_pos += n;
        return bytes;
    }
    bool ReadStringView(std::string_view& value);
    void ReadWordArrayInto(std::vector<std::int16_t>& values);
    bool NextNumber();
    void WriteClassTag(std::uint32_t nClass);
    // Writes a record's tag (and class header the first time) and gives out
    // its numbers; false when the archive failed.
    bool WriteRecordTag(const char* name)
    {
        if (Failed())
            return false;
        // Classes are told apart by their name; the same name usually comes
        // at the same address, and a class numbered below the wide form
        // takes the plain tag word.
        for (const StoredClass& stored : m_storedClasses) {
            if (stored.pName == name && stored.nNumber <= kLastWordClass && m_nNextNumber < kNumberLimit) {
                WriteWord(static_cast<std::uint16_t>(kClassTag + stored.nNumber));
                ++m_nNextNumber;
                return true;
            }
        }
        return WriteAnyRecordTag(name);
    }
    bool WriteAnyRecordTag(const char* name);
    // Reads a record's tag (and class header) and gives out its numbers;
    // false unless it starts an object of class className.
    bool ReadRecordTag(const char* className)
    {
        // Most records are of a class read before, last found equal to the
        // same name: the word tag finds it among the few classes.
        if (!Failed() && Remaining() >= 2 && m_nNextNumber < kNumberLimit) {
            const std::uint32_t tag = static_cast<std::uint8_t>(m_bytes[m_pos]) |
                                      (static_cast<std::uint8_t>(m_bytes[m_pos + 1]) << 8);
            // Class 1 to kLastWordClass; anything else goes the long way.
            const std::uint32_t nClass = tag - kClassTag;
            for (const LoadedClass& loaded : m_loadedClasses) {
                if (loaded.nNumber == nClass && nClass - 1 < kLastWordClass && loaded.pMatched == className) {
                    m_pos += 2;
                    ++m_nNextNumber;
                    return true;
                }
            }
        }
        return ReadAnyRecordTag(className);
    }
    bool ReadAnyRecordTag(const char* className);
    LoadedClass* FindLoadedClass(std::uint32_t nNumber);

    Mode m_mode;
    std::uint16_t m_nSchema;
    Fault m_fault = noFault;
    // Storing: the bytes written, then spare room, m_nRoom bytes in all.
    std::unique_ptr<char, FreeBuffer> m_pOut;
    std::size_t m_nRoom = 0;
    // Storing: where the bytes go when the room is full, if anywhere.
    std::function<bool(std::string_view)> m_write;
    // Loading: the bytes to read.
    std::string m_bytes;
    // Storing: how many bytes are written. Loading: the next one to read.
    std::size_t m_pos = 0;
    // Numbers shared by classes and objects, counting from 1.
    std::uint32_t m_nNextNumber = 1;
    std::vector<StoredClass> m_storedClasses;
    // In the order of their numbers.
    std::vector<LoadedClass> m_loadedClasses;
    std::vector<std::pair<const std::type_info*, std::unique_ptr<ReaderState>>> m_readerStates;
};
