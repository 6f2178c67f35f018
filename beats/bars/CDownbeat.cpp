#include "beats/bars/CDownbeat.h"

#include "beats/bars/CBassIntensity.h"
#include "beats/bars/CChroma.h"
#include "beats/base/StatusCodes.h"
#include "dsp/platform/AlignedMemory.h"
#include "dsp/signal/MonoMix.h"
#include "dsp/vectorops/VectorOps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

namespace
{
constexpr int kFeatureSize = 32768;
constexpr int kInitialOnsetCapacity = 2048;
// The tatum histogram's first room: a millisecond bin for every interval
// range up to 10 s.
constexpr int kInitialTatumBins = 10001;
constexpr int kAlignment = 8;

// The tatum is never below 10 ms, so a bar lag of at most 4 s spans at most
// about 400 pulses: both similarities fit the work array side by side.
constexpr int kLagCapacity = 1024;

constexpr float kCutoffInHz = 100.0f;
constexpr float kBassWindowInS = 0.08f;

constexpr int kMostPulsesPerBar = 8;

// A 5-point Hann window and the sum of its squares.
constexpr float kPhaseKernel[5] = {0.25f, 0.75f, 1.0f, 0.75f, 0.25f};
constexpr float kPhaseKernelEnergy = 2.25f;
} // namespace

CDownbeat::CDownbeat(int iSampleRate, int iNumOfChannels) : m_sampleRate(iSampleRate), m_numOfChannels(iNumOfChannels)
{
}

int CDownbeat::createInstance(CDownbeat*& p, int iSampleRate, int iNumOfChannels)
{
    if (iSampleRate < kBeatMinSampleRate)
        return kBeatSampleRateTooLow;
    if (iNumOfChannels <= 0)
        return kBeatInvalidChannelCount;

    std::unique_ptr<CDownbeat> downbeat(new CDownbeat(iSampleRate, iNumOfChannels));
    downbeat->allocate();
    CBassIntensity* bass = nullptr;
    int status = CBassIntensity::createInstance(bass, iSampleRate, iNumOfChannels, kCutoffInHz, kBassWindowInS);
    downbeat->m_bass.reset(bass);
    if (status == kBeatSuccess)
    {
        CChroma* chroma = nullptr;
        status = CChroma::createInstance(chroma, iSampleRate, iNumOfChannels);
        downbeat->m_chroma.reset(chroma);
    }
    if (status != kBeatSuccess)
        return status;
    p = downbeat.release();
    return kBeatSuccess;
}

void CDownbeat::allocate()
{
    if (m_numOfChannels > INT_MAX / static_cast<int>(sizeof(float*)))
        throw std::bad_alloc();
    m_positions.allocate(kInitialOnsetCapacity);
    m_tatumBins.reserve(kInitialTatumBins);
    m_channels.reset(
        static_cast<float**>(allocAligned(m_numOfChannels * static_cast<int>(sizeof(float*)), kAlignment)));
    m_work.allocate(kFeatureSize);
    m_enhanced.allocate(kFeatureSize);
    m_bassFeature.allocate(kFeatureSize);
    m_chromaFeature.allocate(kFeatureSize);
}

CDownbeat::~CDownbeat() = default;

int CDownbeat::setOnsets(const BeatMark* pOnsets, int n)
{
    if (pOnsets == nullptr || n < 0)
        return kBeatInvalidArgument;
    if (n == 0)
        return kBeatSuccess;
    if (n > m_positions.size)
    {
        IntArray grown;
        try
        {
            // Doubled, so that the onsets of a long file, handed over
            // window after window, are reallocated only a few times.
            grown.allocate(std::max(n, m_positions.size > INT_MAX / 2 ? n : 2 * m_positions.size));
        }
        catch (const std::bad_alloc&)
        {
            return kBeatOutOfMemory;
        }
        m_positions = std::move(grown);
    }
    for (int k = 0; k < n; ++k)
        m_positions[k] = pOnsets[k].position;
    m_numOfOnsets = n;
    m_bass->setOutput(m_positions.data, n, m_bassFeature.data);
    m_onsetsSet = true;
    return reset();
}

