/*
 * Turns the tempos of tracked marks into one tempo by counting their beat periods. The constructor
 * fixes the bin range for the sample rate, and findTempo clears the counts, fills them through
 * findBin and converts the fullest bin back with getBinTempo.
 */
#include "beats/tempo/BeatPeriodHistogram.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kSlowest = 50.0f;
constexpr float kFastest = 240.0f;

// A beat period in hundreds of samples.
double hundredsOfSamples(double sampleRate, double tempo)
{
    return 0.6 * sampleRate / tempo;
}
} // namespace

BeatPeriodHistogram::BeatPeriodHistogram(int iSampleRate)
    : m_sampleRate(iSampleRate), m_lowestBin(static_cast<int>(std::floor(hundredsOfSamples(m_sampleRate, kFastest))))
{
    // At 44100 Hz the bins run from 110 to 529, which makes 420 counters.
    const int highestBin = static_cast<int>(hundredsOfSamples(m_sampleRate, kSlowest));
    m_counts.resize(static_cast<std::size_t>(highestBin - m_lowestBin + 1));
}

int BeatPeriodHistogram::findBin(float fTempo) const
{
    const double tenths = std::floor(10.0 * static_cast<double>(fTempo));
    // At 44100 Hz 120 BPM gives 220.5, thus bin 220, which getBinTempo reads as trunc(120.27) =
    // 120.
    return static_cast<int>(std::floor(hundredsOfSamples(m_sampleRate, tenths * 0.1)));
}

float BeatPeriodHistogram::getBinTempo(int iBin) const
{
    return static_cast<float>(std::floor(60.0 * m_sampleRate / (static_cast<double>(iBin) * 100.0)));
}

float BeatPeriodHistogram::findTempo(const BeatMark* pMarks, int iNumOfMarks)
{
    std::fill(m_counts.begin(), m_counts.end(), 0);
    bool counted = false;
    for (int k = 0; k < iNumOfMarks; ++k)
    {
        const float t = pMarks[k].tempo;
        // The strict limits, which NaN also fails, keep the index below within m_counts.
        if (t > kSlowest && t < kFastest)
        {
            ++m_counts[static_cast<std::size_t>(findBin(t) - m_lowestBin)];
            counted = true;
        }
    }
    // An empty histogram holds no period; its first bin would claim 240 BPM.
    if (!counted)
        return 0.0f;
    // On a tie the first maximum wins, which is the shorter period and so the faster tempo.
    const auto fullest = std::max_element(m_counts.begin(), m_counts.end()) - m_counts.begin();
    return getBinTempo(static_cast<int>(fullest) + m_lowestBin);
}
