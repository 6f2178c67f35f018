// The order of the argument checks of the element-wise entry points: a null
// pointer is reported before a bad length, and an error touches nothing.

#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace entryPointChecksTest
{
namespace
{
// Runs entry points of a kernel set with bad arguments and checks both the status they return and
// the memory they were given. A table turns each signature into one call shape, a list of float
// pointers and a length, so one loop can drive them all. The first test builds patterned buffers
// per entry, nulls each pointer in turn, then tries bad lengths, and compares the buffers once at
// the end. The second covers two rules the table can't express: a length of one for the standard
// deviation, and what a search writes without an index.
constexpr int kFloats = 16;
// Not zero, so a stray write of zeros, as setZero would make, shows up as a changed byte.
constexpr unsigned char kOldByte = 0x5C;

// An entry point with its array arguments as a list, in argument order.
struct Entry
{
    std::string name;
    // Must equal the highest a[] index used in call plus one, results included: computeNorm writes
    // through a[1], so it has 2. Too small a number would make call read past the pointer list.
    int arrays;
    bool built; // whether the set has the entry point yet
    // Passes the status through unchanged; constants and extra arguments are fixed inside the
    // lambda, so only pointers and length vary.
    std::function<KernelStatus(float* const* arrays, int length)> call;
};

// Building the list calls no kernel, so empty slots are harmless here. The lambdas hold a
// reference to set, which must outlive the list. Constants 0, 1 and -0.0 have their own rows
// because a kernel may treat them as special cases, and those paths must check their arguments
// too.
std::vector<Entry> entries(const KernelSetDescriptor& set)
{
    return {
        {"setZero", 1, set.elementwise.setZero != nullptr,
         [&set](float* const* a, int n) { return set.elementwise.setZero(a[0], n); }},
        {"replaceBelow", 1, set.elementwise.replaceBelow != nullptr,
         [&set](float* const* a, int n) { return set.elementwise.replaceBelow(a[0], n, 0.5f, 1.0f); }},
        {"replaceAbove", 1, set.elementwise.replaceAbove != nullptr,
         [&set](float* const* a, int n) { return set.elementwise.replaceAbove(a[0], n, 0.5f, 1.0f); }},
        {"addConstant", 1, set.elementwise.addConstant != nullptr,
         [&set](float* const* a, int n) { return set.elementwise.addConstant(2.0f, a[0], n); }},
        {"addConstant zero", 1, set.elementwise.addConstant != nullptr,
         [&set](float* const* a, int n) { return set.elementwise.addConstant(0.0f, a[0], n); }},
        {"multiplyConstant", 1, set.elementwise.multiplyConstant != nullptr,
         [&set](float* const* a, int n) { return set.elementwise.multiplyConstant(2.0f, a[0], n); }},
        {"multiplyConstant one", 1, set.elementwise.multiplyConstant != nullptr,
         [&set](float* const* a, int n) { return set.elementwise.multiplyConstant(1.0f, a[0], n); }},
        {"multiplyConstant zero", 1, set.elementwise.multiplyConstant != nullptr,
         [&set](float* const* a, int n) { return set.elementwise.multiplyConstant(-0.0f, a[0], n); }},
        {"add", 2, set.elementwise.add != nullptr,
         [&set](float* const* a, int n) { return set.elementwise.add(a[0], a[1], n); }},
        {"subtract", 2, set.elementwise.subtract != nullptr,
         [&set](float* const* a, int n) { return set.elementwise.subtract(a[0], a[1], n); }},
        {"multiply", 2, set.elementwise.multiply != nullptr,
         [&set](float* const* a, int n) { return set.elementwise.multiply(a[0], a[1], n); }},
        {"multiplyAccumulate", 3, set.product.multiplyAccumulate != nullptr,
         [&set](float* const* a, int n) { return set.product.multiplyAccumulate(a[0], a[1], a[2], n); }},
        {"divide", 2, set.divideSqrt.divide != nullptr,
         [&set](float* const* a, int n) { return set.divideSqrt.divide(a[0], a[1], n); }},
        {"divideFloat", 3, set.divideSqrt.divideFloat != nullptr,
         [&set](float* const* a, int n) { return set.divideSqrt.divideFloat(a[0], a[1], a[2], n); }},
        {"applySqrt", 1, set.divideSqrt.applySqrt != nullptr,
         [&set](float* const* a, int n) { return set.divideSqrt.applySqrt(a[0], n); }},
        {"applyAbs", 1, set.elementwise.applyAbs != nullptr,
         [&set](float* const* a, int n) { return set.elementwise.applyAbs(a[0], n); }},
        {"computeMagnitude", 2, set.complex.computeMagnitude != nullptr,
         [&set](float* const* a, int n) { return set.complex.computeMagnitude(a[0], a[1], n); }},
        {"computePhase", 2, set.complex.computePhase != nullptr,
         [&set](float* const* a, int n) { return set.complex.computePhase(a[0], a[1], n); }},
        {"computeMean", 2, set.sum.computeMean != nullptr,
         [&set](float* const* a, int n) { return set.sum.computeMean(a[0], n, a[1], 1); }},
        {"computeStdDev", 2, set.sum.computeStdDev != nullptr,
         [&set](float* const* a, int n) { return set.sum.computeStdDev(a[0], n, a[1], 1); }},
        // The index pointer may be null (a value-only search): a valid one here.
        {"findMax", 2, set.extremum.findMax != nullptr,
         [&set](float* const* a, int n) {
             // Only gives the search a non-null index pointer; its value is not examined
             // afterwards.
             int index = -1;
             return set.extremum.findMax(a[0], n, a[1], &index);
         }},
        {"findMin", 2, set.extremum.findMin != nullptr,
         [&set](float* const* a, int n) {
             int index = -1;
             return set.extremum.findMin(a[0], n, a[1], &index);
         }},
        {"findMax value only", 2, set.extremum.findMax != nullptr,
         [&set](float* const* a, int n) { return set.extremum.findMax(a[0], n, a[1], nullptr); }},
        {"findMaxValueFloat", 2, set.extremum.findMaxValueFloat != nullptr,
         [&set](float* const* a, int n) { return set.extremum.findMaxValueFloat(a[0], n, a[1]); }},
        {"findMinValueFloat", 2, set.extremum.findMinValueFloat != nullptr,
         [&set](float* const* a, int n) { return set.extremum.findMinValueFloat(a[0], n, a[1]); }},
        {"takeMax", 2, set.extremum.takeMax != nullptr,
         [&set](float* const* a, int n) { return set.extremum.takeMax(a[0], a[1], n); }},
        {"dotProduct", 3, set.product.dotProduct != nullptr,
         [&set](float* const* a, int n) { return set.product.dotProduct(a[0], a[1], n, a[2]); }},
        {"multiplySpectrum", 2, set.product.multiplySpectrum != nullptr,
         [&set](float* const* a, int n) { return set.product.multiplySpectrum(a[0], a[1], n); }},
        {"computeNorm", 2, set.sum.computeNorm != nullptr,
         [&set](float* const* a, int n) { return set.sum.computeNorm(a[0], n, a[1]); }},
    };
}

// Every set's entry points check their arguments alike.
class EntryPointChecks : public KernelSetTest
{
};

TEST_P(EntryPointChecks, NullBeforeLengthAndNothingTouchedOnError)
{
    for (const Entry& entry : entries(set()))
    {
        // Calling an entry the set lacks would go through a null slot.
        if (!entry.built)
            continue;
        SCOPED_TRACE(entry.name);
        std::vector<GuardedBuffer> buffers;
        for (int k = 0; k < entry.arrays; ++k)
        {
            // Array k starts 4 * k bytes into its alignment: 0, 4 and 8 for three arrays.
            buffers.emplace_back(sizeof(float) * kFloats, 4u * static_cast<unsigned>(k));
            buffers.back().fill(kOldByte);
        }
        // Pointers are collected in a second loop because adding a buffer can move the earlier
        // ones.
        std::vector<float*> valid;
        for (const GuardedBuffer& buffer : buffers)
            valid.push_back(buffer.as<float>());

        // With 16 only the pointer is wrong; with 0 and -1 both arguments are, and the null must
        // win. Three arrays give nine calls.
        for (int length : {kFloats, 0, -1})
        {
            // Each pointer null in turn: -8 whatever the length.
            for (int k = 0; k < entry.arrays; ++k)
            {
                // A fresh copy each time, so exactly one pointer is null.
                std::vector<float*> pointers = valid;
                pointers[static_cast<std::size_t>(k)] = nullptr;
                EXPECT_EQ(entry.call(pointers.data(), length), kernelNullPointer)
                    << "array " << k << " null, length " << length;
            }
        }
        // The last value is the smallest int, which has no positive counterpart, so a check that
        // negates the length would overflow. It is written as a subtraction because 2147483648
        // does not fit in an int.
        for (int length : {0, -1, -2147483647 - 1})
            EXPECT_EQ(entry.call(valid.data(), length), kernelBadLength) << "length " << length;

        for (const GuardedBuffer& buffer : buffers)
        {
            // No call above had wholly valid arguments, so every byte must still hold the fill, in
            // input and result arrays alike. One comparison therefore covers all the calls.
            const std::vector<unsigned char> bytes = buffer.values<unsigned char>();
            EXPECT_EQ(bytes, std::vector<unsigned char>(bytes.size(), kOldByte));
            EXPECT_TRUE(buffer.guardsIntact());
        }
    }
}
// The standard deviation needs two elements; with a null index pointer
// the search writes the value only.
TEST_P(EntryPointChecks, StandardDeviationOfOneAndSearchWithoutIndex)
{
    // Returns from the test before either slot is called.
    if (set().sum.computeStdDev == nullptr || set().extremum.findMax == nullptr)
        GTEST_SKIP() << "the " << set().name << " set has no standard deviation or search yet";
    GuardedBuffer src(sizeof(float) * 3, 0);
    src.assign(std::vector<float>{4.0f, 9.0f, 1.0f});
    // Room for two floats: the first takes the result, the second shows a write that goes too far.
    GuardedBuffer out(sizeof(float) * 2, 0);
    out.fill(kOldByte);
    // A length of 1 is positive, so this rejection comes from the two-element rule and not from
    // the general length check.
    EXPECT_EQ(set().sum.computeStdDev(src.as<float>(), 1, out.as<float>(), 1), kernelBadLength);
    EXPECT_EQ(out.values<unsigned char>(), std::vector<unsigned char>(out.size(), kOldByte));

    // The largest of 4, 9 and 1 sits in the middle, so returning the first or last element would
    // fail. It is copied from the input, so exact comparison is right.
    EXPECT_EQ(set().extremum.findMax(src.as<float>(), 3, out.as<float>(), nullptr), kernelOk);
    EXPECT_EQ(out.get<float>(0), 9.0f);
    const std::vector<unsigned char> rest = out.values<unsigned char>();
    // Bytes 4 to 7, the second float, must keep the fill.
    EXPECT_EQ(std::vector<unsigned char>(rest.begin() + 4, rest.end()), std::vector<unsigned char>(4, kOldByte));
    EXPECT_TRUE(out.guardsIntact());
}

// Naming elementwise.add says nothing about the other slots, so the tests above check those for
// null themselves.
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(EntryPointChecks, elementwise.add);
} // namespace
} // namespace entryPointChecksTest