int CDownbeat::reset()
{
    if (!m_onsetsSet)
        return kBeatNotReady;
    m_windowSet = false;
    m_fed = false;
    m_analysed = false;
    m_windowStart = 0;
    m_windowLength = 0;
    m_grid = TatumGrid{};
    m_lastOnset = 0;
    m_segment = 0;
    vectorOps.setZero(m_bassFeature.data, kFeatureSize);
    vectorOps.setZero(m_chromaFeature.data, kFeatureSize);
    std::fill_n(m_currentChroma, CChroma::kNumOfClasses, 0.0f);
    std::fill_n(m_previousChroma, CChroma::kNumOfClasses, 0.0f);
    m_bass->reset();
    m_chroma->reset();
    return kBeatSuccess;
}

int CDownbeat::setRange(int iStart, int iLength)
{
    if (!m_onsetsSet)
        return kBeatNotReady;
    if (iStart < 0 || iLength < 0)
        return kBeatInvalidArgument;
    if (iLength == 0)
        return kBeatSuccess;
    const long long end = static_cast<long long>(iStart) + iLength;
    if (end > INT_MAX)
        return kBeatInvalidArgument;

    reset();
    m_windowStart = iStart;
    m_windowLength = iLength;
    const int* first = m_positions.data;
    const int* last = m_positions.data + m_numOfOnsets;
    const int f = static_cast<int>(std::count_if(first, last, [&](int position) { return position <= iStart; }));
    const int e = static_cast<int>(std::count_if(first, last, [&](int position) { return position < end; }));
    m_firstOnset = f;
    m_lastOnset = std::max(e - 1, f);
    m_position = iStart;
    m_segment = f;
    m_bass->setRange(iLength, iStart, f);
    m_windowSet = true;

    const int status = estimateTatum();
    if (status != kBeatSuccess)
        return status;
    if (m_grid.gridSize > kFeatureSize || m_lastOnset - m_firstOnset + 1 > kFeatureSize)
    {
        m_windowSet = false;
        m_grid = TatumGrid{};
        return kBeatInvalidArgument;
    }
    return kBeatSuccess;
}

int CDownbeat::estimateTatum()
{
    if (!m_windowSet || m_lastOnset <= m_firstOnset)
        return kBeatNotReady;
    float tatum = 0.0f;
    try
    {
        tatum = findTatum(m_positions.data, m_firstOnset, m_lastOnset, m_numOfOnsets, m_sampleRate, m_tatumBins);
    }
    catch (const std::bad_alloc&)
    {
        return kBeatOutOfMemory;
    }
    if (!(tatum > 0.0f))
        return kBeatNotReady;
    const long long span = static_cast<long long>(m_positions[m_lastOnset]) - m_positions[m_firstOnset];
    m_grid = makeTatumGrid(tatum, static_cast<int>(std::clamp<long long>(span, 0, INT_MAX)), m_sampleRate);
    return kBeatSuccess;
}

int CDownbeat::process(float** ppfInput, int n)
{
    if (!m_windowSet)
        return kBeatNotReady;
    if (m_lastOnset <= m_firstOnset || !(m_grid.tatum > 0.0f) || m_fed)
        return kBeatSuccess;
    if (!hasAllChannels(ppfInput, m_numOfChannels) || n < 0 || n > kFeatureSize)
        return kBeatInvalidArgument;

    // A piece that passes the window end is cut at it. The piece is consumed
    // segment by segment; an onset repeated on one sample ends an empty
    // segment without consuming anything.
    const long long windowEnd = static_cast<long long>(m_windowStart) + m_windowLength;
    const int count = static_cast<int>(std::min<long long>(n, windowEnd - m_position));
    int offset = 0;
    while (true)
    {
        const long long segmentEnd = m_segment < m_lastOnset ? m_positions[m_segment + 1] : windowEnd;
        const int part = static_cast<int>(std::clamp<long long>(segmentEnd - m_position, 0, count - offset));
        if (part > 0)
        {
            const int status = feed(ppfInput, offset, part);
            if (status != kBeatSuccess)
                return status;
            m_position += part;
            offset += part;
        }
        if (m_position < segmentEnd)
            return kBeatSuccess;

        const int status = finishSegment();
        if (status != kBeatSuccess)
            return status;
        // Past the last onset of the whole list nothing is left to describe.
        if (m_segment == m_lastOnset || m_segment + 1 >= m_numOfOnsets - 1)
        {
            m_fed = true;
            return kBeatSuccess;
        }
        ++m_segment;
    }
}

int CDownbeat::feed(float** ppfInput, int iOffset, int iNumOfFrames)
{
    const int status = processChroma(ppfInput, iOffset, iNumOfFrames);
    if (status != kBeatSuccess)
        return status;
    for (int c = 0; c < m_numOfChannels; ++c)
        m_channels.get()[c] = ppfInput[c] + iOffset;
    return m_bass->process(m_channels.get(), iNumOfFrames);
}

