// The small-order FFT codelets of every set, reached through the sets'
// handler tables: the tables' contents, known spectra, every codelet against
// the double-precision DFT, the bit-for-bit identities between the
// directions, the scalings and the placements, and the twins of the sets
// against each other.

#include "kernels/avx/Kernels.h"
#include "kernels/common/SmallFftShared.h"
#include "kernels/sse3/Kernels.h"
#include "kernels/sse4/Kernels.h"

#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/KernelSets.h"
#include "tests/kernels/support/KernelTest.h"
#include "tests/support/FftReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace smallFftCodeletsTest
{
namespace
{
using namespace realFftTest;

// Picks one half of a handler table and, in the complex reference, the sign of the DFT's exponent:
// -1 forward, +1 inverse. Neither direction divides by the length.
enum class Direction
{
    forward,
    inverse,
};

// A codelet of one set, order, kind and direction, unscaled and scaled.
struct Codelet
{
    // Both halves of the pair come from different entries of the same table half, so a codelet
    // pairs two functions that should differ only by the factor.
    SmallFftUnscaled unscaled;
    SmallFftScaled scaled;
};

// One set's tables read as the real FFTs read them.
struct SetTables
{
    // Borrowed from the set's family; copying a SetTables copies the pointers, not the tables.
    const smallFftHandler* forward;
    const smallFftHandler* inverse;
    // Index of the unscaled complex order 0. The real codelets lie before it: unscaled at 0 to 5,
    // scaled at 6 to 11.
    int complexUnscaled;
    // Index of the scaled complex order 0. It follows the last unscaled complex entry, so it moves
    // with the number of complex orders in the set.
    int complexScaled;
    int lastComplexOrder;

    const smallFftHandler* array(Direction direction) const
    {
        return direction == Direction::forward ? forward : inverse;
    }
    // The order must lie in 0 to 5 and is not checked. Order 6 would read the scaled order 0
    // through the unscaled member, which is a function of another signature.
    Codelet real(int order, Direction direction) const
    {
        return {array(direction)[order].unscaled, array(direction)[6 + order].scaled};
    }
    // The order must lie in 0 to lastComplexOrder. Order 3 reads entry 12 + 3 = 15 for the
    // unscaled codelet and, with a last order of 6, entry 19 + 3 = 22 for the scaled one; with a
    // last order of 5 that is 18 + 3 = 21.
    Codelet complex(int order, Direction direction) const
    {
        return {array(direction)[complexUnscaled + order].unscaled, array(direction)[complexScaled + order].scaled};
    }
};

SetTables tablesOf(const SmallFftFamily& family)
{
    // The unscaled complex block holds lastComplexOrder + 1 entries from index 12, so the scaled
    // block starts at 12 + lastComplexOrder + 1: at 19 for a last order of 6, at 18 for 5.
    return {family.forward, family.inverse, 12, 13 + family.lastComplexOrder, family.lastComplexOrder};
}

// A set of kernelSets() by name.
const KernelSetDescriptor& namedSet(const std::string& name)
{
    for (const KernelSetDescriptor& set : kernelSets())
        if (set.name == name)
            return set;
    // A misspelt name ends the running test with an exception, which gtest reports as a failure,
    // instead of comparing the wrong set.
    throw std::invalid_argument(name);
}

// The largest real transform is 2^5 = 32 floats. SetTables::real relies on this bound: its offset
// of 6 to the scaled entries is this order plus one.
constexpr int kLastRealOrder = 5;

// Runs a codelet out of place. The vector's size must be the codelet's own float count, 2^order
// for a real one and 2 * 2^order for a complex one, because the codelet is given no length.
std::vector<float> run(SmallFftUnscaled codelet, const std::vector<float>& in)
{
    // The output starts as NaN, so an element the codelet leaves unwritten fails a comparison with
    // a number; zeros could pass for a result, since many expected spectra are mostly zero.
    std::vector<float> out(in.size(), std::numeric_limits<float>::quiet_NaN());
    codelet(in.data(), out.data());
    return out;
}

std::vector<float> run(SmallFftScaled codelet, const std::vector<float>& in, float scale)
{
    std::vector<float> out(in.size(), std::numeric_limits<float>::quiet_NaN());
    codelet(in.data(), out.data(), scale);
    return out;
}

std::vector<float> times(const std::vector<float>& values, float factor)
{
    std::vector<float> out(values);
    for (float& v : out)
        v *= factor;
    return out;
}

// Real and imaginary parts of every complex value exchanged.
std::vector<float> exchanged(std::vector<float> values)
{
    // Exchanging the parts of a + bi gives b + ai, which is i times the conjugate. Doing so before
    // and after a forward DFT therefore yields the inverse one. The bound i + 1 < size also holds
    // for an empty vector, where size - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < values.size(); i += 2)
        std::swap(values[i], values[i + 1]);
    return values;
}

// The unnormalised inverse of a packed spectrum of N floats, in double.
std::vector<double> referenceRealInverse(const std::vector<float>& packed)
{
    // The packed order is R0, R(N/2), R1, I1, R2, I2 and so on. The two values without an
    // imaginary part share the first pair, so N floats carry the whole spectrum.
    const std::size_t n = packed.size();
    std::vector<Complex> full(n);
    full[0] = packed[0];
    // With N = 1 there is no middle value, and packed[1] would lie past the end. With N = 2 this
    // fills full[1] and the loop below does nothing.
    if (n > 1)
        full[n / 2] = packed[1];
    for (std::size_t k = 1; k < n / 2; ++k)
    {
        full[k] = {packed[2 * k], packed[2 * k + 1]};
        // The upper half mirrors the lower one conjugated, as in the spectrum of a real signal.
        // Packed {10, -2, -2, 2} expands to 10, -2+2i, -2, -2-2i, whose sum is 4, the first value
        // of the inverse.
        full[n - k] = std::conj(full[k]);
    }
    const std::vector<Complex> x = fftReference::fastComplexDft(full, 1);
    std::vector<double> out(n);
    // The conjugate symmetry makes the imaginary parts zero up to rounding, so dropping them loses
    // nothing.
    for (std::size_t j = 0; j < n; ++j)
        out[j] = x[j].real();
    return out;
}

std::vector<double> referenceComplex(const std::vector<float>& z, Direction direction)
{
    // With -1 forward, the tone e^(2 pi i j / M) lands at index 1; with +1 it lands at M - 1.
    return interleave(complexDft(z, direction == Direction::forward ? -1 : 1));
}

// Within `ulps` units of 2^-24 of the largest expected magnitude.
::testing::AssertionResult closeToOracle(const std::vector<float>& got, const std::vector<double>& expected,
                                         double factor, double ulps)
{
    // The bound follows the largest expected value and not each element's own, because
    // cancellation leaves small outputs with errors the size of the large ones.
    double largest = 0.0;
    for (double v : expected)
        largest = std::max(largest, std::abs(v * factor));
    // A largest value of 8 and 2 ulps give 2 * 8 * 2^-24, about 9.5e-7, for each element. When
    // everything expected is zero the bound is zero and only exact zeros pass.
    const double bound = ulps * std::ldexp(largest, -24);
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        // Taken in double, so the subtraction adds no float rounding of its own. The loop runs
        // over expected, so got must be at least as long.
        const double error = std::abs(static_cast<double>(got[i]) - expected[i] * factor);
        // Written as a negated <= so that a NaN error fails; error > bound would be false for a
        // NaN and let it through.
        if (!(error <= bound))
            return ::testing::AssertionFailure() << "element " << i << ": " << got[i] << " against "
                                                 << expected[i] * factor << " (bound " << bound << ")";
    }
    return ::testing::AssertionSuccess();
}

// Runs once for each kernel set it is instantiated with; the set under test comes from the
// parameter through set().
class SmallFftCodelets : public KernelSetTest
{
protected:
    SetTables tables() const { return tablesOf(set().smallFft); }
};

// The examples worked out by hand, bit for bit.
TEST_P(SmallFftCodelets, KnownSpectraBitForBit)
{
    const SetTables t = tables();
    // Two points need only a sum and a difference, 3 + 5 = 8 and 3 - 5 = -2, so both directions
    // give the same result.
    for (Direction direction : {Direction::forward, Direction::inverse})
        EXPECT_TRUE(sameBits(run(t.real(1, direction).unscaled, {3.0f, 5.0f}), {8.0f, -2.0f}));
    // In packed order: R0 = 1+2+3+4 = 10, R2 = 1-2+3-4 = -2, R1 = 1-3 = -2 and I1 = 4-2 = 2. The
    // inverse on the next line returns the signal times N = 4, as nothing is normalised.
    EXPECT_TRUE(sameBits(run(t.real(2, Direction::forward).unscaled, {1, 2, 3, 4}), {10, -2, -2, 2}));
    EXPECT_TRUE(sameBits(run(t.real(2, Direction::inverse).unscaled, {10, -2, -2, 2}), {4, 8, 12, 16}));
    // The irrational entries are 4(sqrt 2 + 1) and 4(sqrt 2 - 1), rounded to float. Feeding this
    // rounded spectrum to the inverse must still give exactly 8 times the signal.
    const std::vector<float> spectrum8 = {36, -4, -4, 9.656855f, -4, 4, -4, 1.6568542f};
    EXPECT_TRUE(sameBits(run(t.real(3, Direction::forward).unscaled, {1, 2, 3, 4, 5, 6, 7, 8}), spectrum8));
    EXPECT_TRUE(sameBits(run(t.real(3, Direction::inverse).unscaled, spectrum8), {8, 16, 24, 32, 40, 48, 56, 64}));

    // Order 0 copies the pattern, a NaN's payload included; scaled, it
    // multiplies.
    const float payloadNaN = floatFromBits(0x7FC01234u);
    for (Direction direction : {Direction::forward, Direction::inverse})
    {
        // Compared through floatBits because a NaN never equals itself, and because arithmetic on
        // the value could change its pattern where a copy does not.
        EXPECT_EQ(floatBits(run(t.real(0, direction).unscaled, {payloadNaN})[0]), 0x7FC01234u);
        EXPECT_TRUE(sameBits(run(t.real(0, direction).scaled, {-3.0f}, 0.5f), {-1.5f}));
        const std::vector<float> complexNaN = run(t.complex(0, direction).unscaled, {payloadNaN, -0.0f});
        EXPECT_EQ(floatBits(complexNaN[0]), 0x7FC01234u);
        // The sign of the zero is checked by its bits, as -0.0 == 0.0 would hold either way.
        EXPECT_EQ(floatBits(complexNaN[1]), 0x80000000u);
        EXPECT_TRUE(sameBits(run(t.complex(0, direction).scaled, {3.0f, -5.0f}, 0.25f), {0.75f, -1.25f}));
    }

    for (int order = 0; order <= kLastRealOrder; ++order)
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t{1} << order;
        // An impulse: every R 1, every I 0 (compared as values: a zero may
        // come out negative).
        std::vector<float> impulse(n, 0.0f);
        impulse[0] = 1.0f;
        std::vector<float> flat(n, 0.0f);
        // Indices 0 and 1 are R0 and R(N/2), both real parts; after them the even indices are real
        // and the odd ones imaginary. For N = 8 the result is 1, 1, 1, 0, 1, 0, 1, 0.
        for (std::size_t i = 0; i < n; ++i)
            flat[i] = i < 2 || i % 2 == 0 ? 1.0f : 0.0f;
        EXPECT_EQ(run(t.real(order, Direction::forward).unscaled, impulse), flat);
        // A constant c: [N c, 0, ...].
        std::vector<float> constant(n, 0.75f);
        std::vector<float> dc(n, 0.0f);
        // 0.75 and its multiples up to 32 * 0.75 = 24 are exact in float, so exact equality can be
        // asked for.
        dc[0] = 0.75f * static_cast<float>(n);
        EXPECT_EQ(run(t.real(order, Direction::forward).unscaled, constant), dc);
    }

    for (int order = 0; order <= t.lastComplexOrder; ++order)
    {
        SCOPED_TRACE(order);
        const std::size_t m = std::size_t{1} << order;
        std::vector<float> impulse(2 * m, 0.0f);
        impulse[0] = 1.0f;
        std::vector<float> ones(2 * m, 0.0f);
        for (std::size_t k = 0; k < m; ++k)
            ones[2 * k] = 1.0f;
        // Only element 0 is non-zero and its twiddle factor is 1 for either sign of the exponent,
        // so one expected vector serves both directions.
        for (Direction direction : {Direction::forward, Direction::inverse})
            EXPECT_EQ(run(t.complex(order, direction).unscaled, impulse), ones);
    }
}

