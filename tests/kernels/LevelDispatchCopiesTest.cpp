// The dispatch level's copies of SSE4 kernels, every GEN entry of the family
// lists, against the SSE4 kernel of the same row: the same body built twice,
// so the same bits, status and MXCSR on every path. The SSE4 kernels are
// tested against the portable code by their own suites; their bits are the
// copies' oracle.

#include "kernels/dispatch/Kernels.h"
#include "kernels/sse4/Kernels.h"

#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <xmmintrin.h>

namespace levelDispatchCopiesTest
{
namespace
{
template <typename T>
T fromBits(std::uint64_t bits)
{
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    const Bits narrow = static_cast<Bits>(bits);
    T value;
    std::memcpy(&value, &narrow, sizeof value);
    return value;
}

// The values an element type's kernels single out, and ordinary ones.
template <typename T>
struct Values;

template <>
struct Values<float>
{
    static std::vector<float> specials()
    {
        constexpr float inf = std::numeric_limits<float>::infinity();
        constexpr float tiny = std::numeric_limits<float>::denorm_min();
        // clang-format off
        return {
            0.0f, -0.0f, tiny, -tiny, 1e-40f, FLT_MIN, -FLT_MIN,
            1e-20f,        // its square is subnormal
            -3e-23f,       // its square underflows to zero
            0x1p-63f,      // its square is 2^-126, the smallest normal float
            1.0f, -1.0f, inf, -inf,
            std::numeric_limits<float>::quiet_NaN(),
            fromBits<float>(0xFFC00000u), // negative
            fromBits<float>(0x7FC12345u), // with a payload
            fromBits<float>(0x7FA00000u), // signalling
            1.8e19f,       // its square is finite
            1.8446744e19f, // its square overflows
            1e30f, 1e36f, 1e37f, -1e37f, FLT_MAX, -FLT_MAX, // the phase divides from 1e36 on
        };
        // clang-format on
    }

    static float ordinary(std::mt19937& rng)
    {
        std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
        std::uniform_int_distribution<int> exponent(-30, 30);
        const float value = std::ldexp(mantissa(rng), exponent(rng));
        return (rng() & 1) != 0 ? -value : value;
    }
};

template <>
struct Values<double>
{
    static std::vector<double> specials()
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        constexpr double tiny = std::numeric_limits<double>::denorm_min();
        // clang-format off
        return {
            0.0, -0.0, tiny, -tiny, 1e-310, DBL_MIN,
            1e-160,  // its square underflows
            1.0, -1.0, inf, -inf,
            std::numeric_limits<double>::quiet_NaN(),
            fromBits<double>(0xFFF8000000000000u), // negative
            fromBits<double>(0x7FF4000000000000u), // signalling
            1e154,   // its square is finite
            1.4e154, // its square overflows
            1e300, DBL_MAX, -DBL_MAX,
        };
        // clang-format on
    }

    static double ordinary(std::mt19937& rng)
    {
        std::uniform_real_distribution<double> mantissa(1.0, 2.0);
        std::uniform_int_distribution<int> exponent(-60, 60);
        const double value = std::ldexp(mantissa(rng), exponent(rng));
        return (rng() & 1) != 0 ? -value : value;
    }
};

template <typename T>
struct IntegerValues
{
    static std::vector<T> specials()
    {
        constexpr T low = std::numeric_limits<T>::min();
        constexpr T high = std::numeric_limits<T>::max();
        return {0, 0, 1, -1, high, static_cast<T>(-high), low};
    }

    // Small parts half the time, so that results of every size occur.
    static T ordinary(std::mt19937& rng)
    {
        if ((rng() & 1) != 0)
            return std::uniform_int_distribution<T>(-1000, 1000)(rng);
        return std::uniform_int_distribution<T>(std::numeric_limits<T>::min(), std::numeric_limits<T>::max())(rng);
    }
};

template <>
struct Values<std::int16_t> : IntegerValues<std::int16_t>
{
};

template <>
struct Values<std::int32_t> : IntegerValues<std::int32_t>
{
};

// How often a drawn element is special: never (every group takes the
// common path), now and then (groups of both paths), often, always.
constexpr double kSpecialShares[] = {0.0, 1.0 / 16, 3.0 / 8, 1.0};

template <typename T>
std::vector<T> draw(std::mt19937& rng, std::size_t count, double specialShare)
{
    const std::vector<T> specials = Values<T>::specials();
    std::bernoulli_distribution special(specialShare);
    std::uniform_int_distribution<std::size_t> pick(0, specials.size() - 1);
    std::vector<T> values(count);
    for (T& value : values)
        value = special(rng) ? specials[pick(rng)] : Values<T>::ordinary(rng);
    return values;
}

// What a copy's row says of its arguments: one source of interleaved pairs
// (2 n elements) or two split sources (n elements each), a destination of n
// elements, the count n, and a scale factor in the scaled kernels.
template <typename F>
struct Signature;

template <typename R, typename S, typename D, typename... Scale>
struct Signature<R(const S*, D*, int, Scale...)>
{
    using Result = R;
    using Source = S;
    using Destination = D;
    static constexpr int kSources = 1;
    static constexpr bool kScaled = sizeof...(Scale) == 1;

