// The SSE sets' sums, standard deviations, value-only extremes and complex
// sums: bit for bit against models of their heads, blocks of 32768 and
// 1024, partial sums and folds, at lengths around every block edge and from
// several offsets; and the known values.

#include "tests/kernels/ReductionTestSupport.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace sseReductionsTest
{
namespace
{
// Counted in floats, so the complex sum, which shares it through blockedLanesModel, moves on after
// 16384 complex values. Each block is summed in float and widened only at its end, so another size
// would change the last bits.
constexpr std::size_t kSumBlockModel = 32768;
// A multiple of 8, so a full block leaves no tail in momentsBlockModel; only the last, shorter
// call reaches the steps for four, two and one.
constexpr std::size_t kMomentsBlockModel = 1024;

// Each suite has its own empty fixture type, so that it can be instantiated by itself at the end
// of the file.
class SumSse : public KernelSetTest
{
};

class StdDevSse : public KernelSetTest
{
};

class ExtremeValueSse : public KernelSetTest
{
};

class ComplexSumSse : public KernelSetTest
{
};

std::uintptr_t placedAt(const GuardedBuffer& buffer)
{
    // The models branch on the address the kernel is really given, because their heads and paths
    // depend on its low bits.
    return reinterpret_cast<std::uintptr_t>(buffer.data());
}

// The elements before the first address with bits 2 and 3 clear.
std::size_t headLength(std::uintptr_t at, std::size_t n)
{
    std::size_t h = 0;
    // The mask is 12, not 15, so the loop also ends for an address off the 4-byte grid, whose low
    // two bits never change in steps of 4. The head is at most 3 elements: an address ending in 4
    // gives 3 (4, 8, 12, then 0), one ending in 7 also 3 (7, 11, 15, then 3), one ending in 2
    // none.
    while (h < n && ((at + 4 * h) & 12) != 0)
        ++h;
    return h;
}

bool onGrid(std::uintptr_t at)
{
    // Off this grid no whole number of floats leads to a 16-byte boundary, so stdDevBlockedModel
    // and extremeModel take a separate path there.
    return (at & 3) == 0;
}

// ---- Sum models ----

// Four accumulators of four float lanes over sixteen per step, folded as
// (0 + 2) + (1 + 3); fours, a pair into lanes 0 and 1 (lanes 2 and 3 add
// zero), a single into lane 0; lanes 2 and 3 onto 0 and 1.
std::array<float, 2> blockSumModel(const float* v, std::size_t n)
{
    // All additions here are float additions and round at once, so the order of the steps is the
    // result. For n = 23 the elements go 16 to the accumulators, then 4, 2 and 1 to the folded
    // lanes.
    float acc[4][4] = {};
    std::size_t i = 0;
    // The test is written as n - i because i never passes n, so the unsigned difference cannot
    // wrap; the later steps rely on the same.
    for (; n - i >= 16; i += 16)
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j)
                acc[k][j] += v[i + 4 * static_cast<std::size_t>(k) + static_cast<std::size_t>(j)];
    float s[4];
    for (int j = 0; j < 4; ++j)
        s[j] = (acc[0][j] + acc[2][j]) + (acc[1][j] + acc[3][j]);
    for (; n - i >= 4; i += 4)
        for (int j = 0; j < 4; ++j)
            s[j] += v[i + static_cast<std::size_t>(j)];
    if (n - i >= 2)
    {
        s[0] += v[i];
        s[1] += v[i + 1];
        s[2] += 0.0f;
        s[3] += 0.0f;
        i += 2;
    }
    if (n > i)
        s[0] += v[i];
    // The two halves stay apart so that the caller can widen each one before adding it. Lane 2
    // goes onto 0 and lane 3 onto 1, which also keeps even and odd indices separate;
    // complexBlockedModel needs that to tell real from imaginary parts.
    return {s[0] + s[2], s[1] + s[3]};
}

// Lanes 0 and 1 in double after the head (into lane 0) and the blocks from h.
std::array<double, 2> blockedLanesModel(const std::vector<float>& v, std::size_t h, std::array<double, 2> lanes)
{
    std::size_t i = h;
    // The loop ends only after a block shorter than 32768. With exactly 32768 elements left, a
    // second pass runs with count 0, reads nothing and adds zeros. The caller must pass h no
    // greater than the size, or the unsigned subtraction wraps.
    for (;;)
    {
        const std::size_t count = v.size() - i < kSumBlockModel ? v.size() - i : kSumBlockModel;
        const std::array<float, 2> partial = blockSumModel(v.data() + i, count);
        lanes[0] += static_cast<double>(partial[0]);
        lanes[1] += static_cast<double>(partial[1]);
        i += count;
        if (count < kSumBlockModel)
            return lanes;
    }
}

double sumBlockedModel(const std::vector<float>& v, std::uintptr_t at)
{
    const std::size_t h = headLength(at, v.size());
    double lane0 = 0.0;
    // The head is added in double, one element at a time, unlike the float partials that follow.
    for (std::size_t i = 0; i < h; ++i)
        lane0 += static_cast<double>(v[i]);
    // A short array can end inside its head: two elements at an address ending in 4 have a head of
    // 2.
    if (h == v.size())
        return lane0;
    // The lanes go on from the head's sum, so every block partial is rounded against it; adding
    // the head at the end could change the last bit.
    const std::array<double, 2> lanes = blockedLanesModel(v, h, {lane0, 0.0});
    return lanes[0] + lanes[1];
}

// Four pairs of double lanes over eight per step, folded as 0 + 2 and 1 + 3,
// then four, a pair, a single; the pairs added, then their lanes.
double sumDoubleModel(const std::vector<float>& v, std::uintptr_t at)
{
    const std::size_t n = v.size();
    double acc[4][2] = {};
    std::size_t i = 0;
    // One element is enough here, because the step aims at an 8-byte boundary, not a 16-byte one:
    // an address ending in 4 moves to 8. The array must not be empty, as v[0] is read before n is
    // looked at.
    if ((at & 4) != 0)
    {
        acc[0][0] = static_cast<double>(v[0]);
        i = 1;
        if (n == 1)
            return acc[0][0];
    }
    for (; n - i >= 8; i += 8)
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 2; ++j)
                acc[k][j] += static_cast<double>(v[i + 2 * static_cast<std::size_t>(k) + static_cast<std::size_t>(j)]);
    // The fold comes before the tail, so the last 7 or fewer elements meet sums that are already
    // folded. With 15 elements on an 8-byte boundary, eight go to the accumulators, four to b0 and
    // b1, two to b0 and the last to b0[0].
    double b0[2] = {acc[0][0] + acc[2][0], acc[0][1] + acc[2][1]};
    double b1[2] = {acc[1][0] + acc[3][0], acc[1][1] + acc[3][1]};
    if (n - i >= 4)
    {
        b0[0] += static_cast<double>(v[i]);
        b0[1] += static_cast<double>(v[i + 1]);
        b1[0] += static_cast<double>(v[i + 2]);
        b1[1] += static_cast<double>(v[i + 3]);
        i += 4;
    }
    if (n - i >= 2)
    {
        b0[0] += static_cast<double>(v[i]);
        b0[1] += static_cast<double>(v[i + 1]);
        i += 2;
    }
    if (n > i)
        b0[0] += static_cast<double>(v[i]);
    return (b0[0] + b1[0]) + (b0[1] + b1[1]);
}

