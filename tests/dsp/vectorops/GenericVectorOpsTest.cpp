/*
 * Checks the operations in genericOps against hand-worked tables, standard algorithms and
 * double-precision references. Small wrappers turn the outputs of a call into a Floats vector,
 * which expectMatches compares with the expected one, by bits when the tolerance is 0. Random
 * inputs come from generators with fixed seeds, so a run can be repeated. Two tests near the end
 * go through the shared vectorOps table, and the one that swaps an entry has to put it back.
 */
#include "dsp/base/StatusCodes.h"
#include "dsp/memory/Destroyable.h"
#include "dsp/vectorops/GenericVectorOps.h"
#include "dsp/vectorops/VectorOps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace genericVectorOpsTest
{
namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNan = std::numeric_limits<float>::quiet_NaN();

using Floats = std::vector<float>;

// Every call advances rng, so adding or reordering calls changes the data of the later ones.
Floats randomFloats(std::mt19937& rng, int count, float low = -1.0f, float high = 1.0f)
{
    std::uniform_real_distribution<float> dist(low, high);
    Floats v(static_cast<std::size_t>(count));
    for (float& x : v)
        x = dist(rng);
    return v;
}

// An expected NaN matches any NaN; a tolerance of 0 asks for the same bits, so
// that -0.0 and 0.0 differ.
void expectMatches(const Floats& actual, const Floats& expected, float tolerance, const std::string& name)
{
    // Stops before the loop could index past the shorter vector. It leaves only this helper; the
    // calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t i = 0; i < actual.size(); ++i)
    {
        // NaN has to be handled first: it is never near anything, and its bits may differ in sign
        // or payload.
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(actual[i])) << name << " [" << i << "] = " << actual[i];
        else if (tolerance == 0.0f)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(actual[i]), std::bit_cast<std::uint32_t>(expected[i]))
                << name << " [" << i << "] = " << actual[i] << ", expected " << expected[i];
        else
            EXPECT_NEAR(actual[i], expected[i], tolerance) << name << " [" << i << "]";
    }
}

// Runs an extremum search with sentinel outputs and reports {value, index}.
Floats extremum(int (*search)(const float*, float*, int*, int), Floats src, int count)
{
    // An operation that writes nothing is recognised by 42 and 99 coming back, as the rows with
    // count 0 and -1 expect. The index travels as a float, which is exact for arrays this short.
    float value = 42.0f;
    int index = 99;
    search(src.data(), &value, &index, count);
    return {value, static_cast<float>(index)};
}

// The index output is optional for the searches; a null pointer here must not be written through.
Floats extremumWithoutIndex(int (*search)(const float*, float*, int*, int), Floats src)
{
    float value = 42.0f;
    search(src.data(), &value, nullptr, static_cast<int>(src.size()));
    return {value};
}

// The count is separate from the vector's size, so a row can ask for 0 elements while src still
// supplies a valid pointer.
Floats reduction(int (*op)(const float*, float*, int), Floats src, int count)
{
    float out = 42.0f;
    op(src.data(), &out, count);
    return {out};
}

// p is a copy made for the call, so the operation can overwrite it and the result is simply handed
// back.
Floats inPlace(int (*op)(float*, float, float, int), Floats p, float level, float value)
{
    op(p.data(), level, value, static_cast<int>(p.size()));
    return p;
}

// Reads 2 * pairCount floats and writes pairCount. The output holds at least one element, so its
// pointer stays valid even for a count of 0 or less.
Floats packedOp(int (*op)(float*, const float*, int), Floats packed, int pairCount)
{
    Floats out(static_cast<std::size_t>(pairCount > 0 ? pairCount : 1), 42.0f);
    op(out.data(), packed.data(), pairCount);
    return out;
}

// One row of the table. The work sits in run so that it can build its own arrays, and the vector
// it returns must be as long as expected.
struct EdgeCase
{
    const char* name;
    std::function<Floats()> run;
    Floats expected;
    float tolerance;
};
} // namespace

