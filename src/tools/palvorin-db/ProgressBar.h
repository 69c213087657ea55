#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// A one-line progress bar on stderr, redrawn at most ten times a second. Disabled, it
// costs one comparison per update.
class ProgressBar
{
public:
    ProgressBar(qint64 total, bool enabled);
    ~ProgressBar();
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    // Whether stderr is a terminal (the default for showing the bar).
    static bool stderrIsTerminal();

    void setDone(qint64 done)
    {
        m_done = done;
        if (m_enabled && --m_countdown <= 0)
            maybeDraw();
    }
    void step() { setDone(m_done + 1); }
    void finish();      // final state and a line break
    qint64 elapsedMs() const { return m_clock.elapsed(); }

private:
    static constexpr int checkEvery = 4096;     // rows between clock reads
    static constexpr qint64 redrawMs = 100;
    static constexpr int barWidth = 30;

    void maybeDraw();
    void draw();

    qint64 m_total{0};
    qint64 m_done{0};
    bool m_enabled{false};
    bool m_finished{false};
    int m_countdown{checkEvery};
    qint64 m_lastDraw{-redrawMs};
    QElapsedTimer m_clock;
};
