/*
 * Checks the sizes and tables derived from a sample rate, and the arguments with which a tracker
 * cannot be created. makeOnsetParameters fills a struct that is compared with a table of rates,
 * the two fill functions are compared with their sine formulas, and COnsetTracking::createInstance
 * must answer each bad argument with its status and a null pointer.
 */
#include "beats/base/StatusCodes.h"
#include "beats/onsets/COnsetTracking.h"
#include "beats/onsets/OnsetParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace onsetParametersTest
{
TEST(OnsetParameters, PerSampleRate)
{
    const struct
    {
        // The rows show the links between the columns: H is F / 8, S50 is a twentieth of the rate
        // (50 ms) rounded down, and W is S50 / H rounded down, as in 2205 / 256 = 8. Going from
        // 48000 to 48001 Hz doubles F and so halves the time resolution, which takes W from 9 to
        // 4.
        int rate, F, H, S50, W, N, h, K, M, L, Us;
    } cases[] = {
        {11025, 512, 64, 551, 8, 67, 33, 16, 20, 41, 66150},
        {22050, 1024, 128, 1102, 8, 67, 33, 16, 20, 41, 132300},
        {44100, 2048, 256, 2205, 8, 67, 33, 16, 20, 41, 264600},
        {48000, 2048, 256, 2400, 9, 73, 36, 18, 22, 45, 288000},
        {48001, 4096, 512, 2400, 4, 37, 18, 9, 11, 22, 288006},
        {96000, 4096, 512, 4800, 9, 73, 36, 18, 22, 45, 576000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        OnsetParameters p{};
        // An interval of 0 selects the default of six seconds, 264600 samples at 44100 Hz.
        ASSERT_TRUE(makeOnsetParameters(p, c.rate, 0));
        EXPECT_EQ(p.fftSize, c.F);
        EXPECT_EQ(p.hopSize, c.H);
        // Integer division: 44100 / 2048 gives 21 Hz.
        EXPECT_EQ(p.binWidthInHz, c.rate / c.F);
        EXPECT_EQ(p.mergeDistance, c.S50);
        EXPECT_EQ(p.searchFrames, c.W);
        EXPECT_EQ(p.ringLength, c.N);
        EXPECT_EQ(p.ringCentre, c.h);
        EXPECT_EQ(p.smoothingLength, c.K);
        EXPECT_EQ(p.maskingLength, c.M);
        EXPECT_EQ(p.historyLength, c.L);
        EXPECT_EQ(p.bandUpdateInterval, c.Us);
    }
}

TEST(OnsetParameters, BandUpdateInterval)
{
    OnsetParameters p{};
    ASSERT_TRUE(makeOnsetParameters(p, 44100, 1000));
    EXPECT_EQ(p.bandUpdateInterval, 44100);
    // The sample count must fit an int.
    EXPECT_TRUE(makeOnsetParameters(p, 44100, 48000000));
    // The interval is in milliseconds. 48000000 ms make 2116800000 samples, just below the int
    // limit of 2147483647; 49000000 ms make 2160900000, above it.
    EXPECT_FALSE(makeOnsetParameters(p, 44100, 49000000));
    EXPECT_FALSE(makeOnsetParameters(p, 44100, -1));
}

TEST(OnsetParameters, SmoothingKernelAndMaskingTable)
{
    std::vector<float> kernel(16);
    fillSmoothingKernel(kernel.data(), 16);
    for (int i = 0; i < 16; ++i)
    {
        // Dividing by length + 1 puts the zeros of the sine just outside the table, so no entry is
        // zero and entry i mirrors entry 15 - i.
        const double s = std::sin((i + 1) * std::numbers::pi / 17.0);
        EXPECT_NEAR(kernel[i], s * s, 1e-6) << i;
        EXPECT_NEAR(kernel[i], kernel[15 - i], 1e-6) << i;
    }

    std::vector<float> masking(20);
    fillMaskingTable(masking.data(), 20);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(masking[i], 1.0f) << i;
    for (int i = 10; i < 20; ++i)
    {
        const double s = std::sin((i + 1) * std::numbers::pi / 21.0);
        EXPECT_NEAR(masking[i], s * s, 1e-6) << i;
        // Holds at i = 10 too, where the falling half, at about 0.994, meets the flat half of
        // ones.
        EXPECT_LT(masking[i], masking[i - 1]) << i;
    }
    EXPECT_NEAR(masking[19], 0.0222, 1e-4);
}

TEST(COnsetTracking, CreationRefusesWhatItCannotUse)
{
    // A tracker with n bands takes n - 1 edges. With 11 bands this array is too short, so the
    // count has to be refused before the edges are read.
    const int ascending[] = {200, 2000, 8000};
    const int descending[] = {2000, 200};
    const int equalBins[] = {200, 205}; // both bin 9 at 44.1 kHz
    const int belowFirstBin[] = {20};   // bin 0
    const int atTop[] = {22050};        // bin 1050, above F / 2
    const int negative[] = {-100};
    const struct
    {
        const char* name;
        int rate, channels, bands;
        const int* edges;
        int interval;
        int status;
    } cases[] = {
        {"rate 11024", 11024, 1, 1, nullptr, 0, kBeatSampleRateTooLow},
        {"rate 0", 0, 1, 1, nullptr, 0, kBeatSampleRateTooLow},
        {"no channel", 44100, 0, 1, nullptr, 0, kBeatInvalidChannelCount},
        {"negative channels", 44100, -2, 1, nullptr, 0, kBeatInvalidChannelCount},
        {"11 bands", 44100, 1, 11, ascending, 0, kBeatInvalidArgument},
        {"negative bands", 44100, 1, -1, nullptr, 0, kBeatInvalidArgument},
        {"null edges", 44100, 1, 2, nullptr, 0, kBeatInvalidArgument},
        {"descending edges", 44100, 1, 3, descending, 0, kBeatInvalidArgument},
        {"an empty band", 44100, 1, 3, equalBins, 0, kBeatInvalidArgument},
        {"an edge in bin 0", 44100, 1, 2, belowFirstBin, 0, kBeatInvalidArgument},
        {"an edge at the top", 44100, 1, 2, atTop, 0, kBeatInvalidArgument},
        {"a negative edge", 44100, 1, 2, negative, 0, kBeatInvalidArgument},
        {"a negative interval", 44100, 1, 1, nullptr, -1, kBeatInvalidArgument},
        {"an interval too long", 44100, 1, 1, nullptr, 49000000, kBeatInvalidArgument},
    };
    for (const auto& c : cases)
    {
        // A made-up non-null address, never dereferenced, shows that a refused creation itself
        // clears the pointer.
        COnsetTracking* tracker = reinterpret_cast<COnsetTracking*>(std::uintptr_t{8});
        EXPECT_EQ(COnsetTracking::createInstance(tracker, c.rate, c.channels, 0, c.bands, c.edges, c.interval),
                  c.status)
            << c.name;
        EXPECT_EQ(tracker, nullptr) << c.name;
    }
}

} // namespace onsetParametersTest