// ---- Standard-deviation models ----

float stdDevFromSumsModel(double s1, double s2, std::size_t count)
{
    const double n = static_cast<double>(count);
    // Both products are rounded, so nearly equal values can give a numerator slightly below zero.
    // For 2, 4, 4, 4, 5, 5, 7, 9 the sums are 40 and 232: 8 * 232 - 40 * 40 = 256, and the root of
    // 256 / 56 is 2.13809.
    double numerator = n * s2 - s1 * s1;
    // A comparison with NaN is false, so NaN becomes 0 here just as a negative value does.
    // std::max(numerator, 0.0) would let the NaN through.
    numerator = numerator > 0.0 ? numerator : 0.0;
    // The divisor is zero for a count of 1, so callers must pass at least two elements.
    return static_cast<float>(std::sqrt(numerator / ((n - 1.0) * n)));
}

// Running sums of the values (x) and of their squares (q), two double lanes each. Single elements
// go to lane 0 through add; momentsBlockModel feeds both lanes.
struct MomentLanes
{
    double x[2] = {};
    double q[2] = {};

    void add(float value)
    {
        // The value is widened before it is squared, and the square of a float fits a double
        // exactly, so only the addition rounds. In momentsBlockModel the square itself is already
        // rounded to float.
        const double d = value;
        x[0] += d;
        q[0] += d * d;
    }
};

