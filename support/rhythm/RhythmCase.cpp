/*
 * Checks a case's fields and turns its durations into sample counts. validate passes each test
 * with its field's name to require, which throws at the first failure, so the order of the tests
 * decides which name the caller sees. The frame functions check nothing themselves and expect a
 * case that has passed validate.
 */
#include "support/rhythm/RhythmCase.h"

#include <cmath>
#include <stdexcept>

namespace rhythm
{
namespace
{
void require(bool ok, const char* field)
{
    if (!ok)
        throw std::invalid_argument(field);
}

bool finiteAtLeast(double v, double low)
{
    return std::isfinite(v) && v >= low;
}
} // namespace

void validate(const RhythmCase& c)
{
    require(c.sampleRate >= 11025 && c.sampleRate <= 192000, "sampleRate");
    require(c.channels >= 1, "channels");
    require(std::isfinite(c.seconds) && c.seconds > 0.0, "seconds");
    require(std::isfinite(c.tempoStart) && c.tempoStart > 0.0, "tempoStart");
    require(std::isfinite(c.tempoEnd) && c.tempoEnd > 0.0, "tempoEnd");
    require(c.beatsPerBar == 3 || c.beatsPerBar == 4, "beatsPerBar");
    require(finiteAtLeast(c.startOffset, 0.0), "startOffset");

    const Perturbations& p = c.perturb;
    require(finiteAtLeast(p.jitterMs, 0.0), "jitterMs");
    // NaN fails both comparisons, so this needs no isfinite.
    require(p.dropProbability >= 0.0 && p.dropProbability <= 1.0, "dropProbability");
    require(finiteAtLeast(p.extraPerBar, 0.0), "extraPerBar");
    require(std::isfinite(p.gainDb), "gainDb");
    // isfinite would reject the infinite default.
    require(!std::isnan(p.snrDb), "snrDb");
    require(finiteAtLeast(p.leadInSeconds, 0.0), "leadInSeconds");
    require(finiteAtLeast(p.tailSeconds, 0.0), "tailSeconds");
    require(p.stereo == Stereo::identical || c.channels == 2, "stereo");
}

std::int64_t leadInFrames(const RhythmCase& c)
{
    return std::llround(c.perturb.leadInSeconds * c.sampleRate);
}

std::int64_t musicFrames(const RhythmCase& c)
{
    return std::llround(c.seconds * c.sampleRate);
}

std::int64_t totalFrames(const RhythmCase& c)
{
    // Each part is rounded on its own, so the total is exactly lead-in plus music plus tail.
    return leadInFrames(c) + musicFrames(c) + std::llround(c.perturb.tailSeconds * c.sampleRate);
}
} // namespace rhythm