// Each row runs only in the loop at the end, and its name labels any mismatch. Most rows use
// tolerance 0 and therefore also fix the sign of a zero.
TEST(GenericVectorOps, EdgeCases)
{
    using namespace genericOps;
    // clang-format off
    const EdgeCase cases[] = {
        {"findMax ends on the last tie", [] { return extremum(findMax, {3, 7, 7, 1}, 4); }, {7, 2}, 0},
        {"findMin keeps the first tie", [] { return extremum(findMin, {5, 1, 1}, 3); }, {1, 1}, 0},
        {"findMax answers a value of the array", [] { return extremum(findMax, {-kInf, -kInf}, 2); }, {-kInf, 1}, 0},
        {"findMin answers a value of the array", [] { return extremum(findMin, {kInf, 2e38f}, 2); }, {2e38f, 1}, 0},
        {"findMax passes over NaN", [] { return extremum(findMax, {kNan, 2, kNan, 1}, 4); }, {2, 1}, 0},
        {"findMin passes over NaN", [] { return extremum(findMin, {kNan, 2, kNan, 1}, 4); }, {1, 3}, 0},
        {"findMax without an index", [] { return extremumWithoutIndex(findMax, {1, 9, 3}); }, {9}, 0},
        {"findMin without an index", [] { return extremumWithoutIndex(findMin, {4, 0.5f, 3}); }, {0.5f}, 0},
        {"findMax of nothing leaves its outputs", [] { return extremum(findMax, {1}, 0); }, {42, 99}, 0},
        {"findMin of a negative count leaves its outputs", [] { return extremum(findMin, {1}, -1); }, {42, 99}, 0},
        {"computeMean", [] { return reduction(computeMean, {1, 2, 3, 4}, 4); }, {2.5f}, 0},
        {"computeMean of nothing is 0/0", [] { return reduction(computeMean, {1}, 0); }, {kNan}, 0},
        {"computeStdDev divides by count - 1", [] { return reduction(computeStdDev, {1, 2, 3, 4}, 4); }, {1.2909944f}, 0},
        {"computeStdDev of one value is 0/0", [] { return reduction(computeStdDev, {5}, 1); }, {kNan}, 0},
        {"computeRms", [] { return reduction(computeRms, {3, 4}, 2); }, {std::sqrt(12.5f)}, 0},
        // In index order in float, 1 + 1e8 rounds back to 1e8 and the pair then
        // cancels: 1 is left. Pairwise, lane-wise or double sums give 0 or 2.
        {"computeMean sums in index order in float", [] { return reduction(computeMean, {1, 1e8f, -1e8f, 1}, 4); }, {0.25f}, 0},
        {"dotProduct sums in index order in float",
         [] {
             // Multiplying by ones keeps the products exact, so only the order and precision of
             // the additions can change the result.
             const Floats a = {1, 1e8f, -1e8f, 1};
             const Floats ones = {1, 1, 1, 1};
             float out = 42;
             dotProduct(a.data(), ones.data(), &out, 4);
             return Floats{out};
         },
         {1}, 0},
        {"computeRms sums in index order in float: 1e8 absorbs every later 1",
         [] {
             // The first square is 1e8, where neighbouring floats are 8 apart, so each added 1
             // rounds away. A double sum would reach 1e8 + 100, and its root differs from the
             // expected 995.04 by about 0.0005, enough to change the bits.
             Floats x(101, 1.0f);
             x[0] = 1e4f;
             return reduction(computeRms, x, 101);
         },
         {std::sqrt(1e8f / 101.0f)}, 0},
        {"dotProduct of nothing is 0",
         [] {
             // Unlike the extremum searches, an empty dot product does write its output: the 42
             // must become 0.
             float a = 2, out = 42;
             dotProduct(&a, &a, &out, 0);
             return Floats{out};
         },
         {0}, 0},
        {"computePhase: pair 0 is pi, (0, -1) is -pi/2, (-1, 0) is pi",
         [] { return packedOp(computePhase, {5, 9, 0, -1, -1, 0}, 3); }, {kPi, -kPi / 2, kPi}, 0},
        {"computeMagnitude: pair 0 reports abs(R0) only",
         [] { return packedOp(computeMagnitude, {-3, 100, 3, -4}, 2); }, {3, 5}, 0},
        {"wrapPhase into (-pi, pi]",
         [] {
             // 3pi/2 loses one turn and 7pi/2 two, both ending at -pi/2. The lower end is open, so
             // -pi becomes pi while pi stays. The tolerance covers the rounding of these multiples
             // in float.
             Floats src = {3 * kPi / 2, kPi, -kPi, 0, 7 * kPi / 2, -3 * kPi / 2};
             Floats dst(src.size());
             wrapPhase(dst.data(), src.data(), static_cast<int>(src.size()));
             return dst;
         },
         {-kPi / 2, kPi, kPi, 0, -kPi / 2, kPi / 2}, 2e-6f},
        {"conjugateSpectrum N = 4 flips the sign of element 3 only",
         [] {
             // Zeros make this a test of the sign bit itself: negating 0 gives -0.0, whereas
             // subtracting it from 0 would give 0.0.
             Floats p = {0.0f, 0.0f, 0.0f, 0.0f};
             conjugateSpectrum(p.data(), 4);
             return p;
         },
         {0.0f, 0.0f, 0.0f, -0.0f}, 0},
        {"conjugateSpectrum N = 6",
         [] {
             // Elements 0 and 1 are the two reals of pair 0 and keep their signs; 3 and 5 are the
             // imaginary parts of pairs 1 and 2.
             Floats p = {1, 2, 3, 4, 5, 6};
             conjugateSpectrum(p.data(), 6);
             return p;
         },
         {1, 2, 3, -4, 5, -6}, 0},
        {"conjugateSpectrum N = 3 does nothing",
         [] {
             // The array has a fourth element so that a stray write to element 3 would stay in
             // bounds and be noticed.
             Floats p = {1, 2, 3, 4};
             conjugateSpectrum(p.data(), 3);
             return p;
         },
         {1, 2, 3, 4}, 0},
        {"applyLogWithFloor floors before the logarithm",
         [] { return inPlace(applyLogWithFloor, {0, 1, 1e-7f, kNan}, 1e-6f, 1e-6f); },
         {-13.815511f, 0, -13.815511f, kNan}, 2e-6f},
        {"replaceBelow leaves NaN", [] { return inPlace(replaceBelow, {kNan, 0.5f, 1, 2}, 1, 7); }, {kNan, 7, 1, 2}, 0},
        {"replaceAbove leaves NaN", [] { return inPlace(replaceAbove, {kNan, 0.5f, 1, 2}, 1, 7); }, {kNan, 0.5f, 1, 7}, 0},
        {"applyAbs clears the sign bit",
         [] {
             // An absolute value written as "negate when below 0" would leave -0.0 alone, since
             // -0.0 < 0 is false; the bit comparison tells the two apart.
             Floats p = {-0.0f, -2, 3, -kInf};
             applyAbs(p.data(), 4);
             return p;
         },
         {0.0f, 2, 3, kInf}, 0},
        {"multiplyConstant by 0 has no shortcut",
         [] {
             // Infinity times 0 is NaN and -2 times 0 is -0.0. Filling the array with zeros for a
             // factor of 0 would lose both.
             Floats p = {kInf, -2};
             multiplyConstant(p.data(), 0.0f, 2);
             return p;
         },
         {kNan, -0.0f}, 0},
        {"spectrum operations on no pairs touch nothing",
         [] {
             // All four calls share dst, so a write by any of them shows. Pair 0 has its own rule
             // in these operations, and an empty count must stop that write too.
             Floats dst = {2, 3, 4, 5};
             const Floats a = {6, 7, 8, 9};
             multiplySpectrum(dst.data(), a.data(), 0);
             multiplyAccumulateSpectrum(dst.data(), a.data(), a.data(), 0);
             computeMagnitude(dst.data(), a.data(), 0);
             computePhase(dst.data(), a.data(), -1);
             return dst;
         },
         {2, 3, 4, 5}, 0},
    };
    // clang-format on
    for (const EdgeCase& c : cases)
        expectMatches(c.run(), c.expected, c.tolerance, c.name);
}