    static R call(R (*f)(const S*, D*, int, Scale...), const S* const* sources, D* dst, int n, int scale)
    {
        if constexpr (kScaled)
            return f(sources[0], dst, n, scale);
        else
            return f(sources[0], dst, n);
    }
};

template <typename R, typename S, typename D, typename... Scale>
struct Signature<R(const S*, const S*, D*, int, Scale...)>
{
    using Result = R;
    using Source = S;
    using Destination = D;
    static constexpr int kSources = 2;
    static constexpr bool kScaled = sizeof...(Scale) == 1;

    static R call(R (*f)(const S*, const S*, D*, int, Scale...), const S* const* sources, D* dst, int n, int scale)
    {
        if constexpr (kScaled)
            return f(sources[0], sources[1], dst, n, scale);
        else
            return f(sources[0], sources[1], dst, n);
    }
};

// The scale factors of the scaled kernels: each sign's loop, and the ends
// where the integer test's shifted terms vanish.
const std::vector<int> kScales = {-16, -2, 0, 1, 7, 16};

// The caller's MXCSR: the default; rounding down, where a Newton step and
// its negated form part (the 32-bit scaled magnitude sets its own rounding
// and puts it back); flush-to-zero with denormals-are-zero (subnormal sums
// and estimates).
constexpr unsigned kMxcsrStates[] = {0x1F80u, 0x3F80u, 0x9FC0u};

// Byte offsets from a 16-byte boundary: aligned, one element on, half way,
// one element short of the next boundary, and off the element grid.
std::vector<std::size_t> offsetsFor(std::size_t elementBytes)
{
    std::vector<std::size_t> offsets = {0, elementBytes, 8, 16 - elementBytes, 3};
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    return offsets;
}

// What a call leaves: the destination's bytes, MXCSR with its flags, and
// the status of an entry.
struct Outcome
{
    std::vector<unsigned char> destination;
    unsigned mxcsr = 0;
    int status = 0;

    bool operator==(const Outcome& other) const = default;
};

// A kernel's guarded arrays at one placement: the sources (the second at
// the first's offset when the destination is aligned, at another
// otherwise) and the destination.
template <typename F>
class Placement
{
public:
    using Sig = Signature<F>;
    using S = typename Sig::Source;
    using D = typename Sig::Destination;

    Placement(int n, std::size_t sourceOffset, std::size_t destinationOffset)
        : m_n(n), m_destination(static_cast<std::size_t>(n) * sizeof(D), destinationOffset)
    {
        const std::size_t sourceBytes = (Sig::kSources == 1 ? 2 : 1) * static_cast<std::size_t>(n) * sizeof(S);
        for (std::size_t k = 0; k < Sig::kSources; ++k)
            m_sources.emplace_back(sourceBytes, (sourceOffset + k * destinationOffset) % 16);
    }

    // f on the sources' values, from a destination of 0xA5 bytes and the
    // given MXCSR.
    Outcome run(F* f, const std::vector<std::vector<S>>& values, int scale, unsigned mxcsr)
    {
        const S* sources[2] = {};
        for (std::size_t k = 0; k < Sig::kSources; ++k)
        {
            m_sources[k].assign(values[k]);
            sources[k] = m_sources[k].template as<const S>();
        }
        m_destination.fill(0xA5);
        Outcome outcome;
        _mm_setcsr(mxcsr);
        if constexpr (std::is_void_v<typename Sig::Result>)
            Sig::call(f, sources, m_destination.template as<D>(), m_n, scale);
        else
            outcome.status = static_cast<int>(Sig::call(f, sources, m_destination.template as<D>(), m_n, scale));
        outcome.mxcsr = _mm_getcsr();
        _mm_setcsr(0x1F80u);
        outcome.destination = m_destination.template values<unsigned char>();
        return outcome;
    }

