#include "SwayCompositor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kStartMs = 10000;

bool isRoot()
{
    return ::geteuid() == 0;
}

} // namespace

SwayCompositor::SwayCompositor()
{
    const QDir dir{m_dir.path()};
    dir.mkdir(QStringLiteral("run"));
    dir.mkdir(QStringLiteral("home"));
    const QString runtime = dir.filePath(QStringLiteral("run"));
    const QString config = dir.filePath(QStringLiteral("config"));
    QFile file{config};
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the configuration");
        return;
    }
    file.write("xwayland disable\noutput HEADLESS-1 resolution 1024x768\n");
    file.close();
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (isRoot()) {
        for (const QString &path : {m_dir.path(), runtime, dir.filePath(QStringLiteral("home")), config}) {
            if (::chown(QFile::encodeName(path).constData(), kNobody, kNobody) != 0) {
                m_error = QStringLiteral("cannot give %1 to nobody").arg(path);
                return;
            }
        }
    }

    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    m_sway.setProcessEnvironment(env);
    m_sway.setProcessChannelMode(QProcess::MergedChannels);
    run(m_sway, QStringLiteral("sway"), {QStringLiteral("-c"), config});
    if (!m_sway.waitForStarted(kStartMs)) {
        m_error = QStringLiteral("sway did not start: ") + m_sway.errorString();
        return;
    }
    const QDeadlineTimer deadline{kStartMs};
    QString socket;
    while (!deadline.hasExpired() && m_sway.state() == QProcess::Running) {
        const QDir runDir{runtime};
        const QStringList sockets = runDir.entryList({QStringLiteral("wayland-*")}, QDir::System);
        const QStringList ipc = runDir.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
        for (const QString &name : sockets) {
            if (!name.endsWith(u".lock"))
                socket = runDir.filePath(name);
        }
        if (!socket.isEmpty() && !ipc.isEmpty()) {
            m_ipc = runDir.filePath(ipc.first());
            break;
        }
        QTest::qWait(20);
    }
    if (m_ipc.isEmpty()) {
        m_error = QStringLiteral("sway made no sockets: ") + QString::fromLocal8Bit(m_sway.readAll());
        return;
    }
    m_socket = socket;
}

SwayCompositor::~SwayCompositor()
{
    stop();
}

void SwayCompositor::stop()
{
    if (m_sway.state() == QProcess::NotRunning)
        return;
    m_sway.terminate();
    if (!m_sway.waitForFinished(5000)) {
        m_sway.kill();
        m_sway.waitForFinished(5000);
    }
}

void SwayCompositor::run(QProcess &process, const QString &program, const QStringList &arguments)
{
    if (isRoot()) {
        // The compositor ends with the test, even one that crashes.
        process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                             QStringLiteral("--clear-groups"), QStringLiteral("--pdeathsig=TERM"),
                                                             program}
                                                     + arguments);
    } else {
        process.start(program, arguments);
    }
}

bool SwayCompositor::command(const QString &command)
{
    QProcess swaymsg;
    run(swaymsg, QStringLiteral("swaymsg"), {QStringLiteral("-s"), m_ipc, command});
    return swaymsg.waitForFinished(5000) && swaymsg.exitStatus() == QProcess::NormalExit && swaymsg.exitCode() == 0;
}

QByteArray SwayCompositor::tree()
{
    QProcess swaymsg;
    run(swaymsg, QStringLiteral("swaymsg"), {QStringLiteral("-s"), m_ipc, QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
    swaymsg.waitForFinished(5000);
    return swaymsg.readAllStandardOutput();
}
