#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// A growable array that holds its first element inside itself. Most
// attributes and RDNs have a single value, so they need no buffer of their
// own; a second element moves them all to one on the heap, which is kept
// until the array is destroyed or assigned.
template <class T>
class CSmallArray {
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;

    CSmallArray() {}
    CSmallArray(std::initializer_list<T> values) { Assign(values.begin(), values.end()); }
    CSmallArray(const CSmallArray& other) { Assign(other.begin(), other.end()); }
    CSmallArray(CSmallArray&& other) noexcept { TakeFrom(other); }
    ~CSmallArray() { Release(); }

    CSmallArray& operator=(const CSmallArray& other)
    {
        if (this != &other) {
            clear();
            Assign(other.begin(), other.end());
        }
        return *this;
    }
    CSmallArray& operator=(CSmallArray&& other) noexcept
    {
        if (this != &other) {
            Release();
            TakeFrom(other);
        }
        return *this;
    }
    CSmallArray& operator=(std::vector<T>&& values)
    {
        clear();
        reserve(values.size());
        for (T& value : values)
            push_back(std::move(value));
        return *this;
    }
    CSmallArray& operator=(const std::vector<T>& values)
    {
        clear();
        Assign(values.begin(), values.end());
        return *this;
    }
    CSmallArray& operator=(std::initializer_list<T> values)
    {
        clear();
        Assign(values.begin(), values.end());
        return *this;
    }

    std::size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    T* data() { return IsInline() ? &m_one : m_pMany; }
    const T* data() const { return IsInline() ? &m_one : m_pMany; }
    T* begin() { return data(); }
    T* end() { return data() + m_nSize; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_nSize; }
    T& operator[](std::size_t index) { return data()[index]; }
    const T& operator[](std::size_t index) const { return data()[index]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[m_nSize - 1]; }
    const T& back() const { return data()[m_nSize - 1]; }

    void reserve(std::size_t capacity)
    {
        if (capacity > m_nCapacity)
            Grow(capacity);
    }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_nSize == m_nCapacity) {
            // The new element may be made from one already held: make it
            // before the elements move.
            T value(std::forward<Args>(args)...);
            Grow(std::max<std::size_t>(2, 2 * m_nCapacity));
            return *std::construct_at(data() + m_nSize++, std::move(value));
        }
        return *std::construct_at(data() + m_nSize++, std::forward<Args>(args)...);
    }

    T* erase(const T* position)
    {
        T* const target = begin() + (position - begin());
        std::move(target + 1, end(), target);
        std::destroy_at(end() - 1);
        --m_nSize;
        return target;
    }

    void clear()
    {
        std::destroy_n(data(), m_nSize);
        m_nSize = 0;
    }

    friend bool operator==(const CSmallArray& a, const CSmallArray& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    // Elements compare as they compare with U: a type with a text.
    template <class U>
    friend bool operator==(const CSmallArray& a, const std::vector<U>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    bool IsInline() const { return m_nCapacity == 1; }

    template <class It>
    void Assign(It first, It last)
    {
        reserve(static_cast<std::size_t>(last - first));
        for (; first != last; ++first)
            emplace_back(*first);
    }

    // Moves the elements to a heap buffer of the given capacity.
    void Grow(std::size_t capacity)
    {
        T* const buffer = std::allocator<T>().allocate(capacity);
        std::uninitialized_move_n(data(), m_nSize, buffer);
        std::destroy_n(data(), m_nSize);
        FreeBuffer();
        m_pMany = buffer;
        m_nCapacity = static_cast<std::uint32_t>(capacity);
    }

    void FreeBuffer()
    {
        if (!IsInline())
            std::allocator<T>().deallocate(m_pMany, m_nCapacity);
    }

    void Release()
    {
        clear();
        FreeBuffer();
        m_nCapacity = 1;
    }

    // Leaves other empty and inline.
    void TakeFrom(CSmallArray& other) noexcept
    {
        if (other.IsInline()) {
            if (other.m_nSize == 1) {
                std::construct_at(&m_one, std::move(other.m_one));
                std::destroy_at(&other.m_one);
            }
        } else {
            m_pMany = other.m_pMany;
        }
        m_nSize = other.m_nSize;
        m_nCapacity = other.m_nCapacity;
        other.m_nSize = 0;
        other.m_nCapacity = 1;
    }

    // The first element while the array is inline (alive when the size is
    // 1), the heap buffer once it is not.
    union {
        T m_one;
        T* m_pMany;
    };
    std::uint32_t m_nSize = 0;
    std::uint32_t m_nCapacity = 1;
};