// Ties are the point here: the maximum must report its last position and the minimum its first.
TEST(GenericVectorOps, ExtremaMatchTheStandardAlgorithms)
{
    std::mt19937 rng(7);
    // Only 41 integer values are possible, so 257 elements are certain to repeat some, and every
    // value is exact in float.
    std::uniform_int_distribution<int> dist(-20, 20);
    for (int count : {1, 2, 5, 257})
    {
        Floats v(static_cast<std::size_t>(count));
        for (float& x : v)
            x = static_cast<float>(dist(rng));

        float max = 0, min = 0;
        int maxIndex = -1, minIndex = -1;
        genericOps::findMax(v.data(), &max, &maxIndex, count);
        genericOps::findMin(v.data(), &min, &minIndex, count);

        // max_element returns the first of equal maxima, so walking backwards finds the last one.
        // For {3, 7, 7, 1} the reversed hit is 3 steps from rend, and 3 - 1 gives index 2.
        const auto lastMax = std::max_element(v.rbegin(), v.rend());
        const auto firstMin = std::min_element(v.begin(), v.end());
        EXPECT_EQ(max, *lastMax) << count;
        EXPECT_EQ(maxIndex, static_cast<int>(std::distance(lastMax, v.rend())) - 1) << count;
        EXPECT_EQ(min, *firstMin) << count;
        EXPECT_EQ(minIndex, static_cast<int>(std::distance(v.begin(), firstMin))) << count;
    }
}

