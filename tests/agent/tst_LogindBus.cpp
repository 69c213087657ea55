// logind over D-Bus: the session source and the executor's calls against a mock of logind
// (python3-dbusmock's logind template) on a private bus of the test's own, which the agent's
// code finds through DBUS_SYSTEM_BUS_ADDRESS. Nothing reaches the machine's own logind: the
// environment points at the private bus before any bus is opened, and every test first checks
// that the "system bus" answers as the mock.
#include "EventLoop.h"
#include "LogindExecutor.h"
#include "LogindSessionSource.h"
#include "SdBusLogindCalls.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <systemd/sd-bus.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kPython = "/usr/bin/python3";
constexpr const char *kLogind = "org.freedesktop.login1";
constexpr const char *kManagerPath = "/org/freedesktop/login1";
constexpr const char *kMock = "org.freedesktop.DBus.Mock";
constexpr const char *kSessionIface = "org.freedesktop.login1.Session";

// A bus like the system's: any local user may own names and call anything.
constexpr auto kBusConfig =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>system</type>\n"
    "  <listen>unix:path=%1</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow user=\"*\"/>\n"
    "    <allow own=\"*\"/>\n"
    "    <allow send_type=\"method_call\"/>\n"
    "    <allow send_type=\"signal\"/>\n"
    "    <allow send_type=\"method_return\"/>\n"
    "    <allow send_type=\"error\"/>\n"
    "    <allow receive_type=\"method_call\"/>\n"
    "    <allow receive_type=\"signal\"/>\n"
    "    <allow receive_type=\"method_return\"/>\n"
    "    <allow receive_type=\"error\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

struct BusDeleter
{
    void operator()(sd_bus *bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusDeleter>;

QString sessionPath(const QString &id)
{
    return u"/org/freedesktop/login1/session/"_s + id;
}

} // namespace

class tst_LogindBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void sessionsListed();
    void sessionChangesFollowed();
    void commands_data();
    void commands();
    void refusalReported();
    void agentProcess();

private:
    // The test's own connection to the private bus, to steer the mock.
    Bus control();
    // Checks through the code's own way to the system bus that it is the mock.
    bool systemBusIsTheMock();
    void addSession(const QString &id, quint32 uid, const QString &user, bool active);
    void setProperty(const QString &id, const char *name, const QString &value);
    void removeSession(const QString &id);
    void emitManagerSignal(const char *name, const QString &id);
    // Lines of the mock's call log for logind's power and log-off methods, since init().
    QStringList powerCalls();

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QProcess m_mock;
    QByteArray m_address;
    qint64 m_logOffset{0};
};

void tst_LogindBus::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFile::exists(QString::fromLatin1(kPython)), "python3 is needed (scripts/setup)");
    QFile config{m_dir.filePath(u"bus.conf"_s)};
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QString::fromLatin1(kBusConfig).arg(m_dir.filePath(u"system_bus_socket"_s)).toUtf8());
    config.close();

    m_daemon.setProgram(u"dbus-daemon"_s);
    m_daemon.setArguments({u"--config-file="_s + config.fileName(), u"--nofork"_s, u"--print-address=1"_s});
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start();
    QVERIFY2(m_daemon.waitForStarted(), "dbus-daemon is needed (scripts/setup)");
    QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 15000);
    m_address = m_daemon.readLine().trimmed();
    QVERIFY2(m_address.startsWith(QByteArray{"unix:path=" + QFile::encodeName(m_dir.path())}), m_address.constData());

    // From here on the agent's code sees the private bus as the system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, QString::fromUtf8(m_address));
    m_mock.setProcessEnvironment(env);
    m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_mock.start(QString::fromLatin1(kPython),
                 {u"-m"_s, u"dbusmock"_s, u"--system"_s, u"--template"_s, u"logind"_s, u"--logfile"_s, m_dir.filePath(u"calls.log"_s)});
    QVERIFY(m_mock.waitForStarted());
    QTRY_VERIFY2_WITH_TIMEOUT(systemBusIsTheMock(), "python3-dbusmock's logind mock did not come up (scripts/setup)", 20000);
}

