// The AVX set's own threshold rules, beside the shared rule tables and
// sweeps it runs with the other sets (ElementThresholdKernelsTest.cpp,
// ComplexThresholdKernelsTest.cpp): its magnitude floors at a level of 0,
// where they leave every number as it is, and its 16-bit levels and values
// passed as the low 16 bits of an int.

#include "kernels/avx/Kernels.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace threshold_kernels_avx_test
{
using std::int16_t;
using std::int32_t;

class ThresholdKernelsAvx : public AvxKernelTest
{
};

template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// An out-of-place kernel on values at a source 4 bytes and a destination 12
// bytes past a 16-byte boundary (a head, steps and a tail for longer
// arrays), and in place: the destinations.
template <typename T, typename Call>
std::vector<T> run(const std::vector<T>& values, Call call, bool inPlace = false)
{
    GuardedBuffer src(values.size() * sizeof(T), 4);
    GuardedBuffer dst(values.size() * sizeof(T), 12);
    src.assign(values);
    dst.assign(values);
    call(inPlace ? dst.as<const T>() : src.as<const T>(), dst.as<T>(), static_cast<int>(values.size()));
    EXPECT_TRUE(dst.guardsIntact());
    return dst.values<T>();
}

// Every value, repeated so that each one meets the head, the steps and the
// tail.
template <typename T>
std::vector<T> cycled(const std::vector<T>& values, std::size_t length)
{
    std::vector<T> out;
    for (std::size_t i = 0; i < length; ++i)
        out.push_back(values[i % values.size()]);
    return out;
}

template <typename T>
void expectFloorAtZeroKeepsNumbers(void (*kernel)(const T*, T*, int, const T*))
{
    const T zero = 0;
    const T nan = std::numeric_limits<T>::quiet_NaN();
    const std::vector<T> numbers = cycled<T>({T(0), -T(0), T(1.5), T(-2.5), std::numeric_limits<T>::denorm_min(),
                                              -std::numeric_limits<T>::infinity(), std::numeric_limits<T>::max()},
                                             37);
    EXPECT_TRUE(sameBits(run<T>(numbers, [&](const T* s, T* d, int n) { kernel(s, d, n, &zero); }), numbers));
    // A NaN takes the level's magnitude with its own sign: +0 or -0.
    const std::vector<T> nans = cycled<T>({nan, -nan}, 19);
    const std::vector<T> zeros = cycled<T>({T(0), -T(0)}, 19);
    EXPECT_TRUE(sameBits(run<T>(nans, [&](const T* s, T* d, int n) { kernel(s, d, n, &zero); }), zeros));
}

TEST_F(ThresholdKernelsAvx, MagnitudeFloorsAtLevelZeroLeaveEveryNumber)
{
    expectFloorAtZeroKeepsNumbers<float>(raiseMagnitudeFloat_avx);
    expectFloorAtZeroKeepsNumbers<double>(raiseMagnitudeDouble_avx);
    const std::vector<int16_t> shorts = cycled<int16_t>({0, 1, -1, -32768, 32767, 100, -100}, 37);
    EXPECT_EQ(run<int16_t>(shorts, [](const int16_t* s, int16_t* d, int n) { raiseMagnitudeInt16_avx(s, d, n, 0); }),
              shorts);
    const std::vector<int32_t> ints =
        cycled<int32_t>({0, 1, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}, 37);
    EXPECT_EQ(run<int32_t>(ints, [](const int32_t* s, int32_t* d, int n) { raiseMagnitudeInt32_avx(s, d, n, 0); }),
              ints);
}

// Each 16-bit member given its level and value with other bits above the
// low 16: they count for nothing.
TEST_F(ThresholdKernelsAvx, Int16LevelsAndValuesAreTheLow16BitsOfTheirInt)
{
    constexpr int kHigh = 0x5A5A0000;
    const std::vector<int16_t> x = cycled<int16_t>({-200, -100, -5, 0, 5, 99, 100, 101, 300}, 23);
    auto each = [&](auto rule) {
        std::vector<int16_t> out;
        for (int16_t v : x)
            out.push_back(static_cast<int16_t>(rule(v)));
        return out;
    };
    // clang-format off
    EXPECT_EQ(run<int16_t>(x, [](const int16_t* s, int16_t* d, int n) {
                  replaceBelowInt16_avx(s, d, n, kHigh | 100, kHigh | 0xFFF9);
              }),
              each([](int v) { return v < 100 ? -7 : v; }));
    EXPECT_EQ(run<int16_t>(x, [](const int16_t* s, int16_t* d, int n) {
                  replaceAboveInt16_avx(s, d, n, kHigh | 100, kHigh | 7);
              }),
              each([](int v) { return v > 100 ? 7 : v; }));
    EXPECT_EQ(run<int16_t>(x, [](const int16_t* s, int16_t* d, int n) {
                  replaceOutsideInt16_avx(s, d, n, kHigh | 0xFFFB, kHigh | 1, kHigh | 100, kHigh | 2);
              }),
              each([](int v) { return v < -5 ? 1 : v > 100 ? 2 : v; }));
    EXPECT_EQ(run<int16_t>(
                  x,
                  [](const int16_t*, int16_t* d, int n) {
                      replaceOutsideInPlaceInt16_avx(d, n, kHigh | 0xFFFB, kHigh | 1, kHigh | 100, kHigh | 2);
                  },
                  true),
              each([](int v) { return v < -5 ? 1 : v > 100 ? 2 : v; }));
    EXPECT_EQ(run<int16_t>(x, [](const int16_t* s, int16_t* d, int n) { clampToLevelInt16_avx(kHigh | 5, s, d, n, 1); }),
              each([](int v) { return v < 5 ? v : 5; }));
    EXPECT_EQ(run<int16_t>(x, [](const int16_t* s, int16_t* d, int n) { raiseMagnitudeInt16_avx(s, d, n, kHigh | 100); }),
              each([](int v) { return v >= 0 ? std::max(v, 100) : std::min(v, -100); }));
    EXPECT_EQ(run<int16_t>(x, [](const int16_t* s, int16_t* d, int n) { limitMagnitudeInt16_avx(s, d, n, kHigh | 100); }),
              each([](int v) { return std::min(std::max(v, -100), 100); }));

    // Complex pairs: level 5 as 0x5A5A0005.
    const std::vector<int16_t> pairs = {3, 4, 6, 8, 1, 1, -32768, -32768, 0, 0};
    const int16_t value[2] = {9, -9};
    EXPECT_EQ(run<int16_t>(pairs,
                           [&](const int16_t* s, int16_t* d, int) {
                               replaceBelowComplexInt16_avx(s, d, 5, kHigh | 5, value);
                           }),
              (std::vector<int16_t>{3, 4, 6, 8, 9, -9, -32768, -32768, 9, -9}));
    EXPECT_EQ(run<int16_t>(pairs,
                           [&](const int16_t* s, int16_t* d, int) {
                               replaceAboveComplexInt16_avx(s, d, 5, kHigh | 5, value);
                           }),
              (std::vector<int16_t>{3, 4, 9, -9, 1, 1, 9, -9, 0, 0}));
    EXPECT_EQ(run<int16_t>(pairs,
                           [](const int16_t* s, int16_t* d, int) { clampToLevelComplexInt16_avx(kHigh | 5, s, d, 5, 1); }),
              (std::vector<int16_t>{3, 4, 3, 4, 1, 1, -3, -3, 0, 0}));
    // clang-format on
}
} // namespace threshold_kernels_avx_test