// Pair 0 of a packed spectrum holds the two reals R0 and R(N/2); every other
// pair is one complex bin.
TEST(GenericVectorOps, SpectrumOperationsMatchAComplexReference)
{
    using Complex = std::complex<double>;
    std::mt19937 rng(11);
    for (int pairs : {1, 2, 3, 64})
    {
        const int n = 2 * pairs;
        const Floats a = randomFloats(rng, n);
        const Floats b = randomFloats(rng, n);
        const Floats d = randomFloats(rng, n);
        // Valid as a complex bin only for k of 1 and up, because pair 0 is two separate reals.
        const auto bin = [](const Floats& v, int k) { return Complex(v[2 * k], v[2 * k + 1]); };

        // The destination is also the first operand, so it starts as d and the result is d * a.
        Floats product = d;
        genericOps::multiplySpectrum(product.data(), a.data(), pairs);
        Floats accumulated = d;
        genericOps::multiplyAccumulateSpectrum(accumulated.data(), a.data(), b.data(), pairs);
        Floats magnitude(static_cast<std::size_t>(pairs));
        genericOps::computeMagnitude(magnitude.data(), a.data(), pairs);
        Floats phase(static_cast<std::size_t>(pairs));
        genericOps::computePhase(phase.data(), a.data(), pairs);

        Floats expectedProduct(static_cast<std::size_t>(n));
        Floats expectedAccumulated(static_cast<std::size_t>(n));
        Floats expectedMagnitude(static_cast<std::size_t>(pairs));
        Floats expectedPhase(static_cast<std::size_t>(pairs));
        // The two reals of pair 0 are multiplied each with its own partner, with no cross terms as
        // a complex product would have.
        for (int i : {0, 1})
        {
            expectedProduct[i] = static_cast<float>(double(d[i]) * a[i]);
            expectedAccumulated[i] = static_cast<float>(d[i] + double(a[i]) * b[i]);
        }
        // R(N/2) does not enter the magnitude of pair 0, and its phase is pi whatever the signs of
        // the two reals.
        expectedMagnitude[0] = std::fabs(a[0]);
        expectedPhase[0] = kPi;
        for (int k = 1; k < pairs; ++k)
        {
            // The reference works in double and rounds to float once, leaving the tolerance to
            // cover the rounding of the float code.
            const Complex p = bin(d, k) * bin(a, k);
            const Complex acc = bin(d, k) + bin(a, k) * bin(b, k);
            expectedProduct[2 * k] = static_cast<float>(p.real());
            expectedProduct[2 * k + 1] = static_cast<float>(p.imag());
            expectedAccumulated[2 * k] = static_cast<float>(acc.real());
            expectedAccumulated[2 * k + 1] = static_cast<float>(acc.imag());
            expectedMagnitude[k] = static_cast<float>(std::abs(bin(a, k)));
            expectedPhase[k] = static_cast<float>(std::arg(bin(a, k)));
        }
        const std::string label = " pairs " + std::to_string(pairs);
        expectMatches(product, expectedProduct, 1e-6f, "multiplySpectrum" + label);
        expectMatches(accumulated, expectedAccumulated, 1e-6f, "multiplyAccumulateSpectrum" + label);
        expectMatches(magnitude, expectedMagnitude, 1e-6f, "computeMagnitude" + label);
        expectMatches(phase, expectedPhase, 1e-6f, "computePhase" + label);
    }
}

