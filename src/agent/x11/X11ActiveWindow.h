#pragma once

#include "ActiveWindowReader.h"
#include "DesktopApps.h"

#include <QSocketNotifier>

#include <memory>

#include <xcb/xcb_ewmh.h>

// Follows the active window of an X11 desktop through its EWMH properties: the root
// window's _NET_ACTIVE_WINDOW, and the active window's _NET_WM_NAME (or WM_NAME),
// _NET_WM_PID and WM_CLASS. Changes come as PropertyNotify events on the X connection's
// descriptor: nothing is polled.
class X11ActiveWindow : public ActiveWindowReader
{
    Q_OBJECT

public:
    // display: empty for $DISPLAY.
    explicit X11ActiveWindow(const QString &display = {}, QObject *parent = nullptr);
    ~X11ActiveWindow() override;

    bool isValid() const override { return m_ewmh != nullptr; }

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
    DesktopApps m_apps;
};