void tst_LogindBus::cleanupTestCase()
{
    for (QProcess *process : {&m_mock, &m_daemon}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }
}

void tst_LogindBus::init()
{
    QVERIFY(systemBusIsTheMock());
    m_logOffset = QFileInfo{m_dir.filePath(u"calls.log"_s)}.size();
}

Bus tst_LogindBus::control()
{
    sd_bus *bus = nullptr;
    if (sd_bus_new(&bus) < 0)
        return {};
    Bus owned{bus};
    if (sd_bus_set_address(bus, m_address.constData()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0)
        return {};
    return owned;
}

bool tst_LogindBus::systemBusIsTheMock()
{
    sd_bus *bus = nullptr;
    if (sd_bus_open_system(&bus) < 0)
        return false;
    Bus owned{bus};
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message *reply = nullptr;
    const int r = sd_bus_call_method(bus, kLogind, kManagerPath, kMock, "GetCalls", &error, &reply, "");
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return r >= 0;
}

void tst_LogindBus::addSession(const QString &id, quint32 uid, const QString &user, bool active)
{
    const Bus bus = control();
    QVERIFY(bus);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int r = sd_bus_call_method(bus.get(), kLogind, kManagerPath, kMock, "AddSession", &error, nullptr, "ssusb",
                                     id.toUtf8().constData(), "seat0", uid, user.toUtf8().constData(), int(active));
    const QByteArray why = error.message ? QByteArray{error.message} : QByteArray{};
    sd_bus_error_free(&error);
    QVERIFY2(r >= 0, why.constData());
}

void tst_LogindBus::setProperty(const QString &id, const char *name, const QString &value)
{
    const Bus bus = control();
    QVERIFY(bus);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int r = sd_bus_set_property(bus.get(), kLogind, sessionPath(id).toUtf8().constData(), kSessionIface, name, &error,
                                      "s", value.toUtf8().constData());
    const QByteArray why = error.message ? QByteArray{error.message} : QByteArray{};
    sd_bus_error_free(&error);
    QVERIFY2(r >= 0, why.constData());
}

void tst_LogindBus::removeSession(const QString &id)
{
    const Bus bus = control();
    QVERIFY(bus);
    QVERIFY(sd_bus_call_method(bus.get(), kLogind, kManagerPath, kMock, "RemoveObject", nullptr, nullptr, "o",
                               sessionPath(id).toUtf8().constData()) >= 0);
}

void tst_LogindBus::emitManagerSignal(const char *name, const QString &id)
{
    const Bus bus = control();
    QVERIFY(bus);
    const QByteArray sessionId = id.toUtf8();
    const QByteArray path = sessionPath(id).toUtf8();
    QVERIFY(sd_bus_call_method(bus.get(), kLogind, kManagerPath, kMock, "EmitSignal", nullptr, nullptr, "sssav",
                               "org.freedesktop.login1.Manager", name, "so", 2, "s", sessionId.constData(), "o",
                               path.constData()) >= 0);
}

QStringList tst_LogindBus::powerCalls()
{
    QFile log{m_dir.filePath(u"calls.log"_s)};
    if (!log.open(QIODevice::ReadOnly) || !log.seek(m_logOffset))
        return {};
    QStringList calls;
    for (const QByteArray &line : log.readAll().split('\n')) {
        // "<time> <method> <arguments>"
        const QString call = QString::fromUtf8(line).section(u' ', 1);
        for (const char *method : {"PowerOff", "Reboot", "TerminateUser", "TerminateSession", "KillUser", "KillSession"}) {
            if (call.startsWith(QLatin1String(method) + u' ') || call == QLatin1String(method))
                calls.append(call);
        }
    }
    return calls;
}

void tst_LogindBus::sessionsListed()
{
    addSession(u"c1"_s, 0, u"root"_s, true);
    setProperty(u"c1"_s, "Type", u"x11"_s);
    addSession(u"c2"_s, 65534, u"nobody"_s, false);
    setProperty(u"c2"_s, "Type", u"tty"_s);
    setProperty(u"c2"_s, "TTY", u"tty3"_s);
    addSession(u"c3"_s, 1, u"daemon"_s, true);
    setProperty(u"c3"_s, "Class", u"greeter"_s);
    addSession(u"c4"_s, 2, u"bin"_s, false);
    setProperty(u"c4"_s, "State", u"closing"_s);
    addSession(u"c5"_s, 3, u"sys"_s, true);
    setProperty(u"c5"_s, "Type", u"wayland"_s);
    setProperty(u"c5"_s, "RemoteHost", u"192.0.2.5"_s);

    SdBusLogindCalls bus;
    LogindSessionSource source{&bus};
    const std::vector<SessionInfo> sessions = source.sessions();
    QStringList seen;
    for (const SessionInfo &s : sessions) {
        seen.append(u"%1 %2 %3 %4 %5 %6 [%7]"_s.arg(QString::fromStdString(s.id), QString::fromStdString(s.user))
                        .arg(s.uid)
                        .arg(s.kind == SessionInfo::Kind::Graphical ? u"graphical"_s : u"text"_s)
                        .arg(s.display == SessionInfo::Display::X11       ? u"x11"_s
                             : s.display == SessionInfo::Display::Wayland ? u"wayland"_s
                                                                          : u"-"_s,
                             QString::fromStdString(s.tty), QString::fromStdString(s.remoteHost)));
    }
    QCOMPARE(seen, (QStringList{u"c1 root 0 graphical x11  []"_s, u"c2 nobody 65534 text - tty3 []"_s,
                                u"c5 sys 3 graphical wayland  [192.0.2.5]"_s}));
    for (const QString &id : {u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s, u"c5"_s})
        removeSession(id);
}

void tst_LogindBus::sessionChangesFollowed()
{
    SdBusLogindCalls bus;
    LogindSessionSource source{&bus};
    QVERIFY(source.sessions().empty());
    int changed = 0;
    source.changed.connect([&] { ++changed; });

    addSession(u"c7"_s, 65534, u"nobody"_s, true);
    emitManagerSignal("SessionNew", u"c7"_s);
    QVERIFY(EventLoop::runUntil([&] { return changed == 1; }, 5000));
    QCOMPARE(source.sessions().size(), 1u);
    QCOMPARE(source.sessions().front().user, "nobody");

    // A signal that comes while the agent waits for a reply of its own is read off the socket
    // with that reply and waits in sd-bus's queue: it is still seen.
    removeSession(u"c7"_s);
    emitManagerSignal("SessionRemoved", u"c7"_s);
    std::string error;
    QVERIFY2(bus.sessions(&error).has_value(), error.c_str());
    QVERIFY(EventLoop::runUntil([&] { return changed == 2; }, 5000));
    QVERIFY(source.sessions().empty());
}

void tst_LogindBus::commands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("OFF 0 powers off") << u"OFF"_s << u"0"_s << QStringList{u"PowerOff False"_s};
    QTest::newRow("OFF 1 restarts") << u"OFF"_s << u"1"_s << QStringList{u"Reboot False"_s};
    QTest::newRow("OFF 2 calls nothing") << u"OFF"_s << u"2"_s << QStringList{};
    QTest::newRow("LOGOUT ends the user's sessions") << u"LOGOUT"_s << u"nobody"_s << QStringList{u"TerminateUser 65534"_s};
    QTest::newRow("LOGOUT of no such user calls nothing") << u"LOGOUT"_s << u"nobody; reboot"_s << QStringList{};
}