// Audio before the onset that opens the current segment (the start of the
// window) has no segment and is skipped.
int CDownbeat::processChroma(float** ppfInput, int iOffset, int iNumOfFrames)
{
    const long long onset = m_positions[m_segment];
    const int skip = static_cast<int>(std::clamp<long long>(onset - m_position, 0, iNumOfFrames));
    if (skip == iNumOfFrames)
        return kBeatSuccess;
    for (int c = 0; c < m_numOfChannels; ++c)
        m_channels.get()[c] = ppfInput[c] + iOffset + skip;
    return m_chroma->process(m_channels.get(), iNumOfFrames - skip);
}

// The chroma change of a segment: the RMS difference of its chroma from the
// previous segment's, 0 for the window's first segment.
int CDownbeat::finishSegment()
{
    const int status = m_chroma->getChroma(m_currentChroma);
    if (status != kBeatSuccess)
        return status;
    float change = 0.0f;
    if (m_segment > m_firstOnset)
    {
        float sum = 0.0f;
        for (int c = 0; c < CChroma::kNumOfClasses; ++c)
        {
            const float d = m_currentChroma[c] - m_previousChroma[c];
            sum += d * d;
        }
        change = std::sqrt(sum / static_cast<float>(CChroma::kNumOfClasses));
    }
    m_chromaFeature[m_segment - m_firstOnset] = change;
    std::copy_n(m_currentChroma, CChroma::kNumOfClasses, m_previousChroma);
    return kBeatSuccess;
}

int CDownbeat::analyse()
{
    if (!m_fed)
        return kBeatNotReady;
    if (m_analysed)
        return kBeatSuccess;

    const int lagMinimum = m_grid.lagMinimum;
    const int m = m_grid.lagMaximum - lagMinimum;
    float* s = m_work.data;
    float* e = m_enhanced.data;
    computeCombinedSimilarity(s);
    const int iS = static_cast<int>(std::max_element(s, s + m + 1) - s);
    const float sMax = s[iS];
    enhanceBarLags(s, e);
    const float eMin = *std::min_element(e, e + m + 1);

    float barPeak = 0.0f;
    const int barIndex = findBarPeak(e, barPeak);
    const int partner = findPartnerLag(e, barIndex);
    const int beatsPerBar = findPulsesPerBar(s, e, std::min(barIndex, partner), std::abs(barIndex - partner), eMin);

    const float barConfidence = barPeak > 0.0f ? barPeak : sMax / 2.0f;
    const int b = barPeak > 0.0f ? barIndex : iS;
    const int barLength = static_cast<int>((lagMinimum + b) * static_cast<double>(m_grid.tatum) + 0.5);

    float* novelty = m_work.data;
    computeNovelty(novelty);
    float downbeatConfidence = 0.0f;
    const int pulse = findBarPhase(novelty, 2 * (lagMinimum + b), downbeatConfidence);
    if (pulse < 0)
        return kBeatNoBarLength;

    m_result.iBarLength = barLength;
    m_result.fBarConfidence = barConfidence;
    m_result.iDownbeatPosition =
        static_cast<int>(pulse * static_cast<double>(m_grid.tatum) + 0.5) + m_positions[m_firstOnset];
    m_result.fDownbeatConfidence = downbeatConfidence;
    m_result.iBeatsPerBar = beatsPerBar;
    m_analysed = true;
    return kBeatSuccess;
}

// Lays both features onto the tatum grid and writes the similarity of every
// lag, chroma and bass weighted, to pfS.
void CDownbeat::computeCombinedSimilarity(float* pfS)
{
    const int m = m_grid.lagMaximum - m_grid.lagMinimum;
    resampleToGrid(m_chromaFeature.data);
    resampleToGrid(m_bassFeature.data);
    float* bassSimilarity = m_work.data + kLagCapacity;
    computeLagSimilarity(m_chromaFeature.data, pfS);
    computeLagSimilarity(m_bassFeature.data, bassSimilarity);
    for (int i = 0; i <= m; ++i)
        pfS[i] = (1.0f - kBassWeight) * pfS[i] + kBassWeight * bassSimilarity[i];
}

