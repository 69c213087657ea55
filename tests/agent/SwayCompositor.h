#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A headless sway of the test's own, with a configuration of its own and no input devices,
// in fresh runtime and home folders. sway refuses to run as root: a test run as root starts
// it, and speaks to its IPC socket, as user nobody. The process is stopped by the destructor.
class SwayCompositor
{
public:
    SwayCompositor();
    ~SwayCompositor();

    bool isValid() const { return !m_socket.isEmpty(); }
    QString error() const { return m_error; }
    QString socket() const { return m_socket; }   // absolute path of the Wayland socket

    // A sway command through swaymsg; false when sway refuses it.
    bool command(const QString &command);
    // The window tree as swaymsg prints it (JSON).
    QByteArray tree();
    void stop();

private:
    void run(QProcess &process, const QString &program, const QStringList &arguments);

    QTemporaryDir m_dir;
    QProcess m_sway;
    QString m_socket;
    QString m_ipc;
    QString m_error;
};
