#pragma once

#include "ActiveWindow.h"

#include <QObject>

// What a desktop's active-window reader tells the session helper: the active window as it
// changes, and the end of the connection to the display.
class ActiveWindowReader : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // False when the display cannot be read.
    virtual bool isValid() const = 0;
    // The active window; window 0 when none is active.
    const ActiveWindow &current() const { return m_current; }
    // How often the display's descriptor woke the reader.
    quint64 wakeups() const { return m_wakeups; }

Q_SIGNALS:
    void changed(const ActiveWindow &window);
    void connectionLost();

protected:
    ActiveWindow m_current;
    quint64 m_wakeups{0};
};