// A bar lag gains from a good half or double lag: pfE is the similarity plus
// half the better of the two.
void CDownbeat::enhanceBarLags(const float* pfS, float* pfE) const
{
    const int lagMinimum = m_grid.lagMinimum;
    const int m = m_grid.lagMaximum - lagMinimum;
    for (int i = 0; i <= m; ++i)
    {
        const int lag = i + lagMinimum;
        const int half = static_cast<int>(std::round(lag / 2.0 - lagMinimum));
        const int twice = 2 * lag - lagMinimum;
        const bool hasHalf = half >= 0;
        const bool hasTwice = twice <= m;
        float c = 0.0f;
        if (hasHalf && hasTwice)
            c = std::max(pfS[half], pfS[twice]);
        else if (hasHalf)
            c = pfS[half];
        else if (hasTwice)
            c = pfS[twice];
        pfE[i] = pfS[i] + 0.5f * c;
    }
}

// The highest inner local maximum of the enhanced similarity: its index, and
// its value in fPeak (0 and 0 when there is none).
int CDownbeat::findBarPeak(const float* pfE, float& fPeak) const
{
    const int m = m_grid.lagMaximum - m_grid.lagMinimum;
    int index = 0;
    fPeak = 0.0f;
    for (int i = 1; i < m; ++i)
    {
        if (pfE[i] >= pfE[i - 1] && pfE[i] >= pfE[i + 1] && pfE[i] > fPeak)
        {
            index = i;
            fPeak = pfE[i];
        }
    }
    return index;
}

// The partner of the bar lag is the double bar lag, or the half when that is
// stronger or the double lies outside the range.
int CDownbeat::findPartnerLag(const float* pfE, int iBarIndex) const
{
    const int lagMinimum = m_grid.lagMinimum;
    const int m = m_grid.lagMaximum - lagMinimum;
    const int twice = 2 * iBarIndex + lagMinimum;
    const int half = static_cast<int>((iBarIndex + lagMinimum) / 2.0 - lagMinimum + 0.5);
    if (twice > m)
        return half;
    return half > 0 && pfE[half] > pfE[twice] ? half : twice;
}

// The novelty of every pulse, chroma and bass weighted.
void CDownbeat::computeNovelty(float* pfNovelty) const
{
    for (int i = 0; i < m_grid.gridSize; ++i)
        pfNovelty[i] = (1.0f - kBassWeight) * m_chromaFeature[i] + kBassWeight * m_bassFeature[i];
}

int CDownbeat::getResult(DownbeatResult* pResult)
{
    if (!m_analysed)
        return kBeatNotReady;
    if (pResult == nullptr)
        return kBeatInvalidArgument;
    *pResult = m_result;
    return kBeatSuccess;
}

// Lays the per-onset values onto the tatum grid: each onset's value sits on
// its pulse and falls linearly to 0 halfway to the neighbouring onsets. The
// first onset has nothing before it, so its pulse 0 holds 0; two onsets on
// one pulse write nothing new. The grid is scaled to a maximum of 1 and
// replaces the per-onset values.
void CDownbeat::resampleToGrid(float* pfFeature)
{
    const int gridSize = m_grid.gridSize;
    const double tatum = m_grid.tatum;
    float* grid = m_work.data;
    vectorOps.setZero(grid, gridSize);

    const int origin = m_positions[m_firstOnset];
    int next = 1;
    int c = 0;
    float x = 0.0f;
    for (int j = m_firstOnset; j <= m_lastOnset; ++j)
    {
        const double offset = static_cast<double>(m_positions[j]) - origin;
        const int g = std::min(static_cast<int>(offset / tatum + 0.5), gridSize - 1);
        const float y = j == m_lastOnset ? 0.0f : pfFeature[j - m_firstOnset];
        if (g > c)
        {
            const float halfDistance = static_cast<float>(g - c) / 2.0f;
            const float middle = static_cast<float>(c + g) / 2.0f;
            for (; next <= g; ++next)
            {
                const float pulse = static_cast<float>(next);
                if (pulse <= middle)
                    grid[next] = x * (1.0f - (pulse - static_cast<float>(c)) / halfDistance);
                else
                    grid[next] = y * ((pulse - middle) / halfDistance);
            }
            c = g;
        }
        x = y;
    }

    float largest = 0.0f;
    int index = 0;
    vectorOps.findMax(grid, &largest, &index, gridSize);
    if (largest > 0.0f)
    {
        for (int i = 0; i < gridSize; ++i)
            grid[i] /= largest;
    }
    std::copy_n(grid, gridSize, pfFeature);
}

