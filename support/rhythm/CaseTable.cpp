/*
 * Holds the named rhythm cases in one constant array and hands them out whole through caseTable or
 * singly by name through findCase, in both cases without copying. A field that an entry leaves out
 * takes RhythmCase's default, so changing a default changes each case that relies on it:
 * clicks-120 sets just its pattern and seed. A steady tempo sets tempoStart and tempoEnd alike, a
 * ramp sets them apart, as in 110 to 130. Seeds differ from entry to entry, and a new entry needs
 * an unused name, because the search stops at the first match.
 */
#include "support/rhythm/CaseTable.h"

#include <algorithm>
#include <array>

namespace rhythm
{
namespace
{
using P = Pattern;

// Short cases keep the suites fast; a tempo ramp needs the longest.
const std::array kTable{
    NamedCase{"clicks-120", {.pattern = P::clicks, .seed = 101}},
    NamedCase{"bursts-97", {.tempoStart = 97, .tempoEnd = 97, .startOffset = 0.31, .pattern = P::bursts, .seed = 102}},
    NamedCase{"drums-4-4-120", {.pattern = P::drums, .seed = 103}},
    NamedCase{
        "drums-3-4-140",
        {.tempoStart = 140, .tempoEnd = 140, .beatsPerBar = 3, .startOffset = 0.2, .pattern = P::drums, .seed = 104}},
    NamedCase{"band-4-4-100",
              {.seconds = 24, .tempoStart = 100, .tempoEnd = 100, .pattern = P::drumsPadsBass, .seed = 105}},
    NamedCase{
        "band-3-4-90",
        {.seconds = 24, .tempoStart = 90, .tempoEnd = 90, .beatsPerBar = 3, .pattern = P::drumsPadsBass, .seed = 106}},
    NamedCase{"pads-90", {.tempoStart = 90, .tempoEnd = 90, .pattern = P::pads, .seed = 107}},
    NamedCase{"slow-pads-90", {.tempoStart = 90, .tempoEnd = 90, .pattern = P::slowPads, .seed = 108}},
    NamedCase{"silence", {.seconds = 10, .pattern = P::silence, .seed = 109}},
    NamedCase{"clicks-ramp-110-130",
              {.seconds = 30, .tempoStart = 110, .tempoEnd = 130, .pattern = P::clicks, .seed = 110}},
    NamedCase{"drums-ramp-100-80",
              {.seconds = 30, .tempoStart = 100, .tempoEnd = 80, .pattern = P::drums, .seed = 111}},
    NamedCase{"drums-slow-62", {.tempoStart = 62, .tempoEnd = 62, .pattern = P::drums, .seed = 112}},
    NamedCase{"drums-fast-190", {.tempoStart = 190, .tempoEnd = 190, .pattern = P::drums, .seed = 113}},
    NamedCase{"drums-jitter-15ms", {.pattern = P::drums, .perturb = {.jitterMs = 15}, .seed = 114}},
    NamedCase{"drums-dropped-20pct", {.pattern = P::drums, .perturb = {.dropProbability = 0.2}, .seed = 115}},
    NamedCase{"drums-extra-2-per-bar", {.pattern = P::drums, .perturb = {.extraPerBar = 2}, .seed = 116}},
    NamedCase{"band-noise-6db",
              {.tempoStart = 100, .tempoEnd = 100, .pattern = P::drumsPadsBass, .perturb = {.snrDb = 6}, .seed = 117}},
    NamedCase{"drums-quiet-40db", {.pattern = P::drums, .perturb = {.gainDb = -40}, .seed = 118}},
    NamedCase{"band-stereo-panned",
              {.channels = 2,
               .tempoStart = 100,
               .tempoEnd = 100,
               .pattern = P::drumsPadsBass,
               .perturb = {.stereo = Stereo::panned},
               .seed = 119}},
    NamedCase{"clicks-stereo-identical", {.channels = 2, .pattern = P::clicks, .seed = 120}},
    NamedCase{"drums-lead-in-tail",
              {.pattern = P::drums, .perturb = {.leadInSeconds = 3.5, .tailSeconds = 2}, .seed = 121}},
    NamedCase{"drums-11025", {.sampleRate = 11025, .pattern = P::drums, .seed = 122}},
    NamedCase{"drums-192000", {.sampleRate = 192000, .seconds = 8, .pattern = P::drums, .seed = 123}},
    NamedCase{"drums-stereo-4-4-120",
              {.channels = 2, .pattern = P::drums, .perturb = {.stereo = Stereo::panned}, .seed = 125}},
    // The song of the tracker's benchmark and of the comparison with other
    // trackers: four minutes of a band in panned stereo.
    NamedCase{"band-stereo-4min",
              {.channels = 2,
               .seconds = 240,
               .tempoStart = 100,
               .tempoEnd = 100,
               .pattern = P::drumsPadsBass,
               .perturb = {.stereo = Stereo::panned},
               .seed = 501}},
    NamedCase{"bursts-messy",
              {.tempoStart = 108,
               .tempoEnd = 108,
               .pattern = P::bursts,
               .perturb = {.jitterMs = 10, .dropProbability = 0.1, .extraPerBar = 1, .snrDb = 12},
               .seed = 124}},
};
} // namespace

// The span views the static array itself, so it stays valid until the program ends and keeps the
// order of the entries. Appending a case leaves earlier positions unchanged, while inserting one
// shifts those after it.
std::span<const NamedCase> caseTable()
{
    return kTable;
}

// The pointer reaches into the table, so the caller must not free it, and must test it for null
// before reading the record.
const RhythmCase* findCase(std::string_view name)
{
    // Compares whole names in table order through the projection onto name: drums-slow-62 finds
    // the record with both tempo ends at 62 and seed 112, while drums-slow finds nothing.
    const auto it = std::ranges::find(kTable, name, &NamedCase::name);
    // end() refers to no element, so it becomes null before record is reached.
    return it == kTable.end() ? nullptr : &it->record;
}
} // namespace rhythm
