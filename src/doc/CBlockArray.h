#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// A growable array that inserts and removes in the middle without moving
// everything after the place: the elements sit in fixed-size ring blocks,
// all full but the last, so an insertion shifts within one block and then
// passes one element on from each later block to the next. Indexing is two
// shifts and a mask. The entry set uses it for its entries and levels,
// where a browse inserts tens of thousands in name order.
template <class T>
class CBlockArray {
public:
    static constexpr std::size_t kBlockShift = 8;
    static constexpr std::size_t kBlockSize = std::size_t {1} << kBlockShift;

    CBlockArray() = default;
    CBlockArray(const CBlockArray& other)
        requires std::is_copy_constructible_v<T>
    {
        *this = other;
    }
    CBlockArray& operator=(const CBlockArray& other)
        requires std::is_copy_constructible_v<T>
    {
        if (this != &other) {
            clear();
            for (const T& element : other)
                push_back(element);
        }
        return *this;
    }
    CBlockArray(CBlockArray&& other) noexcept
        : m_blocks(std::move(other.m_blocks)), m_nSize(std::exchange(other.m_nSize, 0))
    {
    }
    CBlockArray& operator=(CBlockArray&& other) noexcept
    {
        m_blocks = std::move(other.m_blocks);
        m_nSize = std::exchange(other.m_nSize, 0);
        return *this;
    }

    std::size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }

    T& operator[](std::size_t index) { return m_blocks[index >> kBlockShift].At(index & kMask); }
    const T& operator[](std::size_t index) const { return m_blocks[index >> kBlockShift].At(index & kMask); }
    T& back() { return (*this)[m_nSize - 1]; }

    void clear()
    {
        m_blocks.clear();
        m_nSize = 0;
    }

    void assign(std::size_t count, const T& value)
    {
        clear();
        for (std::size_t i = 0; i < count; ++i)
            push_back(value);
    }

    void push_back(T element) { insert(m_nSize, std::move(element)); }
    void pop_back() { erase(m_nSize - 1); }

    void insert(std::size_t index, T element)
    {
        if (m_nSize == m_blocks.size() * kBlockSize)
            m_blocks.emplace_back();
        const std::size_t last = m_nSize >> kBlockShift;
        std::size_t offset = index & kMask;
        T carry = std::move(element);
        // Each full block takes the element in and hands its last one on.
        for (std::size_t b = index >> kBlockShift; b < last; ++b) {
            Block& block = m_blocks[b];
            T out = std::move(block.At(kMask));
            block.Insert(offset, kBlockSize - 1, std::move(carry));
            carry = std::move(out);
            offset = 0;
        }
        m_blocks[last].Insert(offset, m_nSize & kMask, std::move(carry));
        ++m_nSize;
    }

    void erase(std::size_t index)
    {
        const std::size_t last = (m_nSize - 1) >> kBlockShift;
        const std::size_t first = index >> kBlockShift;
        const std::size_t count = first < last ? kBlockSize : m_nSize - (last << kBlockShift);
        m_blocks[first].Erase(index & kMask, count);
        // Each later block hands its first element back to the one before.
        for (std::size_t b = first + 1; b <= last; ++b) {
            std::swap(m_blocks[b - 1].At(kMask), m_blocks[b].At(0));
            m_blocks[b].DropFront();
        }
        --m_nSize;
        if (m_nSize == (m_blocks.size() - 1) * kBlockSize)
            m_blocks.pop_back();
    }

    // The elements of a plain array, which is left empty.
    void Assign(std::vector<T>&& elements)
    {
        clear();
        for (T& element : elements)
            push_back(std::move(element));
        elements.clear();
    }

    template <class TArray, class TValue>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = TValue*;
        using reference = TValue&;

        Iterator() = default;
        Iterator(TArray* pArray, std::size_t index) : m_pArray(pArray), m_nIndex(index) {}
        reference operator*() const { return (*m_pArray)[m_nIndex]; }
        pointer operator->() const { return &(*m_pArray)[m_nIndex]; }
        reference operator[](difference_type n) const { return (*m_pArray)[m_nIndex + n]; }
        Iterator& operator++() { ++m_nIndex; return *this; }
        Iterator operator++(int) { Iterator old = *this; ++m_nIndex; return old; }
        Iterator& operator--() { --m_nIndex; return *this; }
        Iterator operator--(int) { Iterator old = *this; --m_nIndex; return old; }
        Iterator& operator+=(difference_type n) { m_nIndex += n; return *this; }
        Iterator& operator-=(difference_type n) { m_nIndex -= n; return *this; }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b)
        {
            return static_cast<difference_type>(a.m_nIndex) - static_cast<difference_type>(b.m_nIndex);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_nIndex == b.m_nIndex; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.m_nIndex <=> b.m_nIndex; }

    private:
        TArray* m_pArray = nullptr;
        std::size_t m_nIndex = 0;
    };
    using iterator = Iterator<CBlockArray, T>;
    using const_iterator = Iterator<const CBlockArray, const T>;

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, m_nSize); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_nSize); }
    std::reverse_iterator<iterator> rbegin() { return std::reverse_iterator<iterator>(end()); }
    std::reverse_iterator<iterator> rend() { return std::reverse_iterator<iterator>(begin()); }

    friend bool operator==(const CBlockArray& a, const CBlockArray& b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!(a[i] == b[i]))
                return false;
        }
        return true;
    }

private:
    static constexpr std::size_t kMask = kBlockSize - 1;

    // A ring of kBlockSize slots; element 0 sits at m_nHead. Slots that
    // hold no element hold moved-from values.
    struct Block {
        std::unique_ptr<T[]> m_slots = std::make_unique<T[]>(kBlockSize);
        std::size_t m_nHead = 0;

        T& At(std::size_t offset) { return m_slots[(m_nHead + offset) & kMask]; }
        const T& At(std::size_t offset) const { return m_slots[(m_nHead + offset) & kMask]; }

        // Puts element at offset among count elements (count < kBlockSize),
        // moving the shorter side. Swaps move owners without asking whether
        // they hold anything: the element takes its slot, and the one it
        // displaces, held in hand rather than in memory, takes the next,
        // until the free slot's moved-from value is left in hand.
        void Insert(std::size_t offset, std::size_t count, T element)
        {
            using std::swap;
            if (offset < count / 2) {
                m_nHead = (m_nHead - 1) & kMask;
                for (std::size_t k = offset + 1; k-- > 0;)
                    swap(element, At(k));
            } else {
                for (std::size_t k = offset; k <= count; ++k)
                    swap(element, At(k));
            }
        }

        // Removes the element at offset among count, moving the shorter
        // side. Every slot outside the elements is free, so in a full block
        // the one freed is the slot after the last element.
        void Erase(std::size_t offset, std::size_t count)
        {
            using std::swap;
            [[maybe_unused]] const T removed = std::move(At(offset));
            if (offset < count / 2) {
                for (std::size_t k = offset; k > 0; --k)
                    swap(At(k), At(k - 1));
                DropFront();
            } else {
                for (std::size_t k = offset; k + 1 < count; ++k)
                    swap(At(k), At(k + 1));
            }
        }

        void DropFront() { m_nHead = (m_nHead + 1) & kMask; }
    };

    std::vector<Block> m_blocks;
    std::size_t m_nSize = 0;
};
