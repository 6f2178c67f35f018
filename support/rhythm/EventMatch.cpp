#include "support/rhythm/EventMatch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rhythm
{
EventMatch matchEvents(std::span<const double> reference, std::span<const double> estimate, double window)
{
    EventMatch m;
    if (reference.empty() || estimate.empty())
        return m;
    std::vector<double> ref(reference.begin(), reference.end());
    std::vector<double> est(estimate.begin(), estimate.end());
    std::ranges::sort(ref);
    std::ranges::sort(est);

    // With one window for all events, pairing the earliest open reference
    // with the earliest open estimate in its reach is a maximum matching: any
    // maximum matching can be exchanged into this one pair by pair. The
    // window test is mir_eval's, est - window <= ref <= est + window, so the
    // edges round the same way.
    std::vector<double> errors;
    std::size_t i = 0, j = 0;
    while (i < ref.size() && j < est.size())
    {
        if (ref[i] > est[j] + window)
            ++j;
        else if (ref[i] < est[j] - window)
            ++i;
        else
        {
            errors.push_back(std::abs(est[j] - ref[i]));
            ++i;
            ++j;
        }
    }

    m.matched = static_cast<int>(errors.size());
    m.precision = static_cast<double>(m.matched) / static_cast<double>(est.size());
    m.recall = static_cast<double>(m.matched) / static_cast<double>(ref.size());
    if (m.matched == 0)
        return m;
    m.fMeasure = 2.0 * m.precision * m.recall / (m.precision + m.recall);
    std::ranges::sort(errors);
    const std::size_t n = errors.size();
    m.medianError = n % 2 == 1 ? errors[n / 2] : 0.5 * (errors[n / 2 - 1] + errors[n / 2]);
    m.maxError = errors.back();
    return m;
}
} // namespace rhythm