// One block in four float accumulators (x0, x1, q0, q1), each pair folded by
// two horizontal adds into the double lanes.
void momentsBlockModel(const float* v, std::size_t n, MomentLanes& lanes)
{
    float x[2][4] = {};
    float q[2][4] = {};
    std::size_t i = 0;
    for (; n - i >= 8; i += 8)
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 4; ++j)
            {
                // The elements alternate by fours between the two accumulators, and the square is
                // formed in float from the same element, so both sums see the same order.
                const float a = v[i + 4 * static_cast<std::size_t>(k) + static_cast<std::size_t>(j)];
                x[k][j] += a;
                q[k][j] += a * a;
            }
    // From here on the rest goes to accumulator 0 alone; accumulator 1 holds nothing but the
    // second halves of the groups of eight.
    if (n - i >= 4)
    {
        for (std::size_t j = 0; j < 4; ++j)
        {
            x[0][j] += v[i + j];
            q[0][j] += v[i + j] * v[i + j];
        }
        i += 4;
    }
    if (n - i >= 2)
    {
        // The pair's load leaves lanes 2 and 3 zero.
        for (std::size_t j = 0; j < 4; ++j)
        {
            const float a = j < 2 ? v[i + j] : 0.0f;
            x[0][j] += a;
            q[0][j] += a * a;
        }
        i += 2;
    }
    if (n > i)
    {
        x[0][0] += v[i];
        q[0][0] += v[i] * v[i];
    }
    for (int k = 0; k < 2; ++k)
    {
        // The fold joins neighbours, (0 + 1) + (2 + 3), unlike the 0 + 2 and 1 + 3 of
        // blockSumModel. It is done in float and widened once, accumulator 0 into double lane 0
        // and accumulator 1 into lane 1.
        lanes.x[k] += static_cast<double>((x[k][0] + x[k][1]) + (x[k][2] + x[k][3]));
        lanes.q[k] += static_cast<double>((q[k][0] + q[k][1]) + (q[k][2] + q[k][3]));
    }
}

float stdDevBlockedModel(const std::vector<float>& v, std::uintptr_t at)
{
    MomentLanes lanes;
    const std::size_t n = v.size();
    if (!onGrid(at))
    {
        // Off the grid every element is added in double to lane 0, and lane 1 stays zero. The test
        // for negative numerators counts on this path.
        for (float a : v)
            lanes.add(a);
    }
    else
    {
        std::size_t i = headLength(at, n);
        for (std::size_t k = 0; k < i; ++k)
            lanes.add(v[k]);
        // The whole blocks come first and the remainder follows in a call of its own, which may be
        // empty. 2051 elements without a head are two blocks of 1024 and a rest of 3, taken as a
        // pair and a single.
        for (; n - i >= kMomentsBlockModel; i += kMomentsBlockModel)
            momentsBlockModel(v.data() + i, kMomentsBlockModel, lanes);
        momentsBlockModel(v.data() + i, n - i, lanes);
    }
    return stdDevFromSumsModel(lanes.x[0] + lanes.x[1], lanes.q[0] + lanes.q[1], n);
}

// Two pairs of double lanes per sum over four per step, folded, then a pair
// and a single.
float stdDevDoubleModel(const std::vector<float>& v, std::uintptr_t at)
{
    const std::size_t n = v.size();
    double x[2][2] = {};
    double q[2][2] = {};
    std::size_t i = 0;
    // As in sumDoubleModel, one element reaches an 8-byte boundary and starts lane 0. It is not
    // added to zero first, which gives the same value.
    if ((at & 4) != 0)
    {
        const double a = v[0];
        x[0][0] = a;
        q[0][0] = a * a;
        i = 1;
    }
    for (; n - i >= 4; i += 4)
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 2; ++j)
            {
                const double a = v[i + 2 * static_cast<std::size_t>(k) + static_cast<std::size_t>(j)];
                x[k][j] += a;
                q[k][j] += a * a;
            }
    double sx[2] = {x[0][0] + x[1][0], x[0][1] + x[1][1]};
    double sq[2] = {q[0][0] + q[1][0], q[0][1] + q[1][1]};
    // The pair test sits in the loop condition, so i must not move inside the loop; it is advanced
    // afterwards under the same test.
    for (std::size_t j = 0; n - i >= 2 && j < 2; ++j)
    {
        const double a = v[i + j];
        sx[j] += a;
        sq[j] += a * a;
    }
    if (n - i >= 2)
        i += 2;
    if (n > i)
    {
        const double a = v[i];
        sx[0] += a;
        sq[0] += a * a;
    }
    return stdDevFromSumsModel(sx[0] + sx[1], sq[0] + sq[1], n);
}

