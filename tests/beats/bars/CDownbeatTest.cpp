/*
 * Runs CDownbeat over rendered band audio and over hand-made onset lists. The analysis tests go
 * through analyseWindow, which sets the onsets, then the window, feeds the audio to the window's
 * end, analyses and reads the result. Those results are held against the rendered truth, against a
 * second run through expectSame, or against plain ranges. The remaining tests call the object
 * directly to pin down its status codes: which arguments it refuses, and what it answers when a
 * step is missing or comes too early.
 */
#include "beats/bars/CDownbeat.h"
#include "beats/base/StatusCodes.h"
#include "support/rhythm/Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace cDownbeatTest
{
namespace
{
using namespace rhythm;

constexpr int kRate = 44100;
// The window is as long as the 30.0 seconds the fixture asks for. Raise both together, because
// analyseWindow reads this many samples from the audio pointer.
constexpr int kWindow = 30 * kRate;
// Eighths at 120 BPM, 11025 samples, halved down to at most R / 32.
constexpr double kTatum = 1378.125;

std::unique_ptr<CDownbeat> makeDownbeat()
{
    CDownbeat* p = nullptr;
    EXPECT_EQ(CDownbeat::createInstance(p, kRate, 1), kBeatSuccess);
    return std::unique_ptr<CDownbeat>(p);
}

// 30 s of drums with pads and bass at 120 BPM; the first bar starts at 0.
const Fixture& bandFixture(int beatsPerBar)
{
    // Each metre is rendered once and shared by the tests. References into a std::map survive
    // later insertions, so a returned fixture stays valid when the other metre is added.
    static std::map<int, Fixture> cache;
    auto it = cache.find(beatsPerBar);
    if (it == cache.end())
    {
        const RhythmCase c{.seconds = 30.0, .beatsPerBar = beatsPerBar, .pattern = Pattern::drumsPadsBass, .seed = 7};
        it = cache.emplace(beatsPerBar, makeFixture(c)).first;
    }
    return it->second;
}

// Moves the marks but not the audio; shift is the distance in samples.
std::vector<BeatMark> marksOf(const Truth& truth, int shift = 0)
{
    std::vector<BeatMark> marks;
    for (const Onset& onset : truth.onsets)
        marks.push_back({static_cast<int>(onset.sample) + shift, 1.0f, 0.0f, 0.0f});
    return marks;
}

// Sets the onsets and the window, feeds the window's audio in pieces of the
// given sizes (cycled) and analyses.
DownbeatResult analyseWindow(CDownbeat& downbeat, const float* audio, const std::vector<BeatMark>& marks, int start,
                             int length, const std::vector<int>& pieces)
{
    // The checks here are EXPECT, not ASSERT, because GoogleTest allows ASSERT only in functions
    // that return void.
    EXPECT_EQ(downbeat.setOnsets(marks.data(), static_cast<int>(marks.size())), kBeatSuccess);
    EXPECT_EQ(downbeat.setRange(start, length), kBeatSuccess);
    int done = 0;
    // The last piece is cut to what remains: 1323000 samples in pieces of 1024 make 1291 full
    // pieces and one of 1016. The piece sizes must be positive, or done stops growing and the loop
    // does not end.
    for (std::size_t k = 0; done < length; ++k)
    {
        const int n = std::min(pieces[k % pieces.size()], length - done);
        // The audio pointer stands for the window's first sample, not for sample 0 of the
        // recording, so start is not added here.
        float* p = const_cast<float*>(audio) + done;
        EXPECT_EQ(downbeat.process(&p, n), kBeatSuccess);
        done += n;
    }
    EXPECT_EQ(downbeat.analyse(), kBeatSuccess);
    DownbeatResult r{};
    EXPECT_EQ(downbeat.getResult(&r), kBeatSuccess);
    return r;
}

// Confidences are compared exactly, without a tolerance. The shift is how far b's downbeat should
// lie after a's.
void expectSame(const DownbeatResult& a, const DownbeatResult& b, int shift = 0)
{
    EXPECT_EQ(a.iBarLength, b.iBarLength);
    EXPECT_EQ(a.fBarConfidence, b.fBarConfidence);
    EXPECT_EQ(a.iDownbeatPosition + shift, b.iDownbeatPosition);
    EXPECT_EQ(a.fDownbeatConfidence, b.fDownbeatConfidence);
    EXPECT_EQ(a.iBeatsPerBar, b.iBeatsPerBar);
}

// Brings tempi an octave apart together: 240 is halved to 120, and 30 is doubled twice to 120. The
// input must be positive and finite, since zero would be doubled forever.
double foldTempo(double bpm)
{
    while (bpm > 165.0)
        bpm /= 2.0;
    while (bpm < 65.0)
        bpm *= 2.0;
    return bpm;
}

TEST(Downbeat, FindsBarLengthTempoAndDownbeatOfABand)
{
    for (int beatsPerBar : {4, 3})
    {
        SCOPED_TRACE(beatsPerBar);
        const Fixture& f = bandFixture(beatsPerBar);
        auto downbeat = makeDownbeat();
        const DownbeatResult r = analyseWindow(*downbeat, f.audio[0].data(), marksOf(f.truth), 0, kWindow, {1024});

        // Two beats a second make a bar of 88200 samples in four and 66150 in three. An answer of
        // two bars counts as right too.
        const double bar = beatsPerBar * 0.5 * kRate;
        const bool oneBar = std::fabs(r.iBarLength - bar) <= kTatum;
        const bool twoBars = std::fabs(r.iBarLength - 2.0 * bar) <= kTatum;
        EXPECT_TRUE(oneBar || twoBars) << r.iBarLength;
        // These two stop the test at once, so that a beat count of zero cannot reach foldTempo and
        // hang it.
        ASSERT_GE(r.iBeatsPerBar, 1);
        ASSERT_LE(r.iBeatsPerBar, 8);
        // Four beats in 88200 samples give 120 BPM directly; four beats in a bar found twice as
        // long give 60, which folds to 120. The tolerance is one percent.
        EXPECT_NEAR(foldTempo(r.iBeatsPerBar * 60.0 * kRate / r.iBarLength), 120.0, 1.2) << r.iBeatsPerBar;

        const double seconds = r.iDownbeatPosition / static_cast<double>(kRate);
        // Bar starts are in seconds, so the downbeat is converted first and the distance is turned
        // back into samples below.
        const double nearest =
            *std::min_element(f.truth.barStarts.begin(), f.truth.barStarts.end(),
                              [&](double a, double b) { return std::fabs(a - seconds) < std::fabs(b - seconds); });
        EXPECT_LE(std::fabs(nearest - seconds) * kRate, kTatum) << r.iDownbeatPosition;
        EXPECT_GT(r.fBarConfidence, 0.0f);
        EXPECT_GE(r.fDownbeatConfidence, 0.0f);
        EXPECT_LE(r.fDownbeatConfidence, 1.0f);
    }
}

TEST(Downbeat, MovingEverythingByWholeSecondsMovesOnlyThePositions)
{
    const Fixture& f = bandFixture(4);
    auto downbeat = makeDownbeat();
    const DownbeatResult reference = analyseWindow(*downbeat, f.audio[0].data(), marksOf(f.truth), 0, kWindow, {1024});
    for (int k : {1, 3})
    {
        const int shift = k * kRate;
        // The same audio is passed for each shift, because only the onset positions and the window
        // start move. Reusing one instance also lets anything left over from the previous window
        // show up as a difference.
        const DownbeatResult moved =
            analyseWindow(*downbeat, f.audio[0].data(), marksOf(f.truth, shift), shift, kWindow, {1024});
        expectSame(reference, moved, shift);
    }
}

TEST(Downbeat, PieceSizesDoNotChangeTheResult)
{
    const Fixture& f = bandFixture(3);
    auto downbeat = makeDownbeat();
    const DownbeatResult reference = analyseWindow(*downbeat, f.audio[0].data(), marksOf(f.truth), 0, kWindow, {1024});
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> size(1, 1024);
    // The 997 sizes average about 512 samples, so the list is gone through between two and three
    // times before the window is full.
    std::vector<int> pieces(997);
    for (int& n : pieces)
        n = size(rng);
    pieces[0] = 1;
    pieces[1] = 1;
    expectSame(reference, analyseWindow(*downbeat, f.audio[0].data(), marksOf(f.truth), 0, kWindow, pieces));
}

// Two marks on one sample leave an empty segment between them; the window is
// still fed to its end and analysed.
TEST(Downbeat, RepeatedOnsetsAreSteppedOver)
{
    const Fixture& f = bandFixture(4);
    std::vector<BeatMark> marks;
    for (const BeatMark& m : marksOf(f.truth))
    {
        marks.push_back(m);
        // At 120 BPM four beats span 88200 samples, so an onset exactly on a bar start is entered
        // three times.
        if (m.position % 88200 == 0)
        {
            marks.push_back(m);
            marks.push_back(m);
        }
    }
    auto downbeat = makeDownbeat();
    const DownbeatResult r = analyseWindow(*downbeat, f.audio[0].data(), marks, 0, kWindow, {1024});
    EXPECT_GT(r.iBarLength, 0);
    EXPECT_GE(r.iDownbeatPosition, 0);
    EXPECT_LT(r.iDownbeatPosition, kWindow);
}

TEST(Downbeat, CreationRefusesLowRatesAndNoChannels)
{
    // A marker address that is never dereferenced. It proves that a refused creation leaves the
    // caller's pointer as it was, which a null start value could not tell from being cleared.
    CDownbeat* const untouched = reinterpret_cast<CDownbeat*>(0x10);
    CDownbeat* p = untouched;
    EXPECT_EQ(CDownbeat::createInstance(p, 11024, 1), kBeatSampleRateTooLow);
    EXPECT_EQ(p, untouched);
    EXPECT_EQ(CDownbeat::createInstance(p, kRate, 0), kBeatInvalidChannelCount);
    EXPECT_EQ(p, untouched);
}

TEST(Downbeat, OperationsOutOfOrderAnswerNotReady)
{
    auto downbeat = makeDownbeat();
    std::vector<float> audio(1024, 0.0f);
    float* p = audio.data();
    DownbeatResult r{};
    EXPECT_EQ(downbeat->setRange(0, 1000), kBeatNotReady);
    EXPECT_EQ(downbeat->process(&p, 1024), kBeatNotReady);
    EXPECT_EQ(downbeat->analyse(), kBeatNotReady);
    EXPECT_EQ(downbeat->getResult(&r), kBeatNotReady);
    EXPECT_EQ(downbeat->reset(), kBeatNotReady);

    const BeatMark marks[] = {{1000, 1, 0, 0}, {12025, 1, 0, 0}, {23050, 1, 0, 0}};
    EXPECT_EQ(downbeat->setOnsets(nullptr, 3), kBeatInvalidArgument);
    EXPECT_EQ(downbeat->setOnsets(marks, -1), kBeatInvalidArgument);
    EXPECT_EQ(downbeat->setOnsets(marks, 0), kBeatSuccess);
    EXPECT_EQ(downbeat->setRange(0, 1000), kBeatNotReady); // still no onsets

    // A window without onsets, or with one, can be neither estimated nor fed.
    ASSERT_EQ(downbeat->setOnsets(marks, 3), kBeatSuccess);
    // The window from 30000 lies past the last mark, and the one from 20000 to 25000 holds just
    // the mark at 23050. Audio is accepted all the same, while analysis stays refused.
    for (int start : {30000, 20000})
    {
        EXPECT_EQ(downbeat->setRange(start, 5000), kBeatNotReady);
        EXPECT_EQ(downbeat->process(&p, 1024), kBeatSuccess);
        EXPECT_EQ(downbeat->analyse(), kBeatNotReady);
        EXPECT_EQ(downbeat->getResult(&r), kBeatNotReady);
    }

    // Repeated positions keep no interval.
    const BeatMark repeated[] = {{1000, 1, 0, 0}, {1000, 1, 0, 0}, {1000, 1, 0, 0}, {1200, 1, 0, 0}};
    ASSERT_EQ(downbeat->setOnsets(repeated, 4), kBeatSuccess);
    EXPECT_EQ(downbeat->setRange(0, 5000), kBeatNotReady);
    EXPECT_EQ(downbeat->process(&p, 1024), kBeatSuccess);
    EXPECT_EQ(downbeat->analyse(), kBeatNotReady);
}

TEST(Downbeat, ArgumentsAreChecked)
{
    auto downbeat = makeDownbeat();
    const BeatMark marks[] = {{1000, 1, 0, 0}, {12025, 1, 0, 0}, {23050, 1, 0, 0}, {34075, 1, 0, 0}};
    ASSERT_EQ(downbeat->setOnsets(marks, 4), kBeatSuccess);
    EXPECT_EQ(downbeat->setRange(-1, 1000), kBeatInvalidArgument);
    EXPECT_EQ(downbeat->setRange(0, -1), kBeatInvalidArgument);
    // The end of this window, 2 + 2147483647, does not fit in an int.
    EXPECT_EQ(downbeat->setRange(2, 0x7FFFFFFF), kBeatInvalidArgument);
    EXPECT_EQ(downbeat->setRange(0, 0), kBeatSuccess);
    // The missing window is reported before the null pointer; once a window is set below, the same
    // call answers kBeatInvalidArgument.
    EXPECT_EQ(downbeat->process(nullptr, 10), kBeatNotReady); // the empty window was not set

    ASSERT_EQ(downbeat->setRange(0, 40000), kBeatSuccess);
    std::vector<float> audio(40000, 0.0f);
    float* p = audio.data();
    float* none = nullptr;
    EXPECT_EQ(downbeat->process(nullptr, 10), kBeatInvalidArgument);
    EXPECT_EQ(downbeat->process(&none, 10), kBeatInvalidArgument);
    EXPECT_EQ(downbeat->process(&p, -1), kBeatInvalidArgument);
    // One call takes at most 32768 frames, and the next size up is refused.
    EXPECT_EQ(downbeat->process(&p, 32769), kBeatInvalidArgument);
    EXPECT_EQ(downbeat->process(&p, 0), kBeatSuccess);
    EXPECT_EQ(downbeat->analyse(), kBeatNotReady);
    EXPECT_EQ(downbeat->process(&p, 32768), kBeatSuccess);
    p += 32768;
    // 32768 + 7232 = 40000 fills the window, and analyse succeeds from here on.
    EXPECT_EQ(downbeat->process(&p, 7232), kBeatSuccess);

    ASSERT_EQ(downbeat->analyse(), kBeatSuccess);
    EXPECT_EQ(downbeat->getResult(nullptr), kBeatInvalidArgument);
    DownbeatResult first{};
    DownbeatResult second{};
    EXPECT_EQ(downbeat->getResult(&first), kBeatSuccess);
    // Analysing again without new audio must repeat the result.
    EXPECT_EQ(downbeat->analyse(), kBeatSuccess);
    EXPECT_EQ(downbeat->getResult(&second), kBeatSuccess);
    expectSame(first, second);

    // A new window hides the old result.
    ASSERT_EQ(downbeat->setRange(0, 40000), kBeatSuccess);
    EXPECT_EQ(downbeat->getResult(&first), kBeatNotReady);
}

std::vector<BeatMark> evenMarks(int count, int first, int interval)
{
    std::vector<BeatMark> marks(count);
    for (int k = 0; k < count; ++k)
        marks[k] = {first + k * interval, 1.0f, 0.0f, 0.0f};
    return marks;
}

TEST(Downbeat, LongOnsetListsReplaceThePositionArray)
{
    const std::vector<BeatMark> marks = evenMarks(3000, 100, 5512);
    auto downbeat = makeDownbeat();
    // Onsets 2500 to 2600: a window far beyond the first 2048 positions.
    const int start = marks[2500].position - 10;
    // The window runs from 10 samples before onset 2500 to 10 after onset 2600, so it holds 101
    // onsets.
    const int length = 100 * 5512 + 20;
    std::vector<float> audio(length, 0.0f); // a 200-sample square burst on every onset
    for (const BeatMark& m : marks)
    {
        for (int n = 0; n < 200; ++n)
        {
            // Turns the absolute position into an index in the window. Marks outside are skipped,
            // and the last burst is cut after 10 samples.
            const int k = m.position + n - start;
            if (k >= 0 && k < length)
                audio[k] = (n % 20 < 10) ? 0.5f : -0.5f;
        }
    }
    const DownbeatResult r = analyseWindow(*downbeat, audio.data(), marks, start, length, {1024});
    // Positions are counted from the start of the recording, not of the window.
    EXPECT_GE(r.iDownbeatPosition, marks[2501].position);
    EXPECT_LE(r.iDownbeatPosition, marks[2600].position);
    EXPECT_EQ(r.iBarLength % 1378, 0); // whole tatums of 5512 / 4
}

// Onsets 10 ms apart make a tatum of 441 samples; 33000 of them make a grid
// of 33000 pulses, more than the feature arrays hold.
TEST(Downbeat, GridLargerThanTheFeatureArraysIsRefused)
{
    auto downbeat = makeDownbeat();
    const std::vector<BeatMark> marks = evenMarks(33000, 10, 441);
    ASSERT_EQ(downbeat->setOnsets(marks.data(), 33000), kBeatSuccess);
    // The onsets themselves were accepted; the refusal comes with the window that would span 33000
    // pulses.
    EXPECT_EQ(downbeat->setRange(0, 33000 * 441), kBeatInvalidArgument);
    std::vector<float> audio(1024, 0.0f);
    float* p = audio.data();
    EXPECT_EQ(downbeat->process(&p, 1024), kBeatNotReady);

    // With the same onsets, 32000 pulses fit, and the earlier refusal does not block a new window.
    EXPECT_EQ(downbeat->setRange(0, 32000 * 441), kBeatSuccess);
}
} // namespace
} // namespace cDownbeatTest
