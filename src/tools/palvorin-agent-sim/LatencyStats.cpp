/*
 * Nearest-rank percentile: with 10 samples and fraction 0.99, the rank is ceil(9.9) = 10, which
 * gives index 9.
 */
#include "LatencyStats.h"

#include <algorithm>
#include <cmath>

double LatencyStats::percentileMs(double fraction)
{
    if (m_samples.empty())
        return 0;
    std::sort(m_samples.begin(), m_samples.end());
    const auto rank = std::size_t(std::ceil(fraction * double(m_samples.size())));
    const std::size_t index = std::min(m_samples.size() - 1, rank == 0 ? 0 : rank - 1);
    return m_samples[index] / 1000.0;
}