void tst_LogindBus::commands()
{
    QFETCH(QString, command);
    QFETCH(QString, argument);
    QFETCH(QStringList, expected);
    SdBusLogindCalls bus;
    LogindExecutor executor{bus};
    const bool ok = command == u"OFF" ? executor.shutDown(argument.toInt()) : executor.logOut(argument.toStdString());
    QCOMPARE(ok, !expected.isEmpty());
    QCOMPARE(powerCalls(), expected);   // the mock logs a call before it answers
}

// logind refusing (polkit says no) is a failure the executor reports, not a success.
void tst_LogindBus::refusalReported()
{
    const auto replace = [this](const char *code) {
        const Bus bus = control();
        QVERIFY(bus);
        QVERIFY(sd_bus_call_method(bus.get(), kLogind, kManagerPath, kMock, "AddMethod", nullptr, nullptr, "sssss",
                                   "org.freedesktop.login1.Manager", "PowerOff", "b", "", code) >= 0);
    };
    replace("raise dbus.exceptions.DBusException('Interactive authentication required.', "
            "name='org.freedesktop.DBus.Error.InteractiveAuthorizationRequired')");
    SdBusLogindCalls bus;
    std::string error;
    QVERIFY(!bus.powerOff(false, &error));
    QCOMPARE(QString::fromStdString(error), u"Interactive authentication required."_s);
    LogindExecutor executor{bus};
    QVERIFY(!executor.shutDown(0));
    replace("");
}