    bool guardsIntact() const
    {
        return m_destination.guardsIntact() &&
               std::all_of(m_sources.begin(), m_sources.end(),
                           [](const GuardedBuffer& b) { return static_cast<bool>(b.guardsIntact()); });
    }

private:
    int m_n;
    std::vector<GuardedBuffer> m_sources;
    GuardedBuffer m_destination;
};

// Runs the original and its copy on the same arrays from the same contents
// and MXCSR, at every count, share of special values, placement, scale
// factor and MXCSR state; stops at the first difference, naming it.
template <typename F>
void expectSameOutcomes(F* original, F* copy)
{
    using Sig = Signature<F>;
    using S = typename Sig::Source;
    // The kernels take counts of at least 1; the entries, which return a
    // status, refuse 0 alike.
    std::vector<int> counts;
    for (int n = std::is_void_v<typename Sig::Result> ? 1 : 0; n <= 70; ++n)
        counts.push_back(n);
    counts.push_back(4099);
    const std::vector<int> scales = Sig::kScaled ? kScales : std::vector<int>{0};

    std::mt19937 rng(1833u);
    for (int n : counts)
    {
        for (double share : kSpecialShares)
        {
            std::vector<std::vector<S>> values;
            for (int k = 0; k < Sig::kSources; ++k)
                values.push_back(draw<S>(rng, (Sig::kSources == 1 ? 2 : 1) * static_cast<std::size_t>(n), share));
            for (std::size_t sourceOffset : offsetsFor(sizeof(S)))
            {
                for (std::size_t destinationOffset : offsetsFor(sizeof(typename Sig::Destination)))
                {
                    Placement<F> arrays(n, sourceOffset, destinationOffset);
                    for (int scale : scales)
                    {
                        for (unsigned mxcsr : kMxcsrStates)
                        {
                            const Outcome want = arrays.run(original, values, scale, mxcsr);
                            const Outcome got = arrays.run(copy, values, scale, mxcsr);
                            if (got == want)
                                continue;
                            ADD_FAILURE() << "count " << n << ", special share " << share << ", source at "
                                          << sourceOffset << ", destination at " << destinationOffset << ", scale "
                                          << scale << ", MXCSR 0x" << std::hex << mxcsr << ": results "
                                          << (got.destination == want.destination ? "alike" : "apart")
                                          << ", MXCSR after 0x" << want.mxcsr << " and 0x" << got.mxcsr << std::dec
                                          << ", status " << want.status << " and " << got.status;
                            return;
                        }
                    }
                    if (!arrays.guardsIntact())
                    {
                        ADD_FAILURE() << "count " << n << ", source at " << sourceOffset << ", destination at "
                                      << destinationOffset << ": a guard byte changed";
                        return;
                    }
                }
            }
        }
    }
}

// A copy and its original, from one row of the family lists.
struct Copy
{
    std::string name; // the copy's
    std::function<void()> expectSameOutcomes;
};

void PrintTo(const Copy& copy, std::ostream* os)
{
    *os << copy.name;
}

template <typename F>
void addCopy(std::vector<Copy>& copies, F* original, F* copy, const char* name)
{
    copies.push_back({name, [original, copy] { expectSameOutcomes(original, copy); }});
}

// Every row's GEN copy with the row's SSE4 kernel, from the SSE4 set's
// descriptor.
std::vector<Copy> copies()
{
    const auto sse4 = std::find_if(kernelSets().begin(), kernelSets().end(),
                                   [](const KernelSetDescriptor& set) { return set.name == "sse4"; });
    std::vector<Copy> copies;
#define FAMILY(type, member)                                                                                           \
    {                                                                                                                  \
        [[maybe_unused]] const auto& family = sse4->member;
#define FAMILY_END }
#define TRAIT(...)
#define AVX(...)
#define SSE4(...)
#define SSE3(...)
#define GEN(kernel) kernel, #kernel
#define COPY_OF_ROW(original, ...) __VA_OPT__(addCopy(copies, original, __VA_ARGS__);)
#define KERNEL(member, type, ...) COPY_OF_ROW(family.member, __VA_ARGS__)
#include "kernels/lists/Families.inc"
#undef FAMILY
#undef FAMILY_END
#undef TRAIT
#undef AVX
#undef SSE4
#undef SSE3
#undef GEN
#undef COPY_OF_ROW
#undef KERNEL
    return copies;
}

class LevelDispatchCopies : public Sse4KernelParamTest<Copy>
{
};

TEST_P(LevelDispatchCopies, GiveTheirSse4KernelsBitsStatusAndMxcsr)
{
    GetParam().expectSameOutcomes();
}

INSTANTIATE_TEST_SUITE_P(, LevelDispatchCopies, ::testing::ValuesIn(copies()),
                         [](const ::testing::TestParamInfo<Copy>& info) { return info.param.name; });
} // namespace
} // namespace levelDispatchCopiesTest
