#pragma once

#include <QtGlobal>

#include <algorithm>
#include <vector>

// Reply latencies of one measuring period, in microseconds.
class LatencyStats
{
public:
    void add(qint64 microseconds) { m_samples.push_back(quint32(std::min<qint64>(microseconds, 0xffffffffLL))); }
    void clear() { m_samples.clear(); }
    std::size_t count() const { return m_samples.size(); }
    // Milliseconds at the given fraction (0.5, 0.99); the largest for 1.0; 0 when empty.
    double percentileMs(double fraction);

private:
    std::vector<quint32> m_samples;
};