// Every real codelet against the DFT, unscaled and scaled, and the round
// trip.
TEST_P(SmallFftCodelets, RealCodeletsMatchTheDft)
{
    const SetTables t = tables();
    constexpr float kScale = 0.3f;
    // Order 0 is left to the exact checks above: the tolerance of 2 * order would be zero there.
    for (int order = 1; order <= kLastRealOrder; ++order)
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t{1} << order;
        // Two units for each doubling of the length, so 10 at order 5. The scaled runs get one
        // more for the extra multiplication, and the round trips twice as much because two
        // transforms add their errors.
        const double ulps = 2.0 * order;
        for (unsigned seed = 0; seed < 4; ++seed)
        {
            // The order sets the hundreds of the seed, so no two orders draw from the same seed.
            const std::vector<float> x = randomValues(n, 100u * static_cast<unsigned>(order) + seed);
            const std::vector<double> spectrum = referenceSpectrum(x);
            // The same random values, now read as a packed spectrum. Any N floats form a valid
            // one, so the inverse needs no input prepared by a forward transform.
            const std::vector<double> signal = referenceRealInverse(x);
            const Codelet forward = t.real(order, Direction::forward);
            const Codelet inverse = t.real(order, Direction::inverse);
            EXPECT_TRUE(closeToOracle(run(forward.unscaled, x), spectrum, 1.0, ulps));
            // The oracle is multiplied by the float kScale widened to double, the very factor the
            // codelet receives, so the rounding of 0.3 to float does not count as an error.
            EXPECT_TRUE(closeToOracle(run(forward.scaled, x, kScale), spectrum, kScale, ulps + 1));
            EXPECT_TRUE(closeToOracle(run(inverse.unscaled, x), signal, 1.0, ulps));
            EXPECT_TRUE(closeToOracle(run(inverse.scaled, x, kScale), signal, kScale, ulps + 1));

            // The input itself, only widened to double; the factor N of the unnormalised round
            // trip is passed to closeToOracle.
            const std::vector<double> nx(x.begin(), x.end());
            EXPECT_TRUE(
                closeToOracle(run(inverse.unscaled, run(forward.unscaled, x)), nx, static_cast<double>(n), 2 * ulps));
            // 1/N on one direction: the input again.
            const float reciprocal = 1.0f / static_cast<float>(n);
            // N is a power of two, so 1/N is exact and scaling by it adds no rounding here. That
            // is why the bound has no extra unit.
            EXPECT_TRUE(closeToOracle(run(inverse.unscaled, run(forward.scaled, x, reciprocal)), nx, 1.0, 2 * ulps));
            EXPECT_TRUE(closeToOracle(run(inverse.scaled, run(forward.unscaled, x), reciprocal), nx, 1.0, 2 * ulps));
        }
    }
}