// ---- Extreme-value model ----

// acc = better(acc, x) ? acc : x in four lanes started at v[0].
template <bool Largest>
float extremeModel(const std::vector<float>& v, std::uintptr_t at)
{
    // The accumulator survives only a strict comparison, so ties and NaN on either side yield x,
    // as maxps and minps do with their second operand. A NaN element therefore enters the lane and
    // the next element pushes it out. Between zeros of opposite sign the later one stays, which a
    // comparison of bits shows.
    auto step = [](float acc, float x) { return (Largest ? acc > x : acc < x) ? acc : x; };
    const std::size_t n = v.size();
    // Seeding with v[0] needs a non-empty array. It also means that lanes which get no other
    // element still take part in the fold with v[0].
    float lanes[4] = {v[0], v[0], v[0], v[0]};
    auto group = [&](float* into, std::size_t i) {
        for (std::size_t j = 0; j < 4; ++j)
            into[j] = step(into[j], v[i + j]);
    };
    std::size_t i = 0;
    if (!onGrid(at))
    {
        // Off the grid there is no head and no step of sixteen, just groups of four from the first
        // element.
        for (; n - i >= 4; i += 4)
            group(lanes, i);
    }
    else
    {
        for (; i < n && ((at + 4 * i) & 15) != 0; ++i)
            lanes[0] = step(lanes[0], v[i]);
        // The fold must be skipped here, since lanes 1 to 3 still hold v[0]. If v[0] is NaN and
        // the next element is 5, lane 0 holds 5, but step(5, NaN) would bring the NaN back.
        if (i == n)
            return lanes[0];
        // After the head the address is a multiple of 16, so one group of four is enough to reach
        // a multiple of 32. It shifts which accumulator sees which element, and that decides
        // whether a NaN survives.
        if (((at + 4 * i) & 31) != 0 && n - i >= 4)
        {
            group(lanes, i);
            i += 4;
        }
        float acc[4][4];
        // All four accumulators start as copies of the lanes. If fewer than 16 elements remain,
        // the fold below joins equal copies and gives the same lanes back, so short arrays need no
        // case of their own.
        for (auto& a : acc)
            std::memcpy(a, lanes, sizeof lanes);
        for (; n - i >= 16; i += 16)
            for (std::size_t k = 0; k < 4; ++k)
                group(acc[k], i + 4 * k);
        for (std::size_t j = 0; j < 4; ++j)
            lanes[j] = step(step(acc[0][j], acc[2][j]), step(acc[1][j], acc[3][j]));
        for (; n - i >= 4; i += 4)
            group(lanes, i);
    }
    // The last one to three elements come after this fold, whereas the head's singles came before
    // it. A NaN that survives the fold can thus still be replaced by a trailing element.
    lanes[0] = step(step(lanes[0], lanes[2]), step(lanes[1], lanes[3]));
    for (; i < n; ++i)
        lanes[0] = step(lanes[0], v[i]);
    return lanes[0];
}

// ---- Complex sum models ----

std::array<double, 2> complexBlockedModel(const std::vector<float>& v, std::uintptr_t at)
{
    // The head is counted in floats, not complex values, so it can end between a real part and its
    // imaginary part.
    const std::size_t h = headLength(at, v.size());
    std::array<double, 2> parts = {0.0, 0.0};
    for (std::size_t i = 0; i < h; ++i)
        parts[i & 1] += static_cast<double>(v[i]);
    if (h == v.size())
        return parts;
    // After an odd head the blocks start at an imaginary part, so lane 0 has to collect those; the
    // parts are swapped on the way in and again on the way out. For (1, 2), (3, 4) with a head of
    // 3, the parts are 4 and 2, the lanes start as 2 and 4, the last element makes lane 0 equal 6,
    // and the swap returns 4 and 6.
    const bool odd = (h & 1) != 0;
    std::array<double, 2> lanes = odd ? std::array<double, 2>{parts[1], parts[0]} : parts;
    lanes = blockedLanesModel(v, h, lanes);
    return odd ? std::array<double, 2>{lanes[1], lanes[0]} : lanes;
}

