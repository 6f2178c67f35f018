// The analyser's beat grid: pelmo-analyse runs the beat tracker itself, as
// the application does. The oracles do not depend on the network's weights:
// the tracker driven directly through its interface, and the analyser's own
// runs with a beat file or without a grid.

#include "tests/chords/EngineSupport.h"
#include "tests/chords/TextLines.h"

#include "beats/base/StatusCodes.h"
#include "beats/results/CpolSENAResultIf.h"
#include "beats/trackers/CpolSENA_If.h"
#include "dsp/memory/DestroyingPtr.h"
#include "support/rhythm/CaseTable.h"
#include "support/rhythm/HitRate.h"
#include "support/rhythm/Render.h"
#include "tools/audio/SoundFile.h"
#include "tools/beats-fixtures/FixtureFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace pelmoAnalyseBeatsTest
{
namespace
{
namespace fs = std::filesystem;

struct ToolRun
{
    int exitCode;
    std::string out;
    std::string err;
};

std::string readText(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The printed beat times, read as a beat file reads them.
std::vector<float> parseBeats(const std::string& text)
{
    std::vector<float> beats;
    for (const std::string& line : linesOf(text))
    {
        char* end = nullptr;
        beats.push_back(std::strtof(line.c_str(), &end));
        EXPECT_TRUE(end != line.c_str() && *end == '\0') << line;
    }
    return beats;
}

// The start column of the analyser's chord lines.
std::vector<std::string> chordStarts(const std::string& text)
{
    std::vector<std::string> starts;
    for (const std::string& line : linesOf(text))
        starts.push_back(line.substr(0, line.find('\t')));
    return starts;
}

using TrackerPtr = DestroyingPtr<CpolSENA_If, CpolSENA_If::destroyInstance>;
using ResultPtr = DestroyingPtr<CpolSENAResultIf, CpolSENAResultIf::destroyInstance>;

// The application's calls, made here on the file as the analyser reads it:
// create (version 1, 30 s), prefer quadruple metre, blocks of 1024 frames
// with a last one of 0 frames after a full one, finish with a tempo
// estimate, track from the detected downbeat.
TrackerPtr trackAsApplication(const fs::path& wav)
{
    SoundFile audio(wav.string());
    CpolSENA_If* raw = nullptr;
    EXPECT_EQ(CpolSENA_If::createInstance(raw, static_cast<int>(static_cast<float>(audio.getSampleRate())),
                                          audio.getNumOfChannels(), 1, 30.0f),
              kBeatSuccess);
    TrackerPtr tracker(raw);
    if (!tracker)
        return tracker;
    tracker->setPreferQuadrupleMeter(true);
    std::vector<std::vector<float>> block(audio.getNumOfChannels(), std::vector<float>(1024));
    std::vector<float*> channels;
    for (auto& c : block)
        channels.push_back(c.data());
    for (int n = 1024; n == 1024;)
    {
        n = audio.read(channels.data(), 1024);
        tracker->process(channels.data(), n);
    }
    tracker->finishProcessing(true);
    tracker->trackBeats(0.0f, 0, false, false);
    return tracker;
}

// Row 0 through getResult, as the chord engine receives it.
std::vector<float> resultTimes(CpolSENA_If& tracker)
{
    CpolSENAResultIf* raw = nullptr;
    CpolSENAResultIf::createInstance(raw);
    const ResultPtr result(raw);
    EXPECT_EQ(tracker.getResult(result.get(), 0), kBeatSuccess);
    std::vector<float> times;
    for (int i = 0; i < result->getNumOfBeats(); ++i)
        times.push_back(result->getBeatValue(i, 0));
    return times;
}

// The onsets the tracker learnt from; with 3 or fewer it never finished.
int onsetsOf(CpolSENA_If& tracker)
{
    BeatMark* onsets = nullptr;
    BeatTrackHypothesis* hypotheses = nullptr;
    int count = 0;
    int numOfHypotheses = 0;
    float exponent = 0.0f;
    const int status =
        tracker.getAnalysisData(&onsets, &count, &hypotheses, &numOfHypotheses, &exponent, nullptr, nullptr);
    return status == kBeatNotReady ? 0 : count;
}

class PelmoAnalyseBeats : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new fs::path(fs::temp_directory_path() / ("pelmo-analyse-beats-" + std::to_string(::getpid())));
        fs::create_directories(*s_dir);
    }

    static void TearDownTestSuite()
    {
        fs::remove_all(*s_dir);
        delete s_dir;
    }

    // Writes the case's audio as 32-bit float WAV, which reads back exactly.
    static fs::path writeCase(const std::string& name, const rhythm::RhythmCase& c)
    {
        const fs::path wav = *s_dir / (name + ".wav");
        writeWav(wav, rhythm::makeFixture(c).audio, c.sampleRate);
        return wav;
    }

    static ToolRun run(const std::string& arguments)
    {
        const fs::path out = *s_dir / "out.txt";
        const fs::path err = *s_dir / "err.txt";
        const std::string command =
            std::string(PELMO_ANALYSE_PATH) + " " + arguments + " >" + out.string() + " 2>" + err.string();
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
    }

    // A run that must succeed without a word on stderr.
    static std::string quietRun(const std::string& arguments)
    {
        const ToolRun r = run(arguments);
        EXPECT_EQ(r.exitCode, 0) << arguments << ": " << r.err;
        EXPECT_EQ(r.err, "") << arguments;
        return r.out;
    }

    static inline fs::path* s_dir = nullptr;
};

// A band in panned stereo: the printed marks are row 0 of the same calls
// made here, to the bit; chords on them equal chords on the printed file
// read back as a beat file, and every chord but the first starts on one.
TEST_F(PelmoAnalyseBeats, TrackerMarksArePrintedExactlyAndCarryTheChords)
{
    const rhythm::RhythmCase* band = rhythm::findCase("band-stereo-panned");
    ASSERT_NE(band, nullptr);
    const fs::path wav = writeCase("band", *band);

    const std::string printed = quietRun("--print-marks " + wav.string());
    const std::vector<float> beats = parseBeats(printed);
    const TrackerPtr tracker = trackAsApplication(wav);
    ASSERT_TRUE(tracker);
    const std::vector<float> expected = resultTimes(*tracker);
    ASSERT_GT(expected.size(), 20u);
    EXPECT_EQ(beats, expected);

    const fs::path beatFile = *s_dir / "band.beats";
    std::ofstream(beatFile) << printed;
    const std::string chords = quietRun(wav.string());
    EXPECT_EQ(chords, quietRun("--beats " + beatFile.string() + " " + wav.string()));
    EXPECT_EQ(quietRun("--vocabulary 0 --merge " + wav.string()),
              quietRun("--vocabulary 0 --merge --beats " + beatFile.string() + " " + wav.string()));

    std::vector<std::string> beatStarts;
    for (const float t : beats)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", static_cast<double>(t));
        beatStarts.emplace_back(text);
    }
    const std::vector<std::string> starts = chordStarts(chords);
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.front(), "0.000000");
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_NE(std::find(beatStarts.begin(), beatStarts.end(), starts[i]), beatStarts.end()) << starts[i];
}

