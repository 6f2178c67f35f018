// Compares the analyses of dsp_cross_level_run at several processor levels
// with the portable level's:
//
//   dsp_cross_level_compare portable.txt level.txt...
//
// The kernel levels compute with other roundings (blocked sums, reciprocal
// estimates, another FFT), so their analyses differ from the portable one in
// the last digits of what is continuous. Measured on the development machine
// (level 6 against level 0; levels 3 to 5 gave identical files): labels,
// chord changes, beat counts and beat times identical, confidences within
// 3.2e-6, tempi within 8e-6 BPM. The bounds sit just above: chord changes
// and beats lie on frames and hops, so half of one means none moves; the
// continuous values get about ten times what was measured, room for another
// processor model's estimates. Prints the largest differences found and
// fails beyond the bounds.

#include "beats/onsets/OnsetParameters.h"
#include "chords/frontend/ChromagramExtractor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Share of the duration over which every level must name the same chord.
constexpr double kMinLabelAgreement = 0.999;
// How far a chord change may move: half a chromagram frame.
constexpr double kChordStartTolerance =
    0.5 * ChromagramExtractor::kHop / static_cast<double>(ChromagramExtractor::kAnalysisRate);
constexpr double kConfidenceTolerance = 3e-5;
constexpr double kTempoTolerance = 1e-3; // BPM
// How far a beat may move, in onset hops.
constexpr double kBeatTolerance = 0.5;

struct Chord
{
    double start;
    double confidence;
    std::string label;
};

struct Beats
{
    double tempo = 0.0;
    std::vector<double> times;
};

struct Case
{
    double duration = 0.0;
    std::map<int, Beats> trackers;
    std::map<int, std::vector<Chord>> chords;
};

using Analysis = std::map<std::string, Case>;

bool readAnalysis(const char* path, Analysis& analysis)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    Case* current = nullptr;
    Beats* beats = nullptr;
    std::vector<Chord>* chords = nullptr;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "case")
        {
            std::string name;
            words >> name;
            current = &analysis[name];
            words >> current->duration;
        }
        else if (kind == "tracker" && current != nullptr)
        {
            int version = 0;
            words >> version;
            beats = &current->trackers[version];
            words >> beats->tempo;
        }
        else if (kind == "beat" && beats != nullptr)
        {
            double t = 0.0;
            words >> t;
            beats->times.push_back(t);
        }
        else if (kind == "chords" && current != nullptr)
        {
            int vocabulary = 0;
            words >> vocabulary;
            chords = &current->chords[vocabulary];
        }
        else if (kind == "chord" && chords != nullptr)
        {
            Chord c;
            words >> c.start >> c.confidence >> c.label;
            chords->push_back(c);
        }
        else
        {
            return false;
        }
    }
    return !analysis.empty();
}

// The label at time t of a sequence whose segments end where the next starts.
const Chord* chordAt(const std::vector<Chord>& chords, double t)
{
    const Chord* found = nullptr;
    for (const Chord& c : chords)
    {
        if (c.start > t)
            break;
        found = &c;
    }
    return found;
}

// The share of [0, duration] over which both name the same chord.
double labelAgreement(const std::vector<Chord>& a, const std::vector<Chord>& b, double duration)
{
    std::vector<double> cuts = {0.0, duration};
    for (const auto* list : {&a, &b})
        for (const Chord& c : *list)
            if (c.start > 0.0 && c.start < duration)
                cuts.push_back(c.start);
    std::sort(cuts.begin(), cuts.end());
    double agreed = 0.0;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
    {
        const double mid = 0.5 * (cuts[i] + cuts[i + 1]);
        const Chord* ca = chordAt(a, mid);
        const Chord* cb = chordAt(b, mid);
        if (ca != nullptr && cb != nullptr && ca->label == cb->label)
            agreed += cuts[i + 1] - cuts[i];
    }
    return duration > 0.0 ? agreed / duration : 1.0;
}