// Four accumulators over four complex per step, folded 0 + 2 and 1 + 3,
// then two and one; the two added.
template <typename T>
std::array<double, 2> complexDoubleModel(const std::vector<T>& v)
{
    // n counts complex values. The function takes no address because the modelled order is the
    // same at every offset, and it serves float and double input alike since each part is widened
    // before it is added.
    const std::size_t n = v.size() / 2;
    double acc[4][2] = {};
    std::size_t i = 0;
    for (; n - i >= 4; i += 4)
        for (std::size_t k = 0; k < 4; ++k)
            for (std::size_t j = 0; j < 2; ++j)
                acc[k][j] += static_cast<double>(v[2 * (i + k) + j]);
    double b[2][2];
    for (std::size_t j = 0; j < 2; ++j)
    {
        b[0][j] = acc[0][j] + acc[2][j];
        b[1][j] = acc[1][j] + acc[3][j];
    }
    if (n - i >= 2)
    {
        for (std::size_t k = 0; k < 2; ++k)
            for (std::size_t j = 0; j < 2; ++j)
                b[k][j] += static_cast<double>(v[2 * (i + k) + j]);
        i += 2;
    }
    if (n > i)
        for (std::size_t j = 0; j < 2; ++j)
            b[0][j] += static_cast<double>(v[2 * i + j]);
    return {b[0][0] + b[1][0], b[0][1] + b[1][1]};
}

// ---- Data ----

// Values of either sign over binades -spread..spread: a few binades show a
// change in the order of the float additions in the last bits; a wide
// spread one of the double additions, which are exact for a few close
// values.
constexpr int kFewBinades = 6;
// Magnitudes from about 2^-40 to 2^40 span more than the 53 bits of a double, so double additions
// have to round and their order becomes visible.
constexpr int kWideSpread = 40;

// The generator is passed by reference, so successive calls draw different data, while the fixed
// seed in each test makes a run repeatable.
std::vector<float> mixedFloats(std::mt19937& rng, std::size_t count, int spread = kFewBinades)
{
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-spread, spread);
    std::vector<float> values(count);
    // Scaling by a power of two is exact, so the significand keeps all the bits it was drawn with.
    // Which of the two draws happens first is left to the compiler; kernel and model get the same
    // values either way.
    for (float& x : values)
        x = std::ldexp(mantissa(rng), exponent(rng));
    return values;
}

// 1..70 and both sides of each block edge, with the offsets run there:
// every offset up to 70, a few beyond.
struct LengthPlan
{
    // Counted in elements; the complex tests read it as complex values and draw twice as many
    // floats. The offsets are in bytes.
    std::size_t length;
    std::vector<std::size_t> offsets;
};

std::vector<LengthPlan> lengthPlans()
{
    std::vector<LengthPlan> plans;
    for (std::size_t n = 1; n <= 70; ++n)
        plans.push_back({n, allOffsets()});
    // The offsets 0, 4, 8 and 12 give heads of 0, 3, 2 and 1; 16 and 20 repeat two of them on the
    // other side of a 32-byte boundary, which matters to the extreme values; 2 and 7 are off the
    // float grid.
    const std::vector<std::size_t> some = {0, 4, 8, 12, 16, 20, 2, 7};
    // The lengths lie around 1024 and 32768, and go past them: 2051 is two blocks of 1024 and 3,
    // 40000 is 32768 and 7232, 65540 is two blocks of 32768 and 4. A head moves the edge, so 32769
    // with a head of 1 leaves exactly one full block.
    for (std::size_t n : {1023u, 1024u, 1025u, 2051u, 32767u, 32768u, 32769u, 40000u, 65540u})
        plans.push_back({n, some});
    return plans;
}

std::string where(std::size_t n, std::size_t offset)
{
    return "length " + std::to_string(n) + ", offset " + std::to_string(offset);
}