// Every complex codelet against the DFT, unscaled and scaled; the round
// trip; and the pure tone e^(2 pi i j / M), which lands at index 1 forward
// and at M - 1 inverse.
TEST_P(SmallFftCodelets, ComplexCodeletsMatchTheDft)
{
    const SetTables t = tables();
    constexpr float kScale = 0.3f;
    for (int order = 1; order <= t.lastComplexOrder; ++order)
    {
        SCOPED_TRACE(order);
        const std::size_t m = std::size_t{1} << order;
        const double ulps = 2.0 * order;
        for (Direction direction : {Direction::forward, Direction::inverse})
        {
            SCOPED_TRACE(direction == Direction::forward ? "forward" : "inverse");
            const Codelet codelet = t.complex(order, direction);
            for (unsigned seed = 0; seed < 4; ++seed)
            {
                // Twice M floats, because each complex value takes two.
                const std::vector<float> z = randomValues(2 * m, 200u * static_cast<unsigned>(order) + seed);
                const std::vector<double> expected = referenceComplex(z, direction);
                EXPECT_TRUE(closeToOracle(run(codelet.unscaled, z), expected, 1.0, ulps));
                EXPECT_TRUE(closeToOracle(run(codelet.scaled, z, kScale), expected, kScale, ulps + 1));
            }

            std::vector<float> tone(2 * m);
            for (std::size_t j = 0; j < m; ++j)
            {
                const double angle = 2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(m);
                tone[2 * j] = static_cast<float>(std::cos(angle));
                tone[2 * j + 1] = static_cast<float>(std::sin(angle));
            }
            std::vector<double> peak(2 * m, 0.0);
            // Index k starts at float 2k: for M = 8 the peak is at float 2 forward and at 14
            // inverse. For M = 2 both are float 2. Its height is M, since the M terms add up in
            // phase.
            peak[direction == Direction::forward ? 2 : 2 * (m - 1)] = static_cast<double>(m);
            // Besides the peak, this holds the leakage into the other bins to the same absolute
            // bound.
            EXPECT_TRUE(closeToOracle(run(codelet.unscaled, tone), peak, 1.0, ulps));
        }
        const std::vector<float> z = randomValues(2 * m, 300u + static_cast<unsigned>(order));
        // As in the real test, the plain input in double; the factor M is passed separately.
        const std::vector<double> mz(z.begin(), z.end());
        const Codelet forward = t.complex(order, Direction::forward);
        const Codelet inverse = t.complex(order, Direction::inverse);
        EXPECT_TRUE(
            closeToOracle(run(inverse.unscaled, run(forward.unscaled, z)), mz, static_cast<double>(m), 2 * ulps));
        const float reciprocal = 1.0f / static_cast<float>(m);
        // The factor 1/M is tried on the forward side and then on the inverse side; either one
        // alone must bring the input back.
        EXPECT_TRUE(closeToOracle(run(inverse.unscaled, run(forward.scaled, z, reciprocal)), mz, 1.0, 2 * ulps));
        EXPECT_TRUE(closeToOracle(run(inverse.scaled, run(forward.unscaled, z), reciprocal), mz, 1.0, 2 * ulps));
    }
}