// sim[L] = mean over the grid of 1 - |v[j] - v[j + L]|, for every bar lag L
// of the range; 0 for a lag the grid does not reach.
void CDownbeat::computeLagSimilarity(const float* pfGrid, float* pfSimilarity) const
{
    const int gridSize = m_grid.gridSize;
    for (int lag = m_grid.lagMinimum; lag <= m_grid.lagMaximum; ++lag)
    {
        float similarity = 0.0f;
        if (gridSize > lag)
        {
            const int count = gridSize - lag;
            double sum = 0.0;
            for (int j = 0; j < count; ++j)
                sum += 1.0 - std::fabs(static_cast<double>(pfGrid[j]) - pfGrid[j + lag]);
            similarity = static_cast<float>(sum / count);
        }
        pfSimilarity[lag - m_grid.lagMinimum] = similarity;
    }
}

// Splits the distance between the bar lag and its partner into p = 2..8
// parts and scores how many of the inner division points are local peaks of
// the enhanced or the plain similarity. 1 when no p scores.
int CDownbeat::findPulsesPerBar(const float* pfS, const float* pfE, int iLow, int iDistance, float fEmin) const
{
    if (iDistance <= 0)
        return 1;
    const int m = m_grid.lagMaximum - m_grid.lagMinimum;
    // An index outside the lag range never counts as a smaller neighbour.
    auto isAbove = [m](const float* values, int x, int neighbour) {
        return neighbour >= 0 && neighbour <= m && values[x] > values[neighbour];
    };

    int best = 1;
    float bestScore = 0.0f;
    for (int p = 2; p <= kMostPulsesPerBar; ++p)
    {
        const float k = static_cast<float>(iDistance) / static_cast<float>(p);
        const int q = static_cast<int>(std::max(2.0f, 0.5f * k + 0.5f)) / 2;
        float sum = 0.0f;
        for (int j = 1; j < p; ++j)
        {
            const int step = static_cast<int>(static_cast<float>(j) * k + 0.5f);
            const int x = iLow + step;
            if (x < 0 || x > m)
                continue;
            const int left = x - q;
            const int right = iLow + (step + q) % iDistance;
            const bool peakE = isAbove(pfE, x, left) && isAbove(pfE, x, right);
            const bool peakS = isAbove(pfS, x, left) && isAbove(pfS, x, right);
            if (peakE || peakS)
                sum += pfE[x] - fEmin + 1.0f;
        }
        const float score = sum / static_cast<float>(p);
        if (score > bestScore)
        {
            bestScore = score;
            best = p;
        }
    }
    return best;
}

// For every phase of the stride, sums the kernel-smoothed novelty at the
// pulses of that phase (from the first non-zero one on, away from the grid
// edges); the strongest phase wins, and its strongest pulse in the middle 80 %
// of the grid is the answer (0 when it has none there). -1 for a null array
// or a stride below 1.
int CDownbeat::findBarPhase(const float* pfValues, int iStride, float& fConfidence) const
{
    if (pfValues == nullptr || iStride < 1)
        return -1;
    const int gridSize = m_grid.gridSize;
    const int lowest = static_cast<int>(0.1 * gridSize);
    const int highest = static_cast<int>(0.9 * gridSize);

    float bestScore = -1.0f;
    int bestPulse = 0;
    for (int phase = 0; phase < iStride && phase < gridSize; ++phase)
    {
        int count = 0;
        float sum = 0.0f;
        bool started = false;
        int remembered = -1;
        float rememberedSum = 0.0f;
        for (int x = phase; x < gridSize; x += iStride)
        {
            if (x <= 2 || x >= gridSize - 2)
                continue;
            if (!started && pfValues[x] == 0.0f)
                continue;
            started = true;
            float weighted = 0.0f;
            for (int k = 0; k < 5; ++k)
                weighted += kPhaseKernel[k] * pfValues[x - 2 + k];
            ++count;
            sum += weighted;
            if (x > lowest && x < highest && (remembered < 0 || weighted > rememberedSum))
            {
                remembered = x;
                rememberedSum = weighted;
            }
        }
        const float score = count > 0 ? sum / (static_cast<float>(count + 1) * kPhaseKernelEnergy) : 0.0f;
        if (score > bestScore)
        {
            bestScore = score;
            bestPulse = remembered < 0 ? 0 : remembered;
        }
    }
    fConfidence = std::min(1.0f, bestScore);
    return bestPulse;
}