// --print-beats on the band in 4/4: the marks of the first downbeat's parity,
// as --print-marks prints them, each with its beat in the bar, 1 to 4 in
// turn, the 1s on the tracker's downbeats (every eighth mark from the first)
// and on the band's bar starts; the tempo and metre on stderr, and alone on
// stdout with --print-tempo.
TEST_F(PelmoAnalyseBeats, BeatsAreTheMarksOfTheDownbeatsParityNumberedInTheirBar)
{
    const rhythm::RhythmCase* band = rhythm::findCase("band-stereo-panned");
    ASSERT_NE(band, nullptr);
    const fs::path wav = writeCase("band-beats", *band);
    const std::vector<std::string> marks = linesOf(quietRun("--print-marks " + wav.string()));
    const TrackerPtr tracker = trackAsApplication(wav);
    ASSERT_TRUE(tracker);
    ASSERT_EQ(tracker->getBeatsPerBar(0), 8);
    const auto first = static_cast<std::size_t>(tracker->getFirstDownbeatIndex(0, 0));

    const ToolRun r = run("--print-beats " + wav.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    char tempo[64];
    std::snprintf(tempo, sizeof tempo, "%.2f", static_cast<double>(tracker->getAverageTempo(0)));
    EXPECT_EQ(r.err, "pelmo-analyse: " + wav.string() + ": tempo " + tempo + " BPM, 4 beats per bar\n");
    EXPECT_EQ(quietRun("--print-tempo " + wav.string()), std::string(tempo) + "\t4\n");

    const std::vector<std::string> beats = linesOf(r.out);
    ASSERT_EQ(beats.size(), (marks.size() - first % 2 + 1) / 2);
    std::vector<double> downbeats;
    int previous = 0;
    for (std::size_t i = 0; i < beats.size(); ++i)
    {
        const std::size_t mark = first % 2 + 2 * i;
        const std::size_t tab = beats[i].find('\t');
        ASSERT_NE(tab, std::string::npos) << beats[i];
        EXPECT_EQ(beats[i].substr(0, tab), marks[mark]) << i;
        const int beatInBar = std::stoi(beats[i].substr(tab + 1));
        EXPECT_EQ(beatInBar == 1, mark % 8 == first % 8) << i;
        if (i > 0)
        {
            EXPECT_EQ(beatInBar, previous % 4 + 1) << i;
        }
        previous = beatInBar;
        if (beatInBar == 1)
            downbeats.push_back(std::stod(marks[mark]));
    }
    EXPECT_GE(rhythm::downbeatHitRate(rhythm::makeFixture(*band).truth.barStarts, downbeats), 0.9);
}

// Files with 6 onsets or fewer give the tracker nothing to track (with 3 or
// fewer it does not even finish): no beats are printed, the chords are those
// without a beat grid, and one line on stderr says so.
TEST_F(PelmoAnalyseBeats, NoBeatsMeansNoBeatGrid)
{
    using rhythm::Pattern;
    struct Case
    {
        const char* name;
        rhythm::RhythmCase record;
    };
    const Case cases[] = {
        {"silence", {.seconds = 3, .pattern = Pattern::silence, .seed = 601}},
        {"drums-one-second", {.seconds = 1, .pattern = Pattern::drums, .seed = 602}},
        // Enough onsets to finish, too few to track.
        {"slow-pads", {.seconds = 6, .tempoStart = 60, .tempoEnd = 60, .pattern = Pattern::slowPads, .seed = 603}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path wav = writeCase(c.name, c.record);
        const TrackerPtr tracker = trackAsApplication(wav);
        ASSERT_TRUE(tracker);
        EXPECT_LE(onsetsOf(*tracker), 6);
        EXPECT_TRUE(resultTimes(*tracker).empty());

        const std::string note = "pelmo-analyse: " + wav.string() + ": the beat tracker found no beats";
        for (const char* option : {"--print-beats ", "--print-marks ", "--print-tempo "})
        {
            const ToolRun r = run(option + wav.string());
            EXPECT_EQ(r.exitCode, 0) << option;
            EXPECT_EQ(r.out, "") << option;
            EXPECT_EQ(r.err, note + "\n") << option;
        }
        const ToolRun chords = run(wav.string());
        EXPECT_EQ(chords.exitCode, 0);
        EXPECT_FALSE(chords.out.empty());
        EXPECT_EQ(chords.err, note + "; chords without a beat grid\n");
        EXPECT_EQ(chords.out, quietRun("--no-grid " + wav.string()));
    }
}

// At 8000 Hz no tracker can be made: one line on stderr that names the
// rate the beat grid needs, no beats, and the chords of a run without a beat
// grid.
TEST_F(PelmoAnalyseBeats, WithoutATrackerTheChordsHaveNoBeatGrid)
{
    const fs::path wav = *s_dir / "chords-8000.wav";
    writeWav(wav, enginetest::chordAudio(5.0, 8000.0f), 8000);
    const std::string noGrid = quietRun("--no-grid " + wav.string());
    ASSERT_FALSE(noGrid.empty());
    for (const char* option : {"", "--print-beats ", "--print-marks "})
    {
        SCOPED_TRACE(option);
        const ToolRun r = run(option + wav.string());
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, *option == '\0' ? noGrid : "");
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.err, "pelmo-analyse: " + wav.string() + ": the beat grid needs at least 11025 Hz; " +
                             (*option == '\0' ? "chords without a beat grid\n" : "no beats\n"));
    }
}

TEST_F(PelmoAnalyseBeats, BeatOptionsExcludeEachOther)
{
    const fs::path wav = *s_dir / "unused.wav";
    const fs::path beats = *s_dir / "unused.beats";
    for (const std::string& arguments :
         {"--no-grid --print-beats " + wav.string(), "--beats " + beats.string() + " --no-grid " + wav.string(),
          "--print-beats --beats " + beats.string() + " " + wav.string(), std::string("--beats"),
          "--print-marks --print-beats " + wav.string(), "--print-tempo --no-grid " + wav.string()})
    {
        const ToolRun r = run(arguments);
        EXPECT_EQ(r.exitCode, 2) << arguments;
        // The mistake is named on one line.
        EXPECT_EQ(r.err.rfind("pelmo-analyse: --", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}
} // namespace
} // namespace pelmoAnalyseBeatsTest