// Bit for bit: every complex inverse is exchange-forward-exchange, scaled or
// not; every scaled codelet is the unscaled one with its factor at its
// point; the real scaled codelets, with a power of two as the factor, are
// exactly that multiple.
TEST_P(SmallFftCodelets, DirectionAndScalingIdentities)
{
    const SetTables t = tables();
    constexpr float kScale = 0.3f;
    for (int order = 0; order <= t.lastComplexOrder; ++order)
    {
        SCOPED_TRACE(order);
        const std::size_t m = std::size_t{1} << order;
        const std::vector<float> z = randomValues(2 * m, 400u + static_cast<unsigned>(order));
        const Codelet forward = t.complex(order, Direction::forward);
        const Codelet inverse = t.complex(order, Direction::inverse);
        // Bit equality is stricter than the mathematical identity: the inverse must round at the
        // same steps as the forward codelet with the parts exchanged.
        EXPECT_TRUE(sameBits(run(inverse.unscaled, z), exchanged(run(forward.unscaled, exchanged(z)))));
        EXPECT_TRUE(sameBits(run(inverse.scaled, z, kScale), exchanged(run(forward.scaled, exchanged(z), kScale))));

        // The scale points are listed by order only, so both directions of an order are held to
        // the same one.
        for (const Codelet& codelet : {forward, inverse})
        {
            const std::vector<float> scaled = run(codelet.scaled, z, kScale);
            // 0.3 is not a power of two, so multiplying before or after the butterflies rounds
            // differently. The bits therefore depend on where the factor is applied, and each case
            // rebuilds that place from the unscaled codelet.
            switch (set().smallFft.complexScalePoints[order])
            {
            case SmallFftScalePoint::outputs:
                EXPECT_TRUE(sameBits(scaled, times(run(codelet.unscaled, z), kScale)));
                break;
            case SmallFftScalePoint::inputs:
                EXPECT_TRUE(sameBits(scaled, run(codelet.unscaled, times(z, kScale))));
                break;
            case SmallFftScalePoint::lastButterflies:
            {
                // P f + Q f instead of (P + Q) f: within a rounding of each.
                const std::vector<float> multiple = times(run(codelet.unscaled, z), kScale);
                // The multiple serves as the oracle and is itself rounded, so the allowance of 2
                // units covers the roundings on both sides.
                const std::vector<double> reference(multiple.begin(), multiple.end());
                EXPECT_TRUE(closeToOracle(scaled, reference, 1.0, 2.0));
                break;
            }
            }
        }
    }

    for (int order = 0; order <= kLastRealOrder; ++order)
    {
        SCOPED_TRACE(order);
        const std::vector<float> x = randomValues(std::size_t{1} << order, 500u + static_cast<unsigned>(order));
        for (Direction direction : {Direction::forward, Direction::inverse})
        {
            const Codelet codelet = t.real(order, direction);
            // Multiplying by 0.25 only lowers the exponent for values of this size, so the result
            // does not depend on the point at which a real codelet applies it.
            EXPECT_TRUE(sameBits(run(codelet.scaled, x, 0.25f), times(run(codelet.unscaled, x), 0.25f)));
        }
    }
}

