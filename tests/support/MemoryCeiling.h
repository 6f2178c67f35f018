#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

// Lets the process take at most bytes more data memory (heap and private
// mappings) for one scope, by lowering RLIMIT_DATA to what it holds now plus
// bytes. Code that would take more sees its allocation fail (std::bad_alloc),
// so a test can tell a refusal made before allocating from one made after:
// memory that is reserved but never touched counts too. The sanitizer build's
// own mappings are part of what the process holds, so the ceiling works
// there as well.
class MemoryCeiling
{
public:
    explicit MemoryCeiling(std::int64_t bytes)
    {
        getrlimit(RLIMIT_DATA, &m_saved);
        rlimit lowered = m_saved;
        const std::int64_t ceiling = currentDataBytes() + bytes;
        lowered.rlim_cur = std::min<rlim_t>(m_saved.rlim_max, static_cast<rlim_t>(ceiling));
        m_active = currentDataBytes() > 0 && setrlimit(RLIMIT_DATA, &lowered) == 0;
    }
    ~MemoryCeiling() { setrlimit(RLIMIT_DATA, &m_saved); }

    MemoryCeiling(const MemoryCeiling&) = delete;
    MemoryCeiling& operator=(const MemoryCeiling&) = delete;

    // False when the limit could not be set, so that a test can say so.
    bool active() const { return m_active; }

    // VmData of /proc/self/status in bytes, 0 when it cannot be read.
    static std::int64_t currentDataBytes()
    {
        std::ifstream status("/proc/self/status");
        std::string key;
        while (status >> key)
        {
            if (key == "VmData:")
            {
                std::int64_t kilobytes = 0;
                status >> kilobytes;
                return kilobytes * 1024;
            }
            status.ignore(1 << 20, '\n');
        }
        return 0;
    }

private:
    rlimit m_saved{};
    bool m_active = false;
};
