#pragma once

#include "ActiveWindow.h"
#include "DesktopApps.h"

#include <QObject>
#include <QSocketNotifier>

#include <memory>

#include <xcb/xcb_ewmh.h>

// Follows the active window of an X11 desktop through its EWMH properties: the root
// window's _NET_ACTIVE_WINDOW, and the active window's _NET_WM_NAME (or WM_NAME),
// _NET_WM_PID and WM_CLASS. Changes come as PropertyNotify events on the X connection's
// descriptor: nothing is polled.
class X11ActiveWindow : public QObject
{
    Q_OBJECT

public:
    // display: empty for $DISPLAY.
    explicit X11ActiveWindow(const QString &display = {}, QObject *parent = nullptr);
    ~X11ActiveWindow() override;

    bool isValid() const { return m_ewmh != nullptr; }
    const ActiveWindow &current() const { return m_current; }
    quint64 wakeups() const { return m_wakeups; }

Q_SIGNALS:
    void changed(const ActiveWindow &window);
    void connectionLost();

private:
    void dispatch();
    void readActive();
    void readTitle();
    void watch(quint32 window);
    QString title(quint32 window);

    xcb_connection_t *m_connection{nullptr};
    std::unique_ptr<xcb_ewmh_connection_t> m_ewmh;
    std::unique_ptr<QSocketNotifier> m_notifier;
    quint32 m_root{0};
    quint32 m_watched{0};
    quint32 m_wmName{0};
    ActiveWindow m_current;
    DesktopApps m_apps;
    quint64 m_wakeups{0};
};