TEST_P(SumSse, SumsFollowTheirBlocksAndFoldsAtEveryOffset)
{
    const SseSharedFamily& shared = set().sseShared;
    std::mt19937 rng(1);
    for (const LengthPlan& plan : lengthPlans())
    {
        for (int spread : {kFewBinades, kWideSpread})
        {
            const std::vector<float> v = mixedFloats(rng, plan.length, spread);
            const int n = static_cast<int>(plan.length);
            for (std::size_t offset : plan.offsets)
            {
                const GuardedBuffer src = placedCopy(v, offset);
                // The models read the values from v and take just the address from the placed
                // copy.
                const double blocked = sumBlockedModel(v, placedAt(src));
                const double inDouble = sumDoubleModel(v, placedAt(src));
                double sum = 0.0;
                shared.sumFloatsBlocked(src.as<float>(), n, &sum);
                ASSERT_EQ(sum, blocked) << where(plan.length, offset);
                shared.sumFloatsDouble(src.as<float>(), n, &sum);
                ASSERT_EQ(sum, inDouble) << where(plan.length, offset);
                // sumByHint returns a double that has been rounded to float, so the expected value
                // takes the same detour. Hint 1 selects the blocked sum, and 0 and 2 the double
                // one.
                ASSERT_EQ(shared.sumByHint(src.as<float>(), n, 1), static_cast<double>(static_cast<float>(blocked)))
                    << where(plan.length, offset);
                for (int hint : {0, 2})
                    ASSERT_EQ(shared.sumByHint(src.as<float>(), n, hint),
                              static_cast<double>(static_cast<float>(inDouble)))
                        << where(plan.length, offset) << ", hint " << hint;
                ASSERT_TRUE(src.guardsIntact());
            }
        }
    }
}

// 40000 values 0.1 from a 16-byte boundary: blocks of 32768 and 7232 in
// float, their sums added in double; the sum is rounded to float.
TEST_P(SumSse, TwoBlocksOfTenths)
{
    const std::vector<float> v(40000, 0.1f);
    const GuardedBuffer src = placedCopy(v, 0);
    const std::array<float, 2> first = blockSumModel(v.data(), kSumBlockModel);
    // All values are equal, so the second block can be modelled from the start of the array.
    const std::array<float, 2> second = blockSumModel(v.data(), 40000 - kSumBlockModel);
    // Lane 0 of both blocks is added before the lanes are joined, as blockedLanesModel does it.
    const double expected = (static_cast<double>(first[0]) + static_cast<double>(second[0])) +
                            (static_cast<double>(first[1]) + static_cast<double>(second[1]));
    EXPECT_EQ(set().sseShared.sumByHint(src.as<float>(), 40000, 1), static_cast<double>(static_cast<float>(expected)));
}

TEST_P(StdDevSse, BothMethodsFollowTheirModelsAtEveryOffset)
{
    const SseSharedFamily& shared = set().sseShared;
    std::mt19937 rng(2);
    for (const LengthPlan& plan : lengthPlans())
    {
        // One element would divide by zero in stdDevFromSumsModel.
        if (plan.length < 2)
            continue;
        // A large mean over small deviations: the numerator cancels, so the
        // last bits of both sums show.
        for (int spread : {kFewBinades, kWideSpread, 0})
        {
            // Spread 0 is a marker for the shifted data, not a spread to draw with: those values
            // are drawn over the few binades and then moved up by 1000.
            std::vector<float> v = mixedFloats(rng, plan.length, spread == 0 ? kFewBinades : spread);
            if (spread == 0)
            {
                for (float& x : v)
                    x += 1000.0f;
            }
            const int n = static_cast<int>(plan.length);
            for (std::size_t offset : plan.offsets)
            {
                const GuardedBuffer src = placedCopy(v, offset);
                // No standard deviation is negative, so a kernel that wrote nothing would be
                // noticed.
                float result = -1.0f;
                shared.stdDevBlocked(src.as<float>(), n, &result);
                ASSERT_EQ(floatBits(result), floatBits(stdDevBlockedModel(v, placedAt(src))))
                    << where(plan.length, offset) << ", data " << spread;
                shared.stdDevDoubleSums(src.as<float>(), n, &result);
                ASSERT_EQ(floatBits(result), floatBits(stdDevDoubleModel(v, placedAt(src))))
                    << where(plan.length, offset) << ", data " << spread;
            }
        }
    }
}