// The farthest any chord change of one sequence lies from the nearest of the
// other's, and the largest confidence difference of changes paired that way
// with the same label.
void compareChanges(const std::vector<Chord>& a, const std::vector<Chord>& b, double& startMove, double& confidenceMove)
{
    for (const auto& [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}})
    {
        for (const Chord& c : *from)
        {
            const Chord* nearest = nullptr;
            for (const Chord& d : *to)
                if (nearest == nullptr || std::fabs(d.start - c.start) < std::fabs(nearest->start - c.start))
                    nearest = &d;
            if (nearest == nullptr)
                continue;
            startMove = std::max(startMove, std::fabs(nearest->start - c.start));
            if (nearest->label == c.label)
                confidenceMove = std::max(confidenceMove, std::fabs(nearest->confidence - c.confidence));
        }
    }
}

struct Differences
{
    double labelAgreement = 1.0;
    double startMove = 0.0;
    double confidenceMove = 0.0;
    bool beatCountsEqual = true;
    double beatMoveInHops = 0.0;
    double tempoMove = 0.0;
};

// The onset tracker's hop at the fixtures' rate (all are 44.1 kHz).
double onsetHopInSeconds()
{
    constexpr int kRate = 44100;
    OnsetParameters params{};
    makeOnsetParameters(params, kRate, 0);
    return params.hopSize / static_cast<double>(kRate);
}

Differences compare(const Analysis& portable, const Analysis& level)
{
    Differences d;
    const double hop = onsetHopInSeconds();
    for (const auto& [name, want] : portable)
    {
        const auto it = level.find(name);
        if (it == level.end())
        {
            d.labelAgreement = 0.0;
            continue;
        }
        const Case& got = it->second;
        for (const auto& [vocabulary, chords] : want.chords)
        {
            const auto other = got.chords.find(vocabulary);
            const std::vector<Chord> none;
            const std::vector<Chord>& mine = other == got.chords.end() ? none : other->second;
            d.labelAgreement = std::min(d.labelAgreement, labelAgreement(chords, mine, want.duration));
            compareChanges(chords, mine, d.startMove, d.confidenceMove);
        }
        for (const auto& [version, beats] : want.trackers)
        {
            const auto other = got.trackers.find(version);
            if (other == got.trackers.end() || other->second.times.size() != beats.times.size())
            {
                d.beatCountsEqual = false;
                continue;
            }
            d.tempoMove = std::max(d.tempoMove, std::fabs(other->second.tempo - beats.tempo));
            for (std::size_t i = 0; i < beats.times.size(); ++i)
                d.beatMoveInHops = std::max(d.beatMoveInHops, std::fabs(other->second.times[i] - beats.times[i]) / hop);
        }
    }
    return d;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: dsp_cross_level_compare portable.txt level.txt...\n");
        return 2;
    }
    Analysis portable;
    if (!readAnalysis(argv[1], portable))
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    bool ok = true;
    for (int i = 2; i < argc; ++i)
    {
        Analysis level;
        if (!readAnalysis(argv[i], level))
        {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        const Differences d = compare(portable, level);
        std::printf("%s: labels agree over %.4f%% of the time, changes move by %.4f s, confidences by %.3g, "
                    "beat counts %s, beats move by %.3g onset hops, tempo by %.3g BPM\n",
                    argv[i], 100.0 * d.labelAgreement, d.startMove, d.confidenceMove,
                    d.beatCountsEqual ? "equal" : "DIFFER", d.beatMoveInHops, d.tempoMove);
        ok = ok && d.labelAgreement >= kMinLabelAgreement && d.startMove <= kChordStartTolerance &&
             d.confidenceMove <= kConfidenceTolerance && d.beatCountsEqual && d.beatMoveInHops <= kBeatTolerance &&
             d.tempoMove <= kTempoTolerance;
    }
    std::printf("%s\n", ok ? "within the bounds" : "BEYOND the bounds");
    return ok ? 0 : 1;
}
