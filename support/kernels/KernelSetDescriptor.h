#pragma once

#include "kernels/common/KernelStatus.h"
#include "kernels/common/RealFftTables.h"
#include "kernels/common/SmallFftShared.h"
#include "kernels/common/StreamingThreshold.h"

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

// What a kernel test or benchmark needs to know of a set: its name, whether
// this processor runs it, and its entry points and kernels by family. A test
// written once over these runs for every set that has the family, and a
// benchmark times each set's entry of a member. A test of a path only one
// set's operations take stays that set's own and says so in its name.

// Where a scaled complex codelet applies its factor: to its final values, to
// its inputs, or to the operands of its last butterflies.
enum class SmallFftScalePoint
{
    outputs,
    inputs,
    lastButterflies,
};
using SmallFftScalePoints = std::array<SmallFftScalePoint, 7>;

// How a set's float magnitude clamps group their pairs for the estimate:
// after one pair when the source (in place, the array) sits at 8 mod 16,
// the last two or one pairs as a group of repeats; or after single pairs up
// to the destination's 16-byte boundary, the last pairs singly; or as the
// first, with the head pair where bit 3 of the source's address is set.
enum class ComplexFloatClampGroups
{
    afterSourceHead,
    afterDestinationHead,
    afterSourceBit3Head,
};

// Where a scaled integer logarithm keeps its two-pass blocks: every member
// in the work area, 64 bytes a block (the AVX set), or each member as its
// arrays leave room (the SSE sets: the out-of-place members keep half in
// the destination and need 32 bytes a block of work area). The in-place
// int16 member keeps a block's reduced values before its exponents (the
// SSE3 set) or, as the in-place int32 member, after them (the SSE4 set).
enum class LogScaledWork
{
    blocksInWork,
    apartWhereRoom,
    apartWhereRoomExponentsFirst,
};

// A bit-reversal permutation with its element type set aside, so that one
// test runs every member of a set: in place (inPlace) or into a distinct
// destination (copy), driven by a bit-reversal index or a swap list.
struct BitReversalKernel
{
    const char* name;
    int elementBytes;
    bool byIndex; // else by the swap list
    void (*inPlace)(void* pData, std::int64_t iLength, const std::int32_t* pTable);
    void (*copy)(const void* pSrc, void* pDst, std::int64_t iLength, const std::int32_t* pTable);
};

// Every bit-reversal permutation of a set (kernels/lists/BitReversal.inc).
struct BitReversalFamily
{
    const BitReversalKernel* kernels;
    int count;
};

// A family's members are the rows of its list (kernels/lists/Families.inc,
// the registry the sets' declarations come from too): a KERNEL row is a
// pointer to a function of the row's type, null in a set without the
// kernel; a TRAIT row a value in which the sets differ. kernelSets() fills
// them per set from the same rows.
#define FAMILY(type, member)                                                                                           \
    struct type                                                                                                        \
    {
#define FAMILY_END                                                                                                     \
    }                                                                                                                  \
    ;
#define KERNEL(member, type, ...) std::add_pointer_t<type> member = nullptr;
#define TRAIT(member, type, ...) type member{};
#include "kernels/lists/Families.inc"
#undef FAMILY
#undef FAMILY_END
#undef KERNEL
#undef TRAIT

struct KernelSetDescriptor
{
    std::string name;   // the suffix without its underscore: "avx"
    bool (*runsHere)(); // whether this processor and its system run the set
#define FAMILY(type, member) type member;
#define FAMILY_END
#define KERNEL(...)
#define TRAIT(...)
#include "kernels/lists/Families.inc"
#undef FAMILY
#undef FAMILY_END
#undef KERNEL
#undef TRAIT
    BitReversalFamily bitReversal;
};

// Every set, highest level first.
const std::vector<KernelSetDescriptor>& kernelSets();

// The sets with a member (as set.elementwise.add): the ones that have the
// family a suite tests.
std::vector<KernelSetDescriptor> kernelSetsWith(bool (*has)(const KernelSetDescriptor& set));
