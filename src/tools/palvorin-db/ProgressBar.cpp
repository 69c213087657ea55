/*
 * Draws a one-line progress bar on stderr that overwrites itself with a carriage return. setDone
 * counts down checkEvery updates before maybeDraw reads the clock, which redraws only after
 * redrawMs; finish draws the final state once and ends the line.
 */
#include "ProgressBar.h"

#include <QByteArray>

#include <cstdio>
#include <unistd.h>

ProgressBar::ProgressBar(qint64 total, bool enabled) : m_total{total}, m_enabled{enabled}
{
    m_clock.start();
}

ProgressBar::~ProgressBar()
{
    // An interrupted load still leaves the cursor on a fresh line.
    if (m_enabled && !m_finished && m_lastDraw >= 0)
        std::fputc('\n', stderr);
}

bool ProgressBar::stderrIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

void ProgressBar::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (!m_enabled)
        return;
    draw();
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void ProgressBar::maybeDraw()
{
    m_countdown = checkEvery;
    const qint64 now = m_clock.elapsed();
    if (now - m_lastDraw < redrawMs)
        return;
    m_lastDraw = now;
    draw();
}

void ProgressBar::draw()
{
    // A total of 0 counts as full. Example: 250 of 1000 rows gives fraction 0.25, filled int(7.5 +
    // 0.5) = 8 of 30 cells, and 25%.
    const double fraction = m_total > 0 ? double(m_done) / double(m_total) : 1.0;
    const int filled = qBound(0, int(fraction * barWidth + 0.5), barWidth);
    // At least 1 ms, so the rate never divides by zero.
    const qint64 ms = qMax<qint64>(1, m_clock.elapsed());
    const qint64 rate = m_done * 1000 / ms;
    QByteArray line = "\r[";
    line += QByteArray(filled, '#');
    line += QByteArray(barWidth - filled, '.');
    line += "] ";
    line += QByteArray::number(int(fraction * 100)).rightJustified(3, ' ');
    line += "%  ";
    line += QByteArray::number(m_done);
    line += '/';
    line += QByteArray::number(m_total);
    line += " rows  ";
    line += QByteArray::number(rate);
    line += " rows/s  ";
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}
