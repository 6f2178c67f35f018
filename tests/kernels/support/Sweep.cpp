/*
 * Checks a kernel against an oracle at many lengths, alignments and guard sides. For each length,
 * sweepAgainstOracle draws the starting values and asks the oracle once for the expected ones,
 * then forEachSweepPoint drives the kernel over fresh guarded copies. Values are compared through
 * matches, and the guards are checked after them. The first failure ends the whole sweep.
 */
#include "tests/kernels/support/Sweep.h"

#include "tests/kernels/support/FloatBits.h"

#include <cmath>
#include <sstream>

namespace
{
// A quiet NaN with a payload that no arithmetic produces: an output element
// that the kernel did not write keeps it.
constexpr std::uint32_t kUnwrittenBits = 0x7FC0DEADu;

std::vector<int> makeSweepLengths()
{
    std::vector<int> lengths;
    for (int n = 0; n <= 70; ++n)
        lengths.push_back(n);
    for (int n : {1021, 4099, 65543})
        lengths.push_back(n);
    return lengths;
}

bool matches(float expected, float actual, const SweepOptions& options)
{
    // Equal bits pass before the NaN test, so a NaN with the expected payload matches even without
    // anyNanMatches.
    if (floatBits(expected) == floatBits(actual))
        return true;
    // NaNs must be settled here, because ulpDistance puts any two of them 0 apart.
    if (std::isnan(expected) || std::isnan(actual))
        return options.anyNanMatches && std::isnan(expected) && std::isnan(actual);
    return ulpDistance(expected, actual) <= options.maxUlps;
}

const char* roleName(ArrayRole role)
{
    switch (role)
    {
    case ArrayRole::input: return "input";
    case ArrayRole::inOut: return "in-out";
    case ArrayRole::output: return "output";
    }
    return "";
}
} // namespace

const std::vector<int>& sweepLengths()
{
    static const std::vector<int> lengths = makeSweepLengths();
    return lengths;
}

std::size_t sweepArrayOffset(const SweepPoint& point, int array)
{
    // At offset 3 the arrays sit at 3, 6, 9 and so on; at offset 20 the second one wraps from 40
    // to 8.
    return point.offset * static_cast<std::size_t>(array + 1) % kSweepOffsets;
}

std::string describe(const SweepPoint& point)
{
    std::ostringstream text;
    text << "length " << point.length << ", offset " << point.offset << ", page "
         << (point.side == GuardSide::after ? "after" : "before");
    return text.str();
}

void forEachSweepPoint(const std::vector<int>& lengths, const std::function<void(const SweepPoint&)>& body)
{
    for (int length : lengths)
    {
        for (GuardSide side : {GuardSide::after, GuardSide::before})
        {
            // Each length therefore costs 64 calls of body: 32 offsets on each of two sides.
            for (std::size_t offset = 0; offset < kSweepOffsets; ++offset)
                body({length, offset, side});
        }
    }
}

void sweepAgainstOracle(const std::vector<SweepArray>& arrays,
                        const std::function<void(float* const* arrays, int length)>& kernel,
                        const std::function<void(SweepValues& values, int length)>& oracle, const SweepOptions& options)
{
    // The fixed seed makes runs repeatable. The generator carries on from one length to the next,
    // so changing the list of lengths changes the values drawn for the later ones.
    std::mt19937 rng(20261213u);
    std::uniform_real_distribution<float> uniform(-4.0f, 4.0f);
    const int count = static_cast<int>(arrays.size());

    for (int length : options.lengths)
    {
        SweepValues start(arrays.size());
        for (int a = 0; a < count; ++a)
        {
            std::vector<float>& values = start[static_cast<std::size_t>(a)];
            values.resize(static_cast<std::size_t>(length) * static_cast<std::size_t>(arrays[a].floatsPerElement));
            for (std::size_t i = 0; i < values.size(); ++i)
            {
                // Output arrays draw nothing from the generator, so they do not shift the inputs
                // of the arrays after them.
                if (arrays[a].role == ArrayRole::output)
                    values[i] = floatFromBits(kUnwrittenBits);
                else
                    values[i] = options.input ? options.input(rng, a, i) : uniform(rng);
            }
        }
        // Starting from a full copy means that whatever the oracle leaves alone is expected back
        // unchanged: inputs keep their values, and unwritten output elements keep the pattern.
        SweepValues expected = start;
        oracle(expected, length);

        bool failed = false;
        forEachSweepPoint({length}, [&](const SweepPoint& point) {
            // forEachSweepPoint cannot be stopped from inside, so the points left after a failure
            // return at once.
            if (failed)
                return;
            std::vector<GuardedBuffer> buffers;
            std::vector<float*> pointers;
            for (int a = 0; a < count; ++a)
            {
                const std::vector<float>& values = start[static_cast<std::size_t>(a)];
                // Growing the vector moves the buffers, but a move hands over the mapping without
                // relocating the block, so pointers collected earlier stay valid.
                buffers.emplace_back(values.size() * sizeof(float), sweepArrayOffset(point, a), point.side);
                buffers.back().assign(values);
                pointers.push_back(buffers.back().as<float>());
            }

            kernel(pointers.data(), length);

            for (int a = 0; a < count && !failed; ++a)
            {
                // Copied out bytewise, since the block may lie off the float grid.
                const std::vector<float> actual = buffers[static_cast<std::size_t>(a)].values<float>();
                const std::vector<float>& wanted = expected[static_cast<std::size_t>(a)];
                for (std::size_t i = 0; i < wanted.size(); ++i)
                {
                    if (!matches(wanted[i], actual[i], options))
                    {
                        ADD_FAILURE() << describe(point) << ": " << roleName(arrays[a].role) << " array " << a
                                      << ", element " << i << ": expected " << wanted[i] << " (0x" << std::hex
                                      << floatBits(wanted[i]) << "), got " << std::dec << actual[i] << " (0x"
                                      << std::hex << floatBits(actual[i]) << ")";
                        failed = true;
                        break;
                    }
                }
                // Checked at length 0 too, where there are no elements to compare. A damaged guard
                // is reported only if no value has already failed, which keeps it to one message
                // per sweep.
                if (const ::testing::AssertionResult guards = buffers[static_cast<std::size_t>(a)].guardsIntact();
                    !guards && !failed)
                {
                    ADD_FAILURE() << describe(point) << ": array " << a << ": " << guards.message();
                    failed = true;
                }
            }
        });
        if (failed)
            return;
    }
}
