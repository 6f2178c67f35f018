// The routines the two SSE sets build from one source give the same bits,
// the same result and the same MXCSR in the _sse3 and _sse4 builds: random
// values with special ones mixed in, every count 1..70 and the block edges,
// at every byte offset 0..15, under several entry MXCSR values.

#include "kernels/sse3/Kernels.h"
#include "kernels/sse4/Kernels.h"

#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace sse3GivesSse4BitsTest
{
namespace
{
class Sse3GivesSse4Bits : public Sse4KernelTest
{
};

// One set's build of the shared routines.
struct SharedBuild
{
    void (*replaceBelowKernel)(const float*, float*, int, const float*, const float*);
    void (*replaceAboveKernel)(const float*, float*, int, const float*, const float*);
    void (*absKernel)(const float*, float*, int);
    void (*scaleInPlace)(float, float*, int);
    // The count here is in bytes, not in elements as in the other array routines; the adapter
    // below converts it.
    void (*zeroFill)(void*, std::int64_t);
    void (*takeMax)(const float*, float*, unsigned);
    void (*takeMin)(const float*, float*, unsigned);
    int (*divideLoop)(const float*, const float*, float*, int);
    int (*sqrtLoop)(const float*, float*, int);
    void (*magnitude)(const float*, float*, int);
    void (*phase)(const float*, float*, int);
    void (*phaseSplit)(const float*, const float*, float*, int);
    // The last argument is the hint. The table runs it with both 1 and 0, as two separate entries.
    double (*sumByHint)(const float*, int, int);
    void (*stdDevBlocked)(const float*, int, float*);
    void (*stdDevDoubleSums)(const float*, int, float*);
    void (*maxValue)(const float*, int, float*);
    void (*minValue)(const float*, int, float*);
    KernelStatus (*findMax)(const float*, int, float*, int*);
    KernelStatus (*findMin)(const float*, int, float*, int*);
    void (*sumSquares)(const float*, unsigned, float*);
    void (*complexInPlace)(const float*, float*, unsigned);
    void (*complexProduct)(const float*, const float*, float*, unsigned);
    void (*complexSumBlocked)(const float*, int, double*);
    void (*complexSumDouble)(const float*, int, double*);
    KernelStatus (*multiplySpectrum)(const float*, float*, int);
    KernelStatus (*multiplyConstant)(float, float*, int);
};

// clang-format off
const SharedBuild kSse3 = {replaceBelowKernel_sse3, replaceAboveKernel_sse3, applyAbsKernel_sse3,
                           scaleInPlaceKernel_sse3, setZeroKernel_sse3,      takeMaxKernel_sse3,
                           takeMin_sse3,            divideLoop_sse3,         applySqrtLoop_sse3,
                           computeMagnitudeKernel_sse3, computePhaseKernel_sse3, computePhaseSplitKernel_sse3,
                           sumByHint_sse3,          stdDevBlocked_sse3,      stdDevDoubleSums_sse3,
                           maxValueKernel_sse3,     minValueKernel_sse3,     findMax_sse3,
                           findMin_sse3,            computeNormKernel_sse3,  multiplySpectrumKernel_sse3,
                           multiplyComplexFloat_sse3, sumComplexFloatBlocked_sse3, sumComplexFloatDouble_sse3,
                           multiplySpectrum_sse3,   multiplyConstant_sse3};

// The initialisers are matched by position, so they must follow the field order of SharedBuild and
// of the table above. Neighbours such as takeMax and takeMin share a signature, so a swapped pair
// would still compile and show up only as a mismatch in the test.
const SharedBuild kSse4 = {replaceBelowKernel_sse4, replaceAboveKernel_sse4, absKernel_sse4,
                           scaleInPlaceKernel_sse4, zeroFillKernel_sse4,     takeMaxKernel_sse4,
                           takeMinKernel_sse4,       divideLoop_sse4,         applySqrtLoop_sse4,
                           computeMagnitudeKernel_sse4, computePhaseKernel_sse4, computePhaseSplitKernel_sse4,
                           sumByHint_sse4,          stdDevBlocked_sse4,      stdDevDoubleSums_sse4,
                           maxValueKernel_sse4,     minValueKernel_sse4,     findMax_sse4,
                           findMin_sse4,            normL2SquaredFloat_sse4, multiplyComplexKernel_sse4,
                           multiplyComplexOutKernel_sse4, sumComplexFloatBlocked_sse4, sumComplexFloatDouble_sse4,
                           multiplySpectrum_sse4,   multiplyConstant_sse4};
// clang-format on

// Three arrays of the same placement: a, b (sources) and d (written, and the
// source of the in-place routines), each n elements (2n for complex data).
struct Arrays
{
    // Sources are const, and runOnce gives both builds fresh copies of all three arrays, so what
    // one run writes cannot reach the next.
    const float* a;
    const float* b;
    float* d;
    int n;
};

// What one routine did: its result as a number (0 for none).
using Routine = std::uint64_t (*)(const SharedBuild& build, const Arrays& x);

// The float's 32 bits sit in the low half and the upper half stays zero. findMax and findMin rely
// on that when they shift the value up and put an index below it.
std::uint64_t bitsOf(float x)
{
    return floatBits(x);
}

std::uint64_t bitsOf(double x)
{
    std::uint64_t bits;
    // memcpy reads the representation without breaking the aliasing rules, which a pointer cast to
    // an integer type would do.
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

struct NamedRoutine
{
    const char* name;
    Routine run;
    // runOnce divides the float count by this to get n, so 140 floats with 2 per element give n =
    // 70. The complex adapters pass n on as it is, except multiplySpectrum, which takes a float
    // count and gets 2 * n.
    int floatsPerElement; // 2 for complex data
    bool longCounts;      // also the summation blocks' edges
};

// Passed by address, as the two replace routines take pointers. The random magnitudes run from
// 2^-24 to 2^24 with both signs, so values fall on both sides of 0.25.
const float kLevel = 0.25f;
const float kValue = -3.0f;

const NamedRoutine kRoutines[] = {
    {"replaceBelowKernel",
     [](const SharedBuild& s, const Arrays& x) -> std::uint64_t {
         s.replaceBelowKernel(x.a, x.d, x.n, &kLevel, &kValue);
         return 0;
     },
     1, false},
    {"replaceAboveKernel",
     [](const SharedBuild& s, const Arrays& x) -> std::uint64_t {
         s.replaceAboveKernel(x.a, x.d, x.n, &kLevel, &kValue);
         return 0;
     },
     1, false},
    {"absKernel",
     [](const SharedBuild& s, const Arrays& x) -> std::uint64_t {
         s.absKernel(x.a, x.d, x.n);
         return 0;
     },
     1, false},
    {"scaleInPlace",
     [](const SharedBuild& s, const Arrays& x) -> std::uint64_t {
         s.scaleInPlace(-1.5f, x.d, x.n);
         return 0;
     },
     1, false},
    {"multiplyConstant",
     [](const SharedBuild& s, const Arrays& x) -> std::uint64_t {
         // A NaN factor makes the returned status the interesting part, so it becomes the result
         // instead of the usual 0.
         return s.multiplyConstant(std::numeric_limits<float>::quiet_NaN(), x.d, x.n);
     },
     1, false},
    {"zeroFill",
     [](const SharedBuild& s, const Arrays& x) -> std::uint64_t {
         // One byte short of the whole array, so the length is never a multiple of four: n = 1
         // asks for 3 bytes and n = 5 for 19. The last byte of d keeps its random value if the
         // routine respects the length, and the comparison covers it. The product is formed in 64
         // bits.
         s.zeroFill(x.d, std::int64_t{x.n} * 4 - 1);
         return 0;
     },
     1, false},
    {"takeMax",
     [](const SharedBuild& s, const Arrays& x) -> std::uint64_t {
         s.takeMax(x.a, x.d, static_cast<unsigned>(x.n));
         return 0;
     },
     1, false},
    {"takeMin",
     [](const SharedBuild& s, const Arrays& x) -> std::uint64_t {
         s.takeMin(x.a, x.d, static_cast<unsigned>(x.n));
         return 0;
     },
     1, false},
    {"divideLoop",
     [](const SharedBuild& s, const Arrays& x) -> std::uint64_t { return s.divideLoop(x.a, x.b, x.d, x.n); }, 1,
     false},
    {"sqrtLoop", [](const SharedBuild& s, const Arrays& x) -> std::uint64_t { return s.sqrtLoop(x.a, x.d, x.n); },
     1, false},
    {"sqrtLoopInPlace",
     [](const SharedBuild& s, const Arrays& x) -> std::uint64_t { return s.sqrtLoop(x.d, x.d, x.n); }, 1, false},
    {"magnitude",
     [](const SharedBuild& s, const Arrays& x) -> std::uint64_t {
         // Complex input: a holds 2n floats for n elements. d is 2n floats long as well and is
         // compared over its whole length, so floats a routine leaves alone must match too.
         s.magnitude(x.a, x.d, x.n);
         return 0;
     },
     2, false},
    {"phase",
     [](const SharedBuild& s, const Arrays& x) -> std::uint64_t {
         s.phase(x.a, x.d, x.n);
         return 0;
     },
     2, false},
    {"phaseSplit",
     [](const SharedBuild& s, const Arrays& x) -> std::uint64_t {
         s.phaseSplit(x.a, x.b, x.d, x.n);
         return 0;
     },
     1, false},
    {"sumByHint1", [](const SharedBuild& s, const Arrays& x) { return bitsOf(s.sumByHint(x.a, x.n, 1)); }, 1, true},
    {"sumByHint0", [](const SharedBuild& s, const Arrays& x) { return bitsOf(s.sumByHint(x.a, x.n, 0)); }, 1, true},
    {"stdDevBlocked",
     [](const SharedBuild& s, const Arrays& x) {
         // Starting from a fixed value keeps the comparison defined even if a routine returns
         // without writing its result.
         float r = 0.0f;
         s.stdDevBlocked(x.a, x.n, &r);
         return bitsOf(r);
     },
     1, true},
    {"stdDevDoubleSums",
     [](const SharedBuild& s, const Arrays& x) {
         float r = 0.0f;
         s.stdDevDoubleSums(x.a, x.n, &r);
         return bitsOf(r);
     },
     1, true},
    {"maxValue",
     [](const SharedBuild& s, const Arrays& x) {
         float r = 0.0f;
         s.maxValue(x.a, x.n, &r);
         return bitsOf(r);
     },
     1, true},
    {"minValue",
     [](const SharedBuild& s, const Arrays& x) {
         float r = 0.0f;
         s.minValue(x.a, x.n, &r);
         return bitsOf(r);
     },
     1, true},
    {"findMax",
     [](const SharedBuild& s, const Arrays& x) {
         float r = 0.0f;
         int index = -1;
         s.findMax(x.a, x.n, &r, &index);
         // Value and index share one number: the value's bits go in the upper half and the index
         // in the lower. The cast to uint32_t matters, because an index of -1 extended straight to
         // 64 bits would set every upper bit and hide the value.
         return (bitsOf(r) << 32) | static_cast<std::uint32_t>(index);
     },
     1, true},
    {"findMin",
     [](const SharedBuild& s, const Arrays& x) {
         float r = 0.0f;
         int index = -1;
         s.findMin(x.a, x.n, &r, &index);
         return (bitsOf(r) << 32) | static_cast<std::uint32_t>(index);
     },
     1, true},
    {"sumSquares",
     [](const SharedBuild& s, const Arrays& x) {
         float r = 0.0f;
         s.sumSquares(x.a, static_cast<unsigned>(x.n), &r);
         return bitsOf(r);
     },
     1, false},
    {"complexInPlace",
     [](const SharedBuild& s, const Arrays& x) -> std::uint64_t {
         s.complexInPlace(x.a, x.d, static_cast<unsigned>(x.n));
         return 0;
     },
     2, false},
    {"complexProduct",
     [](const SharedBuild& s, const Arrays& x) -> std::uint64_t {
         s.complexProduct(x.a, x.b, x.d, static_cast<unsigned>(x.n));
         return 0;
     },
     2, false},
    {"multiplySpectrum",
     [](const SharedBuild& s, const Arrays& x) -> std::uint64_t { return s.multiplySpectrum(x.a, x.d, 2 * x.n); },
     2, false},
    {"complexSums",
     [](const SharedBuild& s, const Arrays& x) {
         double blocked[2] = {};
         double inDouble[2] = {};
         s.complexSumBlocked(x.a, x.n, blocked);
         s.complexSumDouble(x.a, x.n, inDouble);
         // Folds four doubles into one number. The multipliers are odd, so each product is
         // reversible modulo 2^64 and a change in one sum alone always changes the result. They
         // also differ from each other; with a plain XOR, equal blocked and double sums would
         // cancel to zero and hide what they were.
         return bitsOf(blocked[0]) ^ (bitsOf(blocked[1]) * 3) ^ (bitsOf(inDouble[0]) * 5) ^ (bitsOf(inDouble[1]) * 7);
     },
     2, false},
};

// One value in eight special: zeros, infinities, NaN, subnormals and the
// edges of the magnitude's, the phase's and the division's paths.
std::vector<float> mixedValues(std::size_t count, std::mt19937& rng)
{
    // Squaring shows why some of these are edges: 2.0e19f squared is 4e38, above the largest float
    // of about 3.4e38, while 0x1p-63f squared is 2^-126, the smallest normal float. 1.0e-40f is
    // itself subnormal.
    const float specials[] = {0.0f,    -0.0f,    std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              2.0e36f, 1.0e-40f, 0x1p-63f,
                              2.0e19f};
    // 72 equally likely picks, of which 0 to 8 select the nine specials: 9 / 72 is one in eight.
    // Adding a special means changing this range and the 9 below together.
    std::uniform_int_distribution<int> pick(0, 71);
    std::uniform_real_distribution<float> exponent(-24.0f, 24.0f);
    std::vector<float> values(count);
    for (float& x : values)
    {
        const int p = pick(rng);
        // Picks from 9 up give a random power of two with a fractional exponent, so small and
        // large magnitudes are equally common. The pick's parity sets the sign: 10 gives a
        // positive value, 11 a negative one.
        x = p < 9 ? specials[p] : std::exp2(exponent(rng)) * (p % 2 == 0 ? 1.0f : -1.0f);
    }
    return values;
}

// count floats placed `offset` bytes past a 16-byte boundary.
class Placed
{
public:
    // The 32 spare bytes cover the worst case, up to 15 to reach a boundary and up to 15 of
    // offset.
    Placed(const std::vector<float>& values, std::size_t offset)
        : m_raw(values.size() * sizeof(float) + 32)
    {
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(m_raw.data());
        // Steps to the next 16-byte boundary, then adds the offset. A start 9 past a boundary
        // moves by 7; the outer % 16 turns a step of 16 into 0 when the start is already aligned.
        m_data = m_raw.data() + ((16 - start % 16) % 16) + offset;
        std::memcpy(m_data, values.data(), values.size() * sizeof(float));
    }

    float* data() { return reinterpret_cast<float*>(m_data); }

    // Copies the bytes out as integers, so that reading back works at offsets that are not
    // multiples of four and keeps NaN payloads and the sign of zero.
    std::vector<std::uint32_t> bits(std::size_t count) const
    {
        std::vector<std::uint32_t> out(count);
        std::memcpy(out.data(), m_data, count * sizeof(float));
        return out;
    }

private:
    std::vector<unsigned char> m_raw;
    // Points into m_raw, so m_raw must not be resized after construction.
    unsigned char* m_data = nullptr;
};

struct Outcome
{
    std::vector<std::uint32_t> written;
    std::uint64_t result;
    unsigned mxcsr;
};

// The caller supplies the MXCSR reader and writer as plain function pointers. Both builds must be
// run with the same vectors, offset and entry value for their Outcomes to be comparable.
Outcome runOnce(const SharedBuild& build, const NamedRoutine& routine, const std::vector<float>& a,
                const std::vector<float>& b, const std::vector<float>& d, std::size_t offset, unsigned entryMxcsr,
                unsigned (*readMxcsr)(), void (*writeMxcsr)(unsigned))
{
    Placed pa(a, offset);
    Placed pb(b, (offset + 4) % 16);
    // 5 is odd, so d also visits all 16 offsets as offset runs from 0 to 15, but in step with
    // neither source. Offset 3 puts a at 3, b at 7 and d at 15.
    Placed pd(d, (offset * 5) % 16);
    const int n = static_cast<int>(d.size()) / routine.floatsPerElement;
    // Set after the copies are made and read back straight after the call, so the flags seen are
    // those of the routine and its small adapter.
    writeMxcsr(entryMxcsr);
    const std::uint64_t result = routine.run(build, {pa.data(), pb.data(), pd.data(), n});
    const unsigned after = readMxcsr();
    // Back to the default before anything else runs. Otherwise a mode such as flush to zero would
    // leak into the generation of the next inputs and into the other build's preparation.
    writeMxcsr(0x1F80);
    return {pd.bits(d.size()), result, after};
}
} // namespace

TEST_F(Sse3GivesSse4Bits, EverySharedRoutineAtEveryCountOffsetAndEntryMode)
{
    std::vector<int> counts;
    for (int n = 1; n <= 70; ++n)
        counts.push_back(n);
    // Powers of two with their neighbours on both sides, and 4103, which is 4096 + 7 and so leaves
    // a remainder after groups of 8 or 16.
    for (int n : {127, 128, 129, 1023, 1024, 1025, 2047, 2048, 2049, 4103})
        counts.push_back(n);
    const int longCounts[] = {32767, 32768, 32769, 40000};
    // Default; every flag already raised; round toward zero; flush to zero
    // with denormals as zero.
    const unsigned entryModes[] = {0x1F80, 0x1FBF, 0x7F80, 0x9FC0};
    // A fixed seed makes failures repeatable. One generator serves the whole table, so adding or
    // moving an entry or a count changes the data of those after it.
    std::mt19937 rng(60);
    for (const NamedRoutine& routine : kRoutines)
    {
        // A copy for each routine, so the long counts added here do not carry over to routines
        // that do not ask for them.
        std::vector<int> these = counts;
        if (routine.longCounts)
            these.insert(these.end(), std::begin(longCounts), std::end(longCounts));
        for (int n : these)
        {
            const std::size_t floats = static_cast<std::size_t>(n) * static_cast<std::size_t>(routine.floatsPerElement);
            // Drawn once per count and reused for every offset and mode, so within a count only
            // placement and MXCSR vary.
            const std::vector<float> a = mixedValues(floats, rng);
            const std::vector<float> b = mixedValues(floats, rng);
            const std::vector<float> d = mixedValues(floats, rng);
            for (std::size_t offset = 0; offset < 16; ++offset)
            {
                // The long counts at a few offsets: their blocks are what
                // they add.
                if (n > 4103 && offset % 5 != 0)
                    continue;
                for (unsigned mode : entryModes)
                {
                    const Outcome sse3 = runOnce(kSse3, routine, a, b, d, offset, mode, mxcsr, setMxcsr);
                    const Outcome sse4 = runOnce(kSse4, routine, a, b, d, offset, mode, mxcsr, setMxcsr);
                    // Stops at the first mismatch, since one routine alone goes through 80 counts,
                    // 16 offsets and 4 modes, or 5120 comparisons, before any long counts. The
                    // printed results help only for routines that return something; a difference
                    // in the written array shows as equal results and equal MXCSR values.
                    ASSERT_TRUE(sse3.written == sse4.written && sse3.result == sse4.result &&
                                sse3.mxcsr == sse4.mxcsr)
                        << routine.name << ", " << n << " elements at offset " << offset << ", entry MXCSR 0x"
                        << std::hex << mode << ": MXCSR 0x" << sse3.mxcsr << " and 0x" << sse4.mxcsr
                        << std::dec << ", results " << sse3.result << " and " << sse4.result;
                }
            }
        }
    }
}

// The square root with an exception unmasked at entry: both builds mask
// everything for the call and give the caller back its masks.
TEST_F(Sse3GivesSse4Bits, SquareRootUnderUnmaskedExceptions)
{
    // Needs an entry with exactly this name in kRoutines. strcmp compares whole strings, so
    // sqrtLoopInPlace does not match.
    const NamedRoutine& sqrtLoop = *std::find_if(std::begin(kRoutines), std::end(kRoutines), [](const NamedRoutine& r) {
        return std::strcmp(r.name, "sqrtLoop") == 0;
    });
    std::mt19937 rng(61);
    for (int n : {1, 5, 16, 17, 40, 70})
    {
        const std::vector<float> a = mixedValues(static_cast<std::size_t>(n), rng);
        // A 16-byte boundary, a float boundary that is not one of those, and an address between
        // two floats.
        for (std::size_t offset : {0u, 4u, 2u})
        {
            // 0x1D80 is the default without bit 0x200, the mask for divide by zero. Outcome keeps
            // the whole register, so mask bits are compared along with the flags. The vector a
            // also fills b, which this adapter ignores, and the initial d.
            const Outcome sse3 = runOnce(kSse3, sqrtLoop, a, a, a, offset, 0x1D80, mxcsr, setMxcsr);
            const Outcome sse4 = runOnce(kSse4, sqrtLoop, a, a, a, offset, 0x1D80, mxcsr, setMxcsr);
            // EXPECT rather than ASSERT, so the remaining counts and offsets are still tried after
            // a mismatch.
            EXPECT_TRUE(sse3.written == sse4.written && sse3.result == sse4.result && sse3.mxcsr == sse4.mxcsr)
                << n << " elements at offset " << offset;
        }
    }
}

} // namespace sse3GivesSse4BitsTest