// The agent itself, with logind's session source and executor, the mock as its system bus and
// the test as its console on 127.0.0.1: the mocked users reach the report, and the console's
// LOGOUT and OFF reach logind. The sessions have no terminal, so no notice is written to one.
void tst_LogindBus::agentProcess()
{
    addSession(u"c11"_s, 0, u"root"_s, true);
    setProperty(u"c11"_s, "Type", u"x11"_s);
    addSession(u"c12"_s, 65534, u"nobody"_s, true);

    QTcpServer console;
    QVERIFY(console.listen(QHostAddress::LocalHost));
    QByteArray lastMessage;
    QByteArray command;   // the next reply's command, given once
    QTcpSocket *agentSocket = nullptr;
    connect(&console, &QTcpServer::newConnection, this, [&] {
        agentSocket = console.nextPendingConnection();
        connect(agentSocket, &QTcpSocket::readyRead, this, [&, socket = agentSocket] {
            lastMessage = socket->readAll();
            socket->write(std::exchange(command, {}) + '\r');
        });
    });

    QFile config{m_dir.filePath(u"agent.conf"_s)};
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("[agent]\nConsoleHost=127.0.0.1\nPort=" + QByteArray::number(console.serverPort())
                 + "\nHostName=buspc\nInterval=100\nNoticeSeconds=0\nSocketPath=" + m_dir.filePath(u"helpers.sock"_s).toUtf8()
                 + "\nStateDir=" + m_dir.filePath(u"state"_s).toUtf8() + "\n");
    config.close();
    QProcess agent;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, QString::fromUtf8(m_address));
    agent.setProcessEnvironment(env);
    agent.setProcessChannelMode(QProcess::ForwardedChannels);
    agent.start(qEnvironmentVariable("PALVORIN_STAGE_DIR") + u"/palvorin-agent"_s, {u"--config"_s, config.fileName()});
    QVERIFY(agent.waitForStarted(5000));
    const auto stopAgent = qScopeGuard([&] {
        agent.terminate();
        if (!agent.waitForFinished(5000))
            agent.kill();
    });

    // Session report: one line per session, the user first.
    QTRY_VERIFY_WITH_TIMEOUT(lastMessage.contains("\troot\t") && lastMessage.contains("\rnobody\t"), 10000);
    QVERIFY2(lastMessage.startsWith("buspc\tbuspc\t"), lastMessage.constData());

    command = "LOGOUT\tnobody";
    QTRY_COMPARE(powerCalls(), QStringList{u"TerminateUser 65534"_s});
    command = "OFF\t1";
    QTRY_COMPARE(powerCalls(), (QStringList{u"TerminateUser 65534"_s, u"Reboot False"_s}));
    command = "OFF\t0";
    QTRY_COMPARE(powerCalls(), (QStringList{u"TerminateUser 65534"_s, u"Reboot False"_s, u"PowerOff False"_s}));
    QCOMPARE(agent.state(), QProcess::Running);

    for (const QString &id : {u"c11"_s, u"c12"_s})
        removeSession(id);
}

QTEST_GUILESS_MAIN(tst_LogindBus)
#include "tst_LogindBus.moc"