// Packing and unpacking only move values, so both directions are compared bit for bit.
TEST(GenericVectorOps, PackAndUnpackKeepTheLayoutAndRoundTrip)
{
    std::mt19937 rng(3);
    for (int n : {2, 4, 8, 32})
    {
        const int half = n / 2;
        const Floats re = randomFloats(rng, half + 1);
        // The first and last bins have no stored imaginary part, which leaves half - 1 values:
        // none for N = 2, 3 for N = 8.
        const Floats im = randomFloats(rng, half - 1);

        Floats packed(static_cast<std::size_t>(n));
        genericOps::packSpectrum(packed.data(), re.data(), im.data(), n);
        // For N = 8 the order is R0, R4, R1, I1, R2, I2, R3, I3. im starts at bin 1, hence the
        // index k - 1.
        Floats expected = {re[0], re[half]};
        for (int k = 1; k < half; ++k)
        {
            expected.push_back(re[k]);
            expected.push_back(im[k - 1]);
        }
        expectMatches(packed, expected, 0, "packSpectrum N " + std::to_string(n));

        Floats reBack(re.size()), imBack(im.size());
        genericOps::unpackSpectrum(reBack.data(), imBack.data(), packed.data(), n);
        expectMatches(reBack, re, 0, "unpackSpectrum re N " + std::to_string(n));
        expectMatches(imBack, im, 0, "unpackSpectrum im N " + std::to_string(n));
    }
}

// The callers square, double and wrap arrays in place, and take magnitudes and
// phases over the spectrum they came from.
TEST(GenericVectorOps, InPlaceMatchesOutOfPlace)
{
    struct Case
    {
        const char* name;
        std::function<void(float* dst, const float* src, int count)> op;
        int compared; // elements of dst that carry the result
    };
    // Has to be even, since the spectrum operations view the same array as kCount / 2 = 17 pairs.
    constexpr int kCount = 34;
    // clang-format off
    const Case cases[] = {
        {"add", genericOps::add, kCount},
        {"subtract", genericOps::subtract, kCount},
        {"multiply", genericOps::multiply, kCount},
        {"divide", genericOps::divide, kCount},
        {"takeMax", genericOps::takeMax, kCount},
        {"wrapPhase", genericOps::wrapPhase, kCount},
        {"multiplySpectrum", [](float* d, const float* s, int n) { genericOps::multiplySpectrum(d, s, n / 2); }, kCount},
        {"computeMagnitude", [](float* d, const float* s, int n) { genericOps::computeMagnitude(d, s, n / 2); }, kCount / 2},
        {"computePhase", [](float* d, const float* s, int n) { genericOps::computePhase(d, s, n / 2); }, kCount / 2},
    };
    // clang-format on
    std::mt19937 rng(5);
    // The range reaches beyond pi on both sides, so wrapPhase has values to move.
    const Floats data = randomFloats(rng, kCount, -7.0f, 7.0f);
    for (const Case& c : cases)
    {
        // The first run passes one array as both destination and source, the second two arrays
        // with equal contents. Any element overwritten before it is read makes them differ.
        Floats shared = data;
        c.op(shared.data(), shared.data(), kCount);
        Floats dst = data;
        const Floats src = data;
        c.op(dst.data(), src.data(), kCount);
        shared.resize(static_cast<std::size_t>(c.compared));
        dst.resize(static_cast<std::size_t>(c.compared));
        expectMatches(shared, dst, 0, c.name);
    }
}

