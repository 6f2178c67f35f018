#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

// A processor described by fixed register values, for the queries that take
// their cpuid and xgetbv from outside. A leaf not set answers zeros; every
// xgetbv is counted.
struct FakeCpu
{
    using Registers = std::array<int, 4>; // EAX, EBX, ECX, EDX

    static inline std::map<std::pair<int, int>, Registers> leaves;
    static inline std::uint64_t xcr0Value = 0;
    static inline int xcr0Calls = 0;

    static void reset()
    {
        leaves.clear();
        xcr0Value = 0;
        xcr0Calls = 0;
    }

    static void set(int leaf, int subleaf, Registers regs) { leaves[{leaf, subleaf}] = regs; }

    // Leaf 0: the highest standard leaf and the 12-character vendor spelled
    // over EBX, EDX, ECX.
    static void setVendor(const char* vendor, int maxLeaf)
    {
        Registers regs = {maxLeaf, 0, 0, 0};
        std::memcpy(&regs[1], vendor, 4);
        std::memcpy(&regs[3], vendor + 4, 4);
        std::memcpy(&regs[2], vendor + 8, 4);
        set(0, 0, regs);
    }

    static void cpuid(int out[4], int leaf, int subleaf)
    {
        const auto it = leaves.find({leaf, subleaf});
        const Registers regs = it == leaves.end() ? Registers{} : it->second;
        std::memcpy(out, regs.data(), sizeof(regs));
    }

    static std::uint64_t xcr0()
    {
        ++xcr0Calls;
        return xcr0Value;
    }
};