// In place gives the bits of out of place, and out of place leaves the
// source alone, with both arrays at any offset from a 32-byte boundary
// (the complex orders 4 to 6 choose their moves by the alignment).
TEST_P(SmallFftCodelets, PlacementsGiveTheSameBits)
{
    const SetTables t = tables();
    constexpr float kScale = 0.3f;
    // The float count travels with the codelet because a function pointer does not tell its
    // length, and the buffers below need it.
    std::vector<std::pair<std::size_t, Codelet>> codelets; // (floats, codelet)
    for (Direction direction : {Direction::forward, Direction::inverse})
    {
        for (int order = 0; order <= kLastRealOrder; ++order)
            codelets.emplace_back(std::size_t{1} << order, t.real(order, direction));
        // A complex order has twice the floats of a real one: order 4 takes 2 << 4 = 32 floats
        // against 16.
        for (int order = 0; order <= t.lastComplexOrder; ++order)
            codelets.emplace_back(std::size_t{2} << order, t.complex(order, direction));
    }
    for (const auto& [floats, codelet] : codelets)
    {
        SCOPED_TRACE(floats);
        const std::vector<float> in = randomValues(floats, 600u + static_cast<unsigned>(floats));
        // Both expected results come from run, out of place on ordinary vectors, and serve all the
        // offsets below, so a difference can only come from the placement.
        const std::vector<float> expected = run(codelet.unscaled, in);
        const std::vector<float> expectedScaled = run(codelet.scaled, in, kScale);
        for (std::size_t srcOffset : {0, 4, 8, 16, 20})
        {
            for (std::size_t dstOffset : {0, 4, 8, 16, 20})
            {
                SCOPED_TRACE(std::to_string(srcOffset) + " " + std::to_string(dstOffset));
                AlignedFloats src(floats, srcOffset);
                AlignedFloats dst(floats, dstOffset);
                src.assign(in);
                codelet.unscaled(src.data(), dst.data());
                EXPECT_TRUE(sameBits(dst.values(), expected));
                // Written over the unscaled result in the same buffer; the source is still
                // unchanged if the codelets keep to their contract, which is checked after both
                // calls.
                codelet.scaled(src.data(), dst.data(), kScale);
                EXPECT_TRUE(sameBits(dst.values(), expectedScaled));
                EXPECT_TRUE(sameBits(src.values(), in));
            }
            // A single array has a single offset, so the in-place runs sit outside the destination
            // loop: 25 pairs out of place and 5 runs in place for each codelet.
            AlignedFloats data(floats, srcOffset);
            data.assign(in);
            codelet.unscaled(data.data(), data.data());
            EXPECT_TRUE(sameBits(data.values(), expected)) << "in place";
            // The unscaled run has overwritten its input, so the values must be loaded again
            // before the scaled one.
            data.assign(in);
            codelet.scaled(data.data(), data.data(), kScale);
            EXPECT_TRUE(sameBits(data.values(), expectedScaled)) << "in place, scaled";
        }
    }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(SmallFftCodelets, smallFft.forward);

// Random values in [-1, 1); with specials, one of an infinity of either
// sign, a NaN with a payload of its own and a negative zero, by the seed.
std::vector<float> crossSetInput(std::size_t count, unsigned seed, bool specials)
{
    std::vector<float> values = randomValues(count, seed);
    if (specials)
    {
        const float planted[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 floatFromBits(0x7FC01234u), -0.0f};
        // The seed picks both the place and the kind. Seed 705 with 8 values plants entry 705 % 4
        // = 1, minus infinity, at index 705 % 8 = 1. Sixteen consecutive seeds plant each kind
        // four times.
        values[seed % count] = planted[seed % std::size(planted)];
    }
    return values;
}

// Every codelet of twin writes the bits of reference's on the same input:
// the real ones, and the complex ones up to twin's last order, scaled
// where both sets apply the factor at the same point.
void expectTheBitsOf(const KernelSetDescriptor& reference, const KernelSetDescriptor& twin, bool specials)
{
    SCOPED_TRACE(twin.name + " against " + reference.name);
    const SetTables a = tablesOf(reference.smallFft);
    const SetTables b = tablesOf(twin.smallFft);
    // 1/48 is not exact in binary, so a factor applied at another point would show in the bits,
    // which a power of two would hide.
    constexpr float kScale = 1.0f / 48.0f;
    for (unsigned seed = 0; seed < 16; ++seed)
    {
        SCOPED_TRACE(seed);
        for (Direction direction : {Direction::forward, Direction::inverse})
        {
            for (int order = 0; order <= kLastRealOrder; ++order)
            {
                SCOPED_TRACE(order);
                const std::vector<float> x = crossSetInput(std::size_t{1} << order, 700u + seed, specials);
                // Compared by bits, so planted NaNs take part with their sign and payload instead
                // of failing as unequal.
                EXPECT_TRUE(
                    sameBits(run(b.real(order, direction).unscaled, x), run(a.real(order, direction).unscaled, x)));
                EXPECT_TRUE(sameBits(run(b.real(order, direction).scaled, x, kScale),
                                     run(a.real(order, direction).scaled, x, kScale)));
            }
            // The reference must have at least the twin's complex orders. With a last order of 5
            // in the reference and 6 in the twin, order 6 would read the reference's entry 18, its
            // scaled order 0, through the unscaled member.
            for (int order = 0; order <= b.lastComplexOrder; ++order)
            {
                SCOPED_TRACE(order);
                const std::vector<float> z = crossSetInput(std::size_t{2} << order, 800u + seed, specials);
                EXPECT_TRUE(sameBits(run(b.complex(order, direction).unscaled, z),
                                     run(a.complex(order, direction).unscaled, z)));
                // Sets that apply the factor at different points may round differently, so their
                // scaled bits are not compared; the unscaled ones above still are.
                if (twin.smallFft.complexScalePoints[order] == reference.smallFft.complexScalePoints[order])
                {
                    EXPECT_TRUE(sameBits(run(b.complex(order, direction).scaled, z, kScale),
                                         run(a.complex(order, direction).scaled, z, kScale)));
                }
            }
        }
    }
}

// Not parameterised by set, because each of its tests names the two sets it compares.
class SmallFftCrossSet : public KernelTest
{
};

// On finite inputs every codelet of an SSE set writes its AVX twin's bits,
// but for the scaled complex codelets that apply the factor elsewhere (the
// SSE4 orders 4 and 5, the SSE3 order 5).
TEST_F(SmallFftCrossSet, SseCodeletsGiveTheAvxBits)
{
    // Fetching the AVX codelets is harmless, but calling them on a processor without AVX would
    // stop the whole test program with an illegal instruction.
    if (!avxAvailable())
        GTEST_SKIP() << "this processor does not run the AVX level";
    expectTheBitsOf(namedSet("avx"), namedSet("sse4"), false);
    expectTheBitsOf(namedSet("avx"), namedSet("sse3"), false);
}

// The SSE3 codelets are the SSE4 set's source built once more for baseline
// x86-64: the same bits on any input, infinities and NaN included, but for
// the scaled complex order 4 (the SSE3 one scales its final values).
TEST_F(SmallFftCrossSet, Sse3CodeletsGiveTheSse4Bits)
{
    expectTheBitsOf(namedSet("sse4"), namedSet("sse3"), false);
    // The second pass plants the special values, so the propagation of infinities and NaN payloads
    // must match too.
    expectTheBitsOf(namedSet("sse4"), namedSet("sse3"), true);
}

// An entry of a handler table in both halves.
struct Row
{
    // The same index is used in both halves: a codelet and its opposite direction sit at equal
    // places.
    int index;
    SmallFftUnscaled forward;
    SmallFftUnscaled inverse;
};

// Separate from Row because a scaled codelet takes the factor as a third argument and so has
// another pointer type.
struct ScaledRow
{
    int index;
    SmallFftScaled forward;
    SmallFftScaled inverse;
};

// The rows together name every entry of both halves once.
template <typename Tables, std::size_t kRows, std::size_t kScaledRows>
void expectRows(const Tables& tables, const Row (&rows)[kRows], const ScaledRow (&scaledRows)[kScaledRows])
{
    // Checks the count when compiling. A row missing from the lists stops the build, and an index
    // listed twice with different codelets fails below, since one entry cannot equal both.
    static_assert(kRows + kScaledRows == Tables::kEntries);
    for (const Row& row : rows)
    {
        // Compares addresses: this shows that the right function is in place, while the tests
        // above check what it computes.
        EXPECT_EQ(tables.forward[row.index].unscaled, row.forward) << row.index;
        EXPECT_EQ(tables.inverse[row.index].unscaled, row.inverse) << row.index;
    }
    for (const ScaledRow& row : scaledRows)
    {
        EXPECT_EQ(tables.forward[row.index].scaled, row.forward) << row.index;
        EXPECT_EQ(tables.inverse[row.index].scaled, row.inverse) << row.index;
    }
}

// Each table holds the codelets at the indices the real FFTs select them by.
TEST(SmallFftHandlerTables, HoldTheCodeletsAtTheirIndices)
{
    // The indices jump from 5 to 12 because the scaled real codelets lie between. Orders 0 and 1
    // name the same function for both directions, as a copy and a sum with a difference have no
    // direction.
    const Row avxRows[] = {
        {0, realFftOrder0, realFftOrder0},
        {1, realFftOrder1_avx, realFftOrder1_avx},
        {2, realFftOrder2Forward_avx, realFftOrder2Inverse_avx},
        {3, realFftOrder3Forward_avx, realFftOrder3Inverse_avx},
        {4, realFftOrder4Forward_avx, realFftOrder4Inverse_avx},
        {5, realFftOrder5Forward_avx, realFftOrder5Inverse_avx},
        {12, complexFftOrder0, complexFftOrder0},
        {13, complexFftOrder1_avx, complexFftOrder1_avx},
        {14, complexFftOrder2Forward_avx, complexFftOrder2Inverse_avx},
        {15, complexFftOrder3Forward_avx, complexFftOrder3Inverse_avx},
        {16, complexFftOrder4Forward_avx, complexFftOrder4Inverse_avx},
        {17, complexFftOrder5Forward_avx, complexFftOrder5Inverse_avx},
        {18, complexFftOrder6Forward_avx, complexFftOrder6Inverse_avx},
    };
    // The scaled complex entries start at 19, after the seven unscaled complex orders at 12 to 18.
    const ScaledRow avxScaledRows[] = {
        {6, realFftOrder0Scaled_avx, realFftOrder0Scaled_avx},
        {7, realFftOrder1Scaled_avx, realFftOrder1Scaled_avx},
        {8, realFftOrder2ForwardScaled_avx, realFftOrder2InverseScaled_avx},
        {9, realFftOrder3ForwardScaled_avx, realFftOrder3InverseScaled_avx},
        {10, realFftOrder4ForwardScaled_avx, realFftOrder4InverseScaled_avx},
        {11, realFftOrder5ForwardScaled_avx, realFftOrder5InverseScaled_avx},
        {19, complexFftOrder0Scaled_avx, complexFftOrder0Scaled_avx},
        {20, complexFftOrder1Scaled_avx, complexFftOrder1Scaled_avx},
        {21, complexFftOrder2ForwardScaled_avx, complexFftOrder2InverseScaled_avx},
        {22, complexFftOrder3ForwardScaled_avx, complexFftOrder3InverseScaled_avx},
        {23, complexFftOrder4ForwardScaled_avx, complexFftOrder4InverseScaled_avx},
        {24, complexFftOrder5ForwardScaled_avx, complexFftOrder5InverseScaled_avx},
        {25, complexFftOrder6ForwardScaled_avx, complexFftOrder6InverseScaled_avx},
    };
    // The complex orders end at 5 here, one below the AVX table, while the order 0 functions are
    // the very ones the AVX table holds.
    const Row sse4Rows[] = {
        {0, realFftOrder0, realFftOrder0},
        {1, realFftOrder1_sse4, realFftOrder1_sse4},
        {2, realFftOrder2Forward_sse4, realFftOrder2Inverse_sse4},
        {3, realFftOrder3Forward_sse4, realFftOrder3Inverse_sse4},
        {4, realFftOrder4Forward_sse4, realFftOrder4Inverse_sse4},
        {5, realFftOrder5Forward_sse4, realFftOrder5Inverse_sse4},
        {12, complexFftOrder0, complexFftOrder0},
        {13, complexFftOrder1_sse4, complexFftOrder1_sse4},
        {14, complexFftOrder2Forward_sse4, complexFftOrder2Inverse_sse4},
        {15, complexFftOrder3Forward_sse4, complexFftOrder3Inverse_sse4},
        {16, complexFftOrder4Forward_sse4, complexFftOrder4Inverse_sse4},
        {17, complexFftOrder5Forward_sse4, complexFftOrder5Inverse_sse4},
    };
    // Scaled complex order 0 is at 18, where the AVX table has the unscaled order 6. An index
    // worked out for one table must not be used on the other.
    const ScaledRow sse4ScaledRows[] = {
        {6, realFftOrder0Scaled_sse4, realFftOrder0Scaled_sse4},
        {7, realFftOrder1Scaled_sse4, realFftOrder1Scaled_sse4},
        {8, realFftOrder2ForwardScaled_sse4, realFftOrder2InverseScaled_sse4},
        {9, realFftOrder3ForwardScaled_sse4, realFftOrder3InverseScaled_sse4},
        {10, realFftOrder4ForwardScaled_sse4, realFftOrder4InverseScaled_sse4},
        {11, realFftOrder5ForwardScaled_sse4, realFftOrder5InverseScaled_sse4},
        {18, complexFftOrder0Scaled_sse4, complexFftOrder0Scaled_sse4},
        {19, complexFftOrder1Scaled_sse4, complexFftOrder1Scaled_sse4},
        {20, complexFftOrder2ForwardScaled_sse4, complexFftOrder2InverseScaled_sse4},
        {21, complexFftOrder3ForwardScaled_sse4, complexFftOrder3InverseScaled_sse4},
        {22, complexFftOrder4ForwardScaled_sse4, complexFftOrder4InverseScaled_sse4},
        {23, complexFftOrder5ForwardScaled_sse4, complexFftOrder5InverseScaled_sse4},
    };

    // The layout is that of the SSE4 table; apart from the shared order 0 functions, only the
    // codelets differ.
    const Row sse3Rows[] = {
        {0, realFftOrder0, realFftOrder0},
        {1, realFftOrder1_sse3, realFftOrder1_sse3},
        {2, realFftOrder2Forward_sse3, realFftOrder2Inverse_sse3},
        {3, realFftOrder3Forward_sse3, realFftOrder3Inverse_sse3},
        {4, realFftOrder4Forward_sse3, realFftOrder4Inverse_sse3},
        {5, realFftOrder5Forward_sse3, realFftOrder5Inverse_sse3},
        {12, complexFftOrder0, complexFftOrder0},
        {13, complexFftOrder1_sse3, complexFftOrder1_sse3},
        {14, complexFftOrder2Forward_sse3, complexFftOrder2Inverse_sse3},
        {15, complexFftOrder3Forward_sse3, complexFftOrder3Inverse_sse3},
        {16, complexFftOrder4Forward_sse3, complexFftOrder4Inverse_sse3},
        {17, complexFftOrder5Forward_sse3, complexFftOrder5Inverse_sse3},
    };
    const ScaledRow sse3ScaledRows[] = {
        {6, realFftOrder0Scaled_sse3, realFftOrder0Scaled_sse3},
        {7, realFftOrder1Scaled_sse3, realFftOrder1Scaled_sse3},
        {8, realFftOrder2ForwardScaled_sse3, realFftOrder2InverseScaled_sse3},
        {9, realFftOrder3ForwardScaled_sse3, realFftOrder3InverseScaled_sse3},
        {10, realFftOrder4ForwardScaled_sse3, realFftOrder4InverseScaled_sse3},
        {11, realFftOrder5ForwardScaled_sse3, realFftOrder5InverseScaled_sse3},
        {18, complexFftOrder0Scaled_sse3, complexFftOrder0Scaled_sse3},
        {19, complexFftOrder1Scaled_sse3, complexFftOrder1Scaled_sse3},
        {20, complexFftOrder2ForwardScaled_sse3, complexFftOrder2InverseScaled_sse3},
        {21, complexFftOrder3ForwardScaled_sse3, complexFftOrder3InverseScaled_sse3},
        {22, complexFftOrder4ForwardScaled_sse3, complexFftOrder4InverseScaled_sse3},
        {23, complexFftOrder5ForwardScaled_sse3, complexFftOrder5InverseScaled_sse3},
    };

    // Two halves of 6 + 6 real and 7 + 7 complex entries, each one pointer wide, make 2 * 26; with
    // six complex orders it is 2 * 24. An entry thus has room for one function only, and its index
    // decides which member may be read.
    static_assert(sizeof(realFftHandlerTables_avx) == 2 * 26 * sizeof(void*));
    static_assert(sizeof(realFftHandlerTables_sse4) == 2 * 24 * sizeof(void*));
    static_assert(sizeof(realFftHandlerTables_sse3) == 2 * 24 * sizeof(void*));
    expectRows(realFftHandlerTables_avx, avxRows, avxScaledRows);
    expectRows(realFftHandlerTables_sse4, sse4Rows, sse4ScaledRows);
    expectRows(realFftHandlerTables_sse3, sse3Rows, sse3ScaledRows);
}
} // namespace
} // namespace smallFftCodeletsTest
