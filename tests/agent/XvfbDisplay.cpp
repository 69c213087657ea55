#include "XvfbDisplay.h"


#include <xcb/xcb_icccm.h>

#include <fcntl.h>
#include <unistd.h>

XvfbDisplay::XvfbDisplay()
{
    // Xvfb picks a free display number and writes it to the descriptor given.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return;
    m_server.setProgram(QStringLiteral("Xvfb"));
    m_server.setArguments({QStringLiteral("-displayfd"), QString::number(pipeFds[1]), QStringLiteral("-screen"),
                           QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp")});
    m_server.setChildProcessModifier([fd = pipeFds[1]] { ::fcntl(fd, F_SETFD, 0); });
    m_server.start();
    ::close(pipeFds[1]);
    QByteArray number;
    char c = 0;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number.append(c);
    ::close(pipeFds[0]);
    if (number.isEmpty())
        return;
    m_name = QStringLiteral(":") + QString::fromLatin1(number);
    xcb_connection_t *connection = xcb_connect(m_name.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_ewmh_init_atoms_replies(&m_ewmh, xcb_ewmh_init_atoms(connection, &m_ewmh), nullptr);
    m_connection = connection;
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
}

XvfbDisplay::~XvfbDisplay()
{
    if (m_connection) {
        xcb_ewmh_connection_wipe(&m_ewmh);
        xcb_disconnect(m_connection);
    }
    m_server.terminate();
    m_server.waitForFinished(5000);
}

quint32 XvfbDisplay::createWindow(const QByteArray &wmInstance, const QByteArray &wmClass, qint64 pid)
{
    const xcb_window_t window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0, nullptr);
    const QByteArray both = wmInstance + '\0' + wmClass + '\0';
    xcb_icccm_set_wm_class(m_connection, window, quint32(both.size()), both.constData());
    if (pid > 0)
        xcb_ewmh_set_wm_pid(&m_ewmh, window, quint32(pid));
    xcb_map_window(m_connection, window);
    flush();
    return window;
}

void XvfbDisplay::setTitle(quint32 window, const QString &title)
{
    const QByteArray utf8 = title.toUtf8();
    xcb_ewmh_set_wm_name(&m_ewmh, window, quint32(utf8.size()), utf8.constData());
    flush();
}

void XvfbDisplay::setLegacyTitle(quint32 window, const QByteArray &title)
{
    xcb_icccm_set_wm_name(m_connection, window, XCB_ATOM_STRING, 8, quint32(title.size()), title.constData());
    flush();
}

void XvfbDisplay::activate(quint32 window)
{
    xcb_ewmh_set_active_window(&m_ewmh, 0, window);
    flush();
}
