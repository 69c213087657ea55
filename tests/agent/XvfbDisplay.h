#pragma once

#include <QProcess>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

// An Xvfb display of the test's own, and a client connection on which the test plays the
// window manager and the applications: it creates windows and sets their properties.
class XvfbDisplay
{
public:
    XvfbDisplay();
    ~XvfbDisplay();

    bool isValid() const { return m_connection != nullptr; }
    QString name() const { return m_name; }

    quint32 createWindow(const QByteArray &wmInstance, const QByteArray &wmClass, qint64 pid);
    void setTitle(quint32 window, const QString &title);        // _NET_WM_NAME
    void setLegacyTitle(quint32 window, const QByteArray &title); // WM_NAME only
    void activate(quint32 window);                               // root's _NET_ACTIVE_WINDOW
    void flush() { xcb_flush(m_connection); }

private:
    QProcess m_server;
    QString m_name;
    xcb_connection_t *m_connection{nullptr};
    xcb_ewmh_connection_t m_ewmh{};
    xcb_screen_t *m_screen{nullptr};
};