// Long disjoint arrays take the vectorised loops (with a scalar tail); NaN
// and signed zeros must still follow the element rules of the table.
TEST(GenericVectorOps, VectorisedLoopsKeepTheElementRules)
{
    // 67 is 64 + 3, so blocks of 4, 8 or 16 elements each leave a tail of 3.
    constexpr int kCount = 67;
    const float specials[] = {kNan, -kNan, 0.0f, -0.0f, 1.0f, -1.0f, kInf, -kInf, 0.5f};
    Floats a(kCount), b(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        a[i] = specials[i % 9];
        // The extra i / 9 shifts the pairing by one on each pass through the specials. NaN at i =
        // 0 meets NaN, at i = 9 -NaN and at i = 18 0.0, so each value of a meets at least seven
        // different partners.
        b[i] = specials[(i / 9 + 2 * i) % 9];
    }

    Floats dst = a;
    genericOps::takeMax(dst.data(), b.data(), kCount);
    Floats want(kCount);
    // The second operand wins whenever the comparison is false: on a tie, so 0.0 against -0.0
    // gives -0.0, and when either side is NaN.
    for (int i = 0; i < kCount; ++i)
        want[i] = a[i] > b[i] ? a[i] : b[i];
    expectMatches(dst, want, 0, "takeMax");

    // 0.5 is itself among the specials, which shows that both replacements compare strictly and
    // keep a value equal to the level. NaN fails either comparison and stays.
    const float level = 0.5f;
    const float value = 7.0f;
    dst = a;
    genericOps::replaceBelow(dst.data(), level, value, kCount);
    for (int i = 0; i < kCount; ++i)
        want[i] = a[i] < level ? value : a[i];
    expectMatches(dst, want, 0, "replaceBelow");

    dst = a;
    genericOps::replaceAbove(dst.data(), level, value, kCount);
    for (int i = 0; i < kCount; ++i)
        want[i] = a[i] > level ? value : a[i];
    expectMatches(dst, want, 0, "replaceAbove");

    dst = a;
    genericOps::applyAbs(dst.data(), kCount);
    // The mask clears only the sign bit. For NaN elements expectMatches accepts any NaN, so their
    // sign is not checked.
    for (int i = 0; i < kCount; ++i)
        want[i] = std::bit_cast<float>(std::bit_cast<std::uint32_t>(a[i]) & 0x7FFFFFFFu);
    expectMatches(dst, want, 0, "applyAbs");
}

namespace
{
// Stays at -1 until recordingAdd runs, which tells "never called" from any real count.
int g_addCount = -1;
int recordingAdd(float*, const float*, int count)
{
    g_addCount = count;
    return 0;
}

// Reports its own destruction through a flag that must outlive it. Deleting it through a
// CDestroyable pointer reaches this destructor because the base's is virtual.
class Probe final : public CDestroyable
{
public:
    explicit Probe(bool& destroyed) : m_destroyed(destroyed) {}
    ~Probe() override { m_destroyed = true; }

private:
    bool& m_destroyed;
};
} // namespace

TEST(GenericVectorOps, AddComplexGoesThroughTheTablesAdd)
{
    // The table is shared by the whole process, so the old entry is put back before the check;
    // otherwise later users of add would get the recorder.
    const auto saved = vectorOps.add.get();
    vectorOps.add.set(recordingAdd);
    float x[6] = {};
    // Three complex values are six floats, hence the 6 expected below. A loop of its own inside
    // addComplex would leave the count at -1.
    genericOps::addComplex(x, x, 3);
    vectorOps.add.set(saved);
    EXPECT_EQ(g_addCount, 6);
}

TEST(GenericVectorOps, DestroyInstanceDeletesAndClears)
{
    // The address passed is valid but the pointer stored there is null, and that is refused with
    // an error instead of counting as already destroyed.
    CDestroyable* none = nullptr;
    EXPECT_EQ(vectorOps.destroyInstance(&none), kDspInvalidArgument);

    bool destroyed = false;
    // destroyInstance deletes the object, so the test must not; the flag proves the destructor ran
    // and the cleared pointer prevents a second delete.
    CDestroyable* object = new Probe(destroyed);
    EXPECT_EQ(vectorOps.destroyInstance(&object), kDspSuccess);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(object, nullptr);
}

TEST(GenericVectorOps, FreeFloatsReleasesAndClears)
{
    // A request for no elements still returns a non-null pointer. The second freeFloats below
    // receives the pointer the first one cleared and must leave it null.
    float* p = genericOps::allocFloats(0);
    ASSERT_NE(p, nullptr);
    genericOps::freeFloats(&p);
    EXPECT_EQ(p, nullptr);
    genericOps::freeFloats(&p);
    EXPECT_EQ(p, nullptr);
}

} // namespace genericVectorOpsTest
