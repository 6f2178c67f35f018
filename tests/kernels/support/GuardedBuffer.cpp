#include "tests/kernels/support/GuardedBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace
{
std::size_t pageSize()
{
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// Mappings with their two inaccessible pages, kept for reuse: sweeps make
// tens of thousands of buffers of a few sizes, and a fresh mapping per buffer
// costs more in system calls and page faults than the tests themselves.
class MappingPool
{
public:
    ~MappingPool()
    {
        for (const Mapping& m : m_free)
            munmap(m.base, m.bytes);
    }

    unsigned char* take(std::size_t bytes)
    {
        for (std::size_t i = 0; i < m_free.size(); ++i)
        {
            if (m_free[i].bytes == bytes)
            {
                unsigned char* base = m_free[i].base;
                m_freeBytes -= bytes;
                m_free[i] = m_free.back();
                m_free.pop_back();
                return base;
            }
        }
        void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            throw std::bad_alloc();
        auto* base = static_cast<unsigned char*>(mapping);
        const std::size_t page = pageSize();
        mprotect(base, page, PROT_NONE);
        mprotect(base + bytes - page, page, PROT_NONE);
        return base;
    }

    void give(unsigned char* base, std::size_t bytes)
    {
        if (m_free.size() >= kMaxMappings || m_freeBytes + bytes > kMaxBytes)
        {
            munmap(base, bytes);
            return;
        }
        m_free.push_back({base, bytes});
        m_freeBytes += bytes;
    }

private:
    struct Mapping
    {
        unsigned char* base;
        std::size_t bytes;
    };

    static constexpr std::size_t kMaxMappings = 64;
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

    std::vector<Mapping> m_free;
    std::size_t m_freeBytes = 0;
};

MappingPool& mappingPool()
{
    static MappingPool pool;
    return pool;
}

// Varies with the position and is never 0, so that neither a zero fill nor
// a repeated value can restore a damaged guard by chance.
unsigned char guardByte(std::size_t position)
{
    return static_cast<unsigned char>(0x80u | ((position * 37u + 11u) % 127u));
}
} // namespace

GuardedBuffer::GuardedBuffer(std::size_t bytes, std::size_t offset, GuardSide side, std::size_t grid) : m_bytes(bytes)
{
    if (grid == 0 || (grid & (grid - 1)) != 0 || grid > 2048 || offset >= grid)
        throw std::invalid_argument("GuardedBuffer: offset or grid out of range");
    const std::size_t page = pageSize();
    m_openBytes = (bytes + grid + page - 1) / page * page;
    m_mappingBytes = m_openBytes + 2 * page;
    m_mapping = mappingPool().take(m_mappingBytes);
    m_open = m_mapping + page;

    if (side == GuardSide::before)
    {
        m_block = m_open + offset;
    }
    else
    {
        // The gap after the block is what brings its start to the offset.
        const std::size_t gap = (grid - (bytes + offset) % grid) % grid;
        m_block = m_open + m_openBytes - gap - bytes;
    }
    // The block's own bytes are left as they are: callers write them.
    const std::size_t start = static_cast<std::size_t>(m_block - m_open);
    for (std::size_t i = 0; i < start; ++i)
        m_open[i] = guardByte(i);
    for (std::size_t i = start + bytes; i < m_openBytes; ++i)
        m_open[i] = guardByte(i);
}

GuardedBuffer::~GuardedBuffer()
{
    if (m_mapping != nullptr)
        mappingPool().give(m_mapping, m_mappingBytes);
}

GuardedBuffer::GuardedBuffer(GuardedBuffer&& other) noexcept
    : m_mapping(std::exchange(other.m_mapping, nullptr)), m_mappingBytes(other.m_mappingBytes), m_open(other.m_open),
      m_openBytes(other.m_openBytes), m_block(other.m_block), m_bytes(other.m_bytes)
{
}

::testing::AssertionResult GuardedBuffer::guardsIntact() const
{
    const std::size_t start = static_cast<std::size_t>(m_block - m_open);
    for (std::size_t i = 0; i < m_openBytes; ++i)
    {
        if (i == start)
            i += m_bytes;
        if (i < m_openBytes && m_open[i] != guardByte(i))
        {
            if (i < start)
                return ::testing::AssertionFailure()
                       << "the guard byte " << start - i << " bytes before the block changed";
            return ::testing::AssertionFailure()
                   << "the guard byte at the block's end + " << i - start - m_bytes << " changed";
        }
    }
    return ::testing::AssertionSuccess();
}
