/*
 * Checks the aligned allocators through the addresses, contents and exceptions they produce, and
 * through hooks swapped in to observe or fail the underlying allocation. memoryHooks and
 * kernelMemoryHooks are global, so a test that changes one saves it first and puts it back at the
 * end; the checks in between are non-fatal so that the restoring line is reached. The kernel tests
 * also read the eight bytes below a block, where its raw address is kept.
 */
#include "dsp/platform/AlignedMemory.h"
#include "kernels/common/KernelMemory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
bool isAligned(const void* p, std::uintptr_t alignment)
{
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

int g_hookCalls = 0;
// Fails every request and counts it, which tells a size refused up front from an allocation that
// was tried.
void* countingAlloc(std::int64_t, std::int64_t)
{
    ++g_hookCalls;
    return nullptr;
}
} // namespace

TEST(AlignedMemory, ZeroBytesGivesDistinctFreeablePointers)
{
    void* a = allocAligned(0, 32);
    void* b = allocAligned(0, 32);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(isAligned(a, 32));
    freeAligned(a);
    freeAligned(b);
    freeAligned(nullptr);
}

TEST(AlignedMemory, HonoursEveryAlignmentTheLibrariesUse)
{
    for (int alignment : {8, 16, 32, 64})
    {
        void* p = allocAligned(100, alignment);
        EXPECT_TRUE(isAligned(p, static_cast<std::uintptr_t>(alignment))) << alignment;
        std::memset(p, 0xAB, 100);
        freeAligned(p);
    }
}

TEST(AlignedMemory, NegativeSizesThrowBeforeTheHookIsCalled)
{
    const MemoryHooks saved = memoryHooks;
    memoryHooks.allocate = countingAlloc;
    g_hookCalls = 0;
    EXPECT_THROW(allocAligned(-4, 8), std::bad_alloc);
    EXPECT_THROW(allocAligned(INT_MIN, 8), std::bad_alloc);
    EXPECT_THROW(allocAlignedFloats(-1, 8), std::bad_alloc);
    // The smallest count whose byte size no longer fits an int: 536870912 * 4 = 2147483648, one
    // more than INT_MAX.
    EXPECT_THROW(allocAlignedFloats(INT_MAX / 4 + 1, 8), std::bad_alloc);
    EXPECT_THROW(allocAlignedFloats(INT_MAX, 8), std::bad_alloc);
    EXPECT_EQ(g_hookCalls, 0);
    memoryHooks = saved;
}

TEST(AlignedMemory, AFailingHookRaisesBadAlloc)
{
    const MemoryHooks saved = memoryHooks;
    memoryHooks.allocate = countingAlloc;
    g_hookCalls = 0;
    EXPECT_THROW(allocAligned(16, 8), std::bad_alloc);
    EXPECT_EQ(g_hookCalls, 1);
    memoryHooks = saved;
}

// Whether almost 2 GB can be had depends on the machine, so both outcomes pass; a misaligned block
// does not.
TEST(AlignedMemory, LargestIntSizeEitherSucceedsOrThrows)
{
    try
    {
        void* p = allocAligned(INT_MAX, 32);
        EXPECT_TRUE(isAligned(p, 32));
        freeAligned(p);
    }
    catch (const std::bad_alloc&)
    {
    }
}

TEST(AlignedMemory, ReallocateKeepsContentsAndAlignment)
{
    auto* p = static_cast<unsigned char*>(memoryHooks.allocate(64, 32));
    for (int i = 0; i < 64; ++i)
        p[i] = static_cast<unsigned char>(i);
    auto* q = static_cast<unsigned char*>(memoryHooks.reallocate(p, 4096, 32));
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(isAligned(q, 32));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(q[i], i);
    // Shrinking must keep the part that still fits, here the first 8 bytes. Only r is released, as
    // each reallocation took over the block before it.
    auto* r = static_cast<unsigned char*>(memoryHooks.reallocate(q, 8, 32));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(r[i], i);
    memoryHooks.release(r);
}

TEST(KernelMemory, RefusesEmptyAndNegativeSizes)
{
    EXPECT_EQ(kernelMalloc(0), nullptr);
    EXPECT_EQ(kernelMalloc(-1), nullptr);
    kernelFree(nullptr);
}

TEST(KernelMemory, BlocksAreAlignedWithTheRawAddressBelow)
{
    for (int bytes : {1, 7, 32, 1000})
    {
        void* p = kernelMalloc(bytes);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(isAligned(p, 32));
        std::uintptr_t raw = 0;
        std::memcpy(&raw, static_cast<unsigned char*>(p) - 8, 8);
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        EXPECT_GE(address - raw, 8u);
        // The gap must hold the 8-byte address and then reach a multiple of 32: a raw address 24
        // past a multiple needs 8 bytes, one 25 past needs 39.
        EXPECT_LE(address - raw, 39u);
        std::memset(p, 0, static_cast<std::size_t>(bytes));
        kernelFree(p);
    }
}

namespace
{
std::size_t g_kernelRequest = 0;
void* g_kernelRaw = nullptr;
void* g_kernelReleased = nullptr;

void* recordingMalloc(std::size_t bytes)
{
    g_kernelRequest = bytes;
    g_kernelRaw = std::malloc(bytes);
    return g_kernelRaw;
}

void recordingFree(void* p)
{
    g_kernelReleased = p;
    std::free(p);
}
} // namespace

TEST(KernelMemory, GoesThroughItsHooksWithFortyBytesOfSlack)
{
    const KernelMemoryHooks saved = kernelMemoryHooks;
    kernelMemoryHooks.allocate = recordingMalloc;
    kernelMemoryHooks.release = recordingFree;
    void* p = kernelMalloc(100);
    EXPECT_EQ(g_kernelRequest, 140u);
    void* stored = nullptr;
    std::memcpy(&stored, static_cast<unsigned char*>(p) - 8, 8);
    EXPECT_EQ(stored, g_kernelRaw);
    // Adding 39 and clearing the low five bits gives the first multiple of 32 at least 8 bytes
    // above the raw address. The block starts at most 39 bytes in, so 100 + 40 bytes hold it.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p),
              (reinterpret_cast<std::uintptr_t>(g_kernelRaw) + 39) & ~std::uintptr_t{31});
    kernelFree(p);
    EXPECT_EQ(g_kernelReleased, g_kernelRaw);
    kernelMemoryHooks = saved;
}