TEST_P(StdDevSse, KnownValuesAndNumeratorsBelowZeroOrNan)
{
    const SseSharedFamily& shared = set().sseShared;
    struct Row
    {
        std::vector<float> values;
        float expected;
    };
    // The three rows give a numerator of 256, of exactly 0 (2 * 50 - 10 * 10) and of NaN; the last
    // two must both end as 0.
    const Row rows[] = {
        {{2.0f, 4.0f, 4.0f, 4.0f, 5.0f, 5.0f, 7.0f, 9.0f}, 2.1380899f},
        {{5.0f, 5.0f}, 0.0f},
        {{1.0f, std::numeric_limits<float>::quiet_NaN(), 3.0f}, 0.0f},
    };
    for (const Row& row : rows)
    {
        for (std::size_t offset : allOffsets())
        {
            const GuardedBuffer src = placedCopy(row.values, offset);
            for (auto kernel : {shared.stdDevBlocked, shared.stdDevDoubleSums})
            {
                float result = -1.0f;
                kernel(src.as<float>(), static_cast<int>(row.values.size()), &result);
                EXPECT_EQ(result, row.expected) << "offset " << offset;
            }
        }
    }

    // A constant array whose rounded numerator falls below zero gives 0,
    // not NaN.
    bool found = false;
    // Whether a constant array falls below zero depends on how its sums round, so the loop tries
    // constants until one does. It repeats the sums with MomentLanes::add in lane 0, the order of
    // the path off the grid.
    for (int k = 1; k < 2000 && !found; ++k)
    {
        const std::vector<float> v(37, 0.1f * static_cast<float>(k) + 0.0123f);
        MomentLanes lanes;
        for (float a : v)
            lanes.add(a);
        const double n = static_cast<double>(v.size());
        if (n * lanes.q[0] - lanes.x[0] * lanes.x[0] >= 0.0)
            continue;
        found = true;
        const GuardedBuffer src = placedCopy(v, 1); // off the grid: all in double
        float result = -1.0f;
        shared.stdDevBlocked(src.as<float>(), static_cast<int>(v.size()), &result);
        // Comparing the bits with 0 also rejects a negative zero, which an ordinary comparison
        // would accept.
        EXPECT_EQ(floatBits(result), 0u) << v[0];
    }
    // Without a hit the check above never ran, so the test must fail instead of passing with
    // nothing tested.
    EXPECT_TRUE(found) << "no constant array with a negative numerator";
}

TEST_P(ExtremeValueSse, MaxAndMinFollowTheirLanesAtEveryOffset)
{
    const SseSharedFamily& shared = set().sseShared;
    std::mt19937 rng(3);
    for (const LengthPlan& plan : lengthPlans())
    {
        if (plan.length > 5000)
            continue;
        std::vector<float> v = mixedFloats(rng, plan.length);
        const int n = static_cast<int>(plan.length);
        // The run without NaN must come first, because the NaNs are written into v and stay there.
        for (bool withNan : {false, true})
        {
            // A NaN in each of the four lanes, one near the end.
            if (withNan)
                for (std::size_t k : {1u, 6u, 11u, 16u, 45u})
                    if (k < v.size())
                        v[k] = std::numeric_limits<float>::quiet_NaN();
            for (std::size_t offset : plan.offsets)
            {
                const GuardedBuffer src = placedCopy(v, offset);
                float result = 0.0f;
                shared.maxValue(src.as<float>(), n, &result);
                // Bits are compared because a NaN result is expected for some arrays, and NaN is
                // not equal to itself.
                ASSERT_EQ(floatBits(result), floatBits(extremeModel<true>(v, placedAt(src))))
                    << where(plan.length, offset);
                shared.minValue(src.as<float>(), n, &result);
                ASSERT_EQ(floatBits(result), floatBits(extremeModel<false>(v, placedAt(src))))
                    << where(plan.length, offset);
            }
        }
    }
}

