#pragma once

#include <QTimer>

// Holds a timer off for a scope: stopped at once, started again at the end when it was
// running before. The workstation timer is held off while entries are removed, so that
// it never meets a half-removed one.
class TimerPause
{
public:
    explicit TimerPause(QTimer &timer) : m_timer{timer}, m_wasActive{timer.isActive()} { m_timer.stop(); }
    ~TimerPause()
    {
        if (m_wasActive)
            m_timer.start();
    }
    TimerPause(const TimerPause &) = delete;
    TimerPause &operator=(const TimerPause &) = delete;

private:
    QTimer &m_timer;
    bool m_wasActive{false};
};
