#include "beats/beattrack/GridFit.h"

#include "beats/beattrack/NearestMark.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// The span searched is 32 spacings, in samples: the search then moves the
// spacing in steps of 1/32 sample.
constexpr int kSpacingsPerSpan = 32;
// Spacings the grid can take, in samples: narrower ones cannot be placed on
// samples, wider ones would pass the position range.
constexpr double kMinSpacing = 2.0;
constexpr double kMaxSpacing = 1073741824.0;

float kernel(std::int64_t x, float fHalfWidth)
{
    const auto a = static_cast<float>(std::llabs(x));
    return a < fHalfWidth ? 1.0f - a / fHalfWidth : 0.0f;
}

struct SpanSearch
{
    const BeatMark* marks;
    int count;
    float halfWidth;
    float threshold;
    NearestScan scan;

    float score(std::int64_t span) const { return scoreGridSpan(marks, count, span, halfWidth, threshold, scan); }
};

// Narrows [lower, upper] around the best-scoring span.
std::int64_t searchSpan(const SpanSearch& s, std::int64_t lower, std::int64_t upper)
{
    std::int64_t mid = (lower + upper) / 2;
    std::int64_t step = mid - lower;
    float sLower = s.score(lower);
    float sMid = s.score(mid);
    float sUpper = s.score(upper);
    do
    {
        step = static_cast<std::int64_t>(std::floor(0.75 * static_cast<double>(step) + 0.5) + 0.1);
        if (sMid > sLower && sMid > sUpper)
        {
            lower = mid - step;
            upper = mid + step;
            sLower = s.score(lower);
            sUpper = s.score(upper);
            continue;
        }
        if (sLower > sMid && sLower > sUpper)
        {
            upper = mid;
            mid = (mid + lower) / 2;
            sUpper = s.score(upper);
            sMid = s.score(mid);
        }
        if (sUpper > sLower && sUpper > sMid)
        {
            lower = mid;
            mid = (mid + upper) / 2;
            sLower = s.score(lower);
            sMid = s.score(mid);
        }
    } while (std::llabs(lower - mid) > 2 && step > 2);
    return mid;
}

// The grid phase 0 .. spacing that meets the marks best when grid mark I
// (the one at the start position) is lined up with the mark nearest to the
// start; the first best wins. A phase's score sums the kernel over the marks
// in their order; a mark only reaches the phases within a half-width of its
// own, the others adding 0, so the phases are scored a block at a time with
// each mark added only where it can count.
double findPhase(const BeatMark* pMarks, int iNumOfMarks, double spacing, int iStartPosition, float fHalfWidth)
{
    const auto gridIndex = static_cast<std::int64_t>(static_cast<double>(iStartPosition) / spacing);
    const int nearest = scanToNearestMark(pMarks, iNumOfMarks, 0, iStartPosition);
    const std::int64_t first = nearest - gridIndex;
    double best = 0.0;
    float bestScore = 0.0f;
    constexpr int kBlock = 1024;
    float scores[kBlock];
    for (int start = 0; start < spacing + 1.0; start += kBlock)
    {
        int count = 0;
        while (count < kBlock && start + count < spacing + 1.0)
            ++count;
        std::fill_n(scores, count, 0.0f);
        for (int k = 1; k < iNumOfMarks; ++k)
        {
            const auto m = static_cast<int>(std::clamp<std::int64_t>(first + k, 0, iNumOfMarks - 1));
            // The kernel is 0 unless the rounded miss lies within the
            // half-width; the phases around that, with a margin for rounding.
            const double centre = pMarks[m].position - k * spacing;
            const double reach = static_cast<double>(fHalfWidth) + 2.0;
            const double lowest = std::max(centre - reach, static_cast<double>(start));
            const double highest = std::min(centre + reach, static_cast<double>(start + count - 1));
            if (!(lowest <= highest))
                continue;
            for (auto q = static_cast<int>(std::ceil(lowest)); q <= static_cast<int>(highest); ++q)
            {
                const auto d = static_cast<std::int64_t>(pMarks[m].position - (k * spacing + q) + 0.5);
                scores[q - start] += kernel(d, fHalfWidth);
            }
        }
        for (int i = 0; i < count; ++i)
        {
            if (scores[i] > bestScore)
            {
                bestScore = scores[i];
                best = start + i;
            }
        }
    }
    // No phase meets any mark: the grid runs through the mark nearest to the
    // start.
    if (bestScore <= 0.0f)
        return std::fmod(static_cast<double>(pMarks[nearest].position), spacing);
    return best;
}
} // namespace

float scoreGridSpan(const BeatMark* pMarks, int iNumOfMarks, std::int64_t iSpan, float fHalfWidth,
                    float fWeightThreshold, NearestScan scan)
{
    float score = 0.0f;
    int k = 0;
    for (int j = 1; j < iNumOfMarks; ++j)
    {
        const std::int64_t target = pMarks[j].position + iSpan;
        k = scanToNearestMark(pMarks, iNumOfMarks, scan == NearestScan::resumed ? k : 0, target);
        const std::int64_t miss = target - pMarks[k].position;
        if (pMarks[k].weight >= fWeightThreshold && static_cast<float>(std::llabs(miss)) <= fHalfWidth)
            score += kernel(miss, fHalfWidth);
    }
    return score;
}

bool fitGrid(const BeatMark* pMarks, int iNumOfMarks, float fAverageTempo, int iSampleRate, int iStartPosition,
             GridFit& fit, NearestScan scan)
{
    if (iNumOfMarks < 2 || !(fAverageTempo > 0.0f))
        return false;
    const float halfWidth = 0.01f * static_cast<float>(iSampleRate);
    double weightSum = 0.0;
    for (int k = 0; k < iNumOfMarks; ++k)
        weightSum += pMarks[k].weight;
    const auto threshold = static_cast<float>(0.99 * weightSum / iNumOfMarks);

    // The search stays within a few percent of the expected span.
    const double base = kSpacingsPerSpan * static_cast<double>(iSampleRate) * (60.0 / fAverageTempo) * 0.5;
    if (!(base >= kSpacingsPerSpan * kMinSpacing && base <= kSpacingsPerSpan * kMaxSpacing))
        return false;
    const SpanSearch search{pMarks, iNumOfMarks, halfWidth, threshold, scan};
    const std::int64_t span =
        searchSpan(search, static_cast<std::int64_t>(0.99 * base), static_cast<std::int64_t>(1.01 * base));
    const double spacing = static_cast<double>(span) / kSpacingsPerSpan;

    double f = findPhase(pMarks, iNumOfMarks, spacing, iStartPosition, halfWidth) - 2.0 * spacing;
    while (f < 0.0)
        f += spacing;
    fit.spacing = spacing;
    fit.tempo = static_cast<float>((60.0 / spacing) * iSampleRate * 0.5);
    fit.offset = static_cast<int>(f + 0.5);
    return true;
}

void writeGrid(CBeatMarksIf& grid, const GridFit& fit, int iLastPosition)
{
    for (std::int64_t k = 0;; ++k)
    {
        const auto position = static_cast<std::int64_t>(static_cast<double>(k) * fit.spacing + fit.offset + 0.5);
        grid.addBeat(static_cast<int>(position), 1.0f, fit.tempo, 1.0f);
        if (position >= iLastPosition)
            return;
    }
}