TEST_P(ExtremeValueSse, NanIsReplacedByTheNextElement)
{
    // For the maximum, the first group leaves 1, 5, 1, NaN in the lanes and the second turns them
    // into 4, 5, 2, -1: the NaN in lane 3 gives way to -1, and the fold returns 5.
    std::vector<float> v = {1.0f, 5.0f, -2.0f, 3.0f, 4.0f, 0.5f, 2.0f, -1.0f};
    v[3] = std::numeric_limits<float>::quiet_NaN();
    const GuardedBuffer src = placedCopy(v, 0);
    float result = 0.0f;
    set().sseShared.maxValue(src.as<float>(), 8, &result);
    EXPECT_EQ(result, 5.0f);
    set().sseShared.minValue(src.as<float>(), 8, &result);
    EXPECT_EQ(result, -2.0f);
    v.back() = std::numeric_limits<float>::quiet_NaN(); // in the last group: no element replaces it
    const GuardedBuffer last = placedCopy(v, 0);
    set().sseShared.maxValue(last.as<float>(), 8, &result);
    // Lane 3 now ends as NaN. The fold takes it as the second operand twice, step(5, NaN) and then
    // step(4, NaN), so it reaches the result.
    EXPECT_TRUE(std::isnan(result));
}

TEST_P(ComplexSumSse, SumsFollowTheirModelsAtEveryOffset)
{
    const SseSharedFamily& shared = set().sseShared;
    std::mt19937 rng(4);
    for (const LengthPlan& plan : lengthPlans())
    {
        const std::vector<float> v = mixedFloats(rng, 2 * plan.length, kWideSpread);
        std::vector<double> d(v.begin(), v.end());
        // The factor gives the doubles low bits that no float can hold, so a path that went
        // through float would show up as a wrong sum.
        for (double& x : d)
            x *= 1.0 + 1.0e-9;
        const int n = static_cast<int>(plan.length);
        for (std::size_t offset : plan.offsets)
        {
            const GuardedBuffer src = placedCopy(v, offset);
            const GuardedBuffer doubles = placedCopy(d, offset);
            double sum[2] = {};
            shared.sumComplexFloatBlocked(src.as<float>(), n, sum);
            const std::array<double, 2> blocked = complexBlockedModel(v, placedAt(src));
            ASSERT_EQ(sum[0], blocked[0]) << where(plan.length, offset);
            ASSERT_EQ(sum[1], blocked[1]) << where(plan.length, offset);
            shared.sumComplexFloatDouble(src.as<float>(), n, sum);
            const std::array<double, 2> inDouble = complexDoubleModel(v);
            ASSERT_EQ(sum[0], inDouble[0]) << where(plan.length, offset);
            ASSERT_EQ(sum[1], inDouble[1]) << where(plan.length, offset);
            shared.sumComplexDouble(doubles.as<double>(), n, sum);
            const std::array<double, 2> doubleSum = complexDoubleModel(d);
            ASSERT_EQ(sum[0], doubleSum[0]) << where(plan.length, offset);
            ASSERT_EQ(sum[1], doubleSum[1]) << where(plan.length, offset);
        }
    }
}

TEST_P(ComplexSumSse, TwoValuesAtEveryAlignment)
{
    const SseSharedFamily& shared = set().sseShared;
    // These sums are exact in any order, so rounding plays no part: a failure means lost, repeated
    // or swapped parts. Offsets that split a value between head and block are the ones that test
    // the swap.
    const std::vector<float> v = {1.0f, 2.0f, 3.0f, 4.0f};
    const std::vector<double> d = {1.0, 2.0, 3.0, 4.0};
    for (std::size_t offset : allOffsets())
    {
        const GuardedBuffer src = placedCopy(v, offset);
        const GuardedBuffer doubles = placedCopy(d, offset);
        double sum[2] = {};
        shared.sumComplexFloatBlocked(src.as<float>(), 2, sum);
        EXPECT_EQ(sum[0], 4.0) << "offset " << offset;
        EXPECT_EQ(sum[1], 6.0) << "offset " << offset;
        shared.sumComplexFloatDouble(src.as<float>(), 2, sum);
        EXPECT_EQ(sum[0], 4.0) << "offset " << offset;
        EXPECT_EQ(sum[1], 6.0) << "offset " << offset;
        shared.sumComplexDouble(doubles.as<double>(), 2, sum);
        EXPECT_EQ(sum[0], 4.0) << "offset " << offset;
        EXPECT_EQ(sum[1], 6.0) << "offset " << offset;
    }
}

// Each line names one kernel of its suite, though the tests call others as well: the SumSse tests
// also use sumFloatsBlocked and sumFloatsDouble.
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(SumSse, sseShared.sumByHint);
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(StdDevSse, sseShared.stdDevBlocked);
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(ExtremeValueSse, sseShared.maxValue);
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(ComplexSumSse, sseShared.sumComplexFloatBlocked);
} // namespace
} // namespace sseReductionsTest
