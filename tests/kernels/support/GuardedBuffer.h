#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

// Which end of a guarded block is next to an inaccessible page.
enum class GuardSide
{
    after,  // the block ends less than one grid step before the page after it
    before, // the block starts `offset` bytes after the page before it
};

// A block of memory for a kernel's array, placed `offset` bytes past a
// boundary of the grid (32 bytes unless asked otherwise; offsets off the
// element grid included) between two PROT_NONE pages: a read or write
// beyond the block that reaches a page faults at once. Every byte between
// the block and the pages holds a guard value, so that a stray write short
// of a page still shows. With the page after, the block's end touches it at
// one offset of every grid step: sweeping the offsets makes any over-read
// fault at some offset.
//
// The block's content is unspecified until written. It may sit off the grid
// of its element type: read and write it through get/set/values/assign,
// never through a typed pointer.
class GuardedBuffer
{
public:
    // offset below grid; grid a power of two no larger than 2048.
    GuardedBuffer(std::size_t bytes, std::size_t offset, GuardSide side = GuardSide::after, std::size_t grid = 32);
    ~GuardedBuffer();

    GuardedBuffer(GuardedBuffer&& other) noexcept;
    GuardedBuffer& operator=(GuardedBuffer&&) = delete;
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    // The block's first byte; valid (never null) for an empty block too.
    void* data() const { return m_block; }
    std::size_t size() const { return m_bytes; }

    // The block's address as a typed pointer for the kernel under test only.
    template <typename T>
    T* as() const
    {
        return reinterpret_cast<T*>(m_block);
    }

    template <typename T>
    T get(std::size_t index) const
    {
        T value;
        std::memcpy(&value, m_block + index * sizeof(T), sizeof(T));
        return value;
    }

    template <typename T>
    void set(std::size_t index, T value)
    {
        std::memcpy(m_block + index * sizeof(T), &value, sizeof(T));
    }

    // The whole block as size() / sizeof(T) values, and back.
    template <typename T>
    std::vector<T> values() const
    {
        std::vector<T> out(m_bytes / sizeof(T));
        if (!out.empty())
            std::memcpy(out.data(), m_block, out.size() * sizeof(T));
        return out;
    }

    template <typename T>
    void assign(const std::vector<T>& in)
    {
        if (!in.empty())
            std::memcpy(m_block, in.data(), std::min(m_bytes, in.size() * sizeof(T)));
    }

    void fill(unsigned char byte) { std::memset(m_block, byte, m_bytes); }

    // Success when every guard byte between the block and the pages still
    // holds its value; else names the first changed one by its distance
    // from the block (negative: before it).
    ::testing::AssertionResult guardsIntact() const;

private:
    unsigned char* m_mapping = nullptr;
    std::size_t m_mappingBytes = 0;
    unsigned char* m_open = nullptr; // the accessible pages
    std::size_t m_openBytes = 0;
    unsigned char* m_block = nullptr;
    std::size_t m_bytes = 0;
};
