#include "X11ActiveWindow.h"

#include "X11Log.h"

#include <QFileInfo>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <cstdlib>

X11ActiveWindow::X11ActiveWindow(const QString &display, QObject *parent)
    : ActiveWindowReader{parent}
{
    const QByteArray name = display.toLocal8Bit();
    int screenNumber = 0;
    m_connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        qCWarning(lcX11) << "no X display" << display;
        return;
    }
    auto ewmh = std::make_unique<xcb_ewmh_connection_t>();
    xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(m_connection, ewmh.get());
    if (!xcb_ewmh_init_atoms_replies(ewmh.get(), cookies, nullptr)) {
        qCWarning(lcX11) << "EWMH atoms unavailable on" << display;
        return;
    }
    m_ewmh = std::move(ewmh);
    m_root = m_ewmh->screens[screenNumber]->root;
    m_wmName = XCB_ATOM_WM_NAME;
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11ActiveWindow::dispatch);
    readActive();
    xcb_flush(m_connection);
}

X11ActiveWindow::~X11ActiveWindow()
{
    m_notifier.reset();
    if (m_ewmh)
        xcb_ewmh_connection_wipe(m_ewmh.get());
    if (m_connection)
        xcb_disconnect(m_connection);
}

void X11ActiveWindow::dispatch()
{
    ++m_wakeups;
    bool active = false;
    bool titleChanged = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (notify->window == m_root && notify->atom == m_ewmh->_NET_ACTIVE_WINDOW)
                active = true;
            else if (notify->window == m_watched && (notify->atom == m_ewmh->_NET_WM_NAME || notify->atom == m_wmName))
                titleChanged = true;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection)) {
        m_notifier->setEnabled(false);
        qCWarning(lcX11) << "X connection lost";
        Q_EMIT connectionLost();
        return;
    }
    if (active)
        readActive();
    else if (titleChanged)
        readTitle();
    xcb_flush(m_connection);
}

void X11ActiveWindow::watch(quint32 window)
{
    if (window == m_watched)
        return;
    const quint32 none = XCB_EVENT_MASK_NO_EVENT;
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (m_watched != 0 && m_watched != m_root)
        xcb_change_window_attributes(m_connection, m_watched, XCB_CW_EVENT_MASK, &none);
    if (window != 0)
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    m_watched = window;
}

QString X11ActiveWindow::title(quint32 window)
{
    xcb_ewmh_get_utf8_strings_reply_t utf8{};
    if (xcb_ewmh_get_wm_name_reply(m_ewmh.get(), xcb_ewmh_get_wm_name(m_ewmh.get(), window), &utf8, nullptr)) {
        QString text = QString::fromUtf8(utf8.strings, utf8.strings_len);
        xcb_ewmh_get_utf8_strings_reply_wipe(&utf8);
        return text;
    }
    xcb_icccm_get_text_property_reply_t legacy{};
    if (xcb_icccm_get_wm_name_reply(m_connection, xcb_icccm_get_wm_name(m_connection, window), &legacy, nullptr)) {
        QString text = QString::fromLatin1(legacy.name, legacy.name_len);
        xcb_icccm_get_text_property_reply_wipe(&legacy);
        return text;
    }
    return {};
}

void X11ActiveWindow::readActive()
{
    xcb_window_t window = 0;
    if (!xcb_ewmh_get_active_window_reply(m_ewmh.get(), xcb_ewmh_get_active_window(m_ewmh.get(), 0), &window, nullptr))
        window = 0;
    // Watch first, then read: a title set in between still comes as an event.
    watch(window);
    ActiveWindow now;
    now.window = window;
    if (window != 0) {
        uint32_t pid = 0;
        if (xcb_ewmh_get_wm_pid_reply(m_ewmh.get(), xcb_ewmh_get_wm_pid(m_ewmh.get(), window), &pid, nullptr))
            now.pid = pid;
        xcb_icccm_get_wm_class_reply_t wmClass{};
        if (xcb_icccm_get_wm_class_reply(m_connection, xcb_icccm_get_wm_class(m_connection, window), &wmClass, nullptr)) {
            now.wmInstance = QString::fromLocal8Bit(wmClass.instance_name);
            now.wmClass = QString::fromLocal8Bit(wmClass.class_name);
            xcb_icccm_get_wm_class_reply_wipe(&wmClass);
        }
        now.title = title(window);
        if (now.pid > 0)
            now.path = QFileInfo{QStringLiteral("/proc/%1/exe").arg(now.pid)}.symLinkTarget();
        now.application = m_apps.name(now.wmInstance, now.wmClass, now.path);
        if (now.application.isEmpty())
            now.application = now.wmClass.isEmpty() ? QFileInfo{now.path}.fileName() : now.wmClass;
    }
    if (now == m_current)
        return;
    m_current = now;
    Q_EMIT changed(m_current);
}

void X11ActiveWindow::readTitle()
{
    const QString text = title(m_watched);
    if (text == m_current.title)
        return;
    m_current.title = text;
    Q_EMIT changed(m_current);
}
