// The agent process against the console's agent link on 127.0.0.1, with its sessions
// from a file and its commands written down instead of carried out.
#include "../console/agentlink/AgentLinkFixture.h"
#include "XvfbDisplay.h"

#include "agentlink/AgentLink.h"
#include "agentlink/ListaPuestos.h"
#include "agentlink/TSelPuestos.h"
#include "agentlink/TTareaCliente.h"
#include "agentlink/WorkstationMemoryStore.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QMutexLocker>
#include <QProcess>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

namespace {

constexpr int kCycle = 200;   // ms: console pump and agent interval, kept short

// The console's agent link over a one-workstation table; port 0 takes a free one.
struct Console
{
    explicit Console(quint16 port = 0)
    {
        store.add(u"AGENTPC"_qs);
        table = std::make_unique<ListaPuestos>(store);
        table->setIntervaloPing(kCycle);
        table->CargarPuestos(true);
        link = std::make_unique<AgentLink>(*table);
        link->TimerPuestos.setInterval(kCycle);
        link->TimerPuestos.start();
        QVERIFY(link->activarServidor(QHostAddress::LocalHost, port));
        received = std::make_unique<QSignalSpy>(link.get(), &AgentLink::mensajeRecibido);
    }

    template<typename F>
    auto read(F &&f)
    {
        const ListaPuestos::Locked entries = table->locked();
        return f(*entries.at(0));
    }
    QStringList lines() { return read([](TTareaCliente &e) { return e.Lineas; }); }
    QStringList chatTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &call : *received)
            texts.append(call.at(2).toString() + u':' + call.at(3).toString());
        return texts;
    }

    WorkstationMemoryStore store;
    std::unique_ptr<ListaPuestos> table;
    std::unique_ptr<AgentLink> link;
    std::unique_ptr<QSignalSpy> received;
};

// The helper of a graphical session, played by the test over the service's socket.
struct Helper
{
    explicit Helper(const QString &path)
    {
        socket.connectToServer(path);
        QVERIFY(socket.waitForConnected(5000));
    }
    void send(const QByteArray &line)
    {
        socket.write(line + '\n');
        QVERIFY(socket.waitForBytesWritten(5000));
    }
    // Lines from the service until one starting with the prefix (or a timeout).
    QByteArray waitFor(const QByteArray &prefix)
    {
        QDeadlineTimer deadline{15000};
        while (!deadline.hasExpired()) {
            while (socket.canReadLine()) {
                const QByteArray line = socket.readLine().chopped(1);
                seen.append(line);
                if (line.startsWith(prefix))
                    return line;
            }
            socket.waitForReadyRead(100);
        }
        return {};
    }

    QLocalSocket socket;
    QList<QByteArray> seen;
};

} // namespace

class tst_AgentConsole : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void sessionsAndTitlesReachTable();
    void realHelperOnX11();
    void commandsReachExecutor_data();
    void commandsReachExecutor();
    void unknownHostAndBadCommandsAreHarmless();
    void chatBothWaysAcrossConsoleRestart();

private:
    void writeSessions(const QByteArray &json);
    void startAgent();
    QStringList recorded();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Console> m_console;
    std::unique_ptr<QProcess> m_agent;
};

void tst_AgentConsole::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_console = std::make_unique<Console>();
    writeSessions(QByteArray{});
}

void tst_AgentConsole::cleanup()
{
    if (m_agent) {
        m_agent->terminate();
        QVERIFY(m_agent->waitForFinished(10000));
        if (QTest::currentTestFailed())
            qWarning().noquote() << m_agent->readAllStandardError();
    }
    m_agent.reset();
    m_console.reset();
    m_dir.reset();
}

void tst_AgentConsole::writeSessions(const QByteArray &json)
{
    const QByteArray uid = QByteArray::number(::getuid());
    const QByteArray text = json.isEmpty()
        ? "{\"sessions\": ["
          "{\"id\": \"2\", \"user\": \"ana\", \"uid\": " + uid + ", \"kind\": \"graphical\", \"display\": \"x11\"},"
          "{\"id\": \"5\", \"user\": \"eva\", \"uid\": 4001, \"kind\": \"graphical\", \"display\": \"wayland\"},"
          "{\"id\": \"7\", \"user\": \"luis\", \"uid\": 4002, \"kind\": \"text\", \"tty\": \"tty2\"}]}"
        : json;
    QSaveFile file{m_dir->filePath(u"sessions.json"_qs)};
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    QVERIFY(file.commit());
}

void tst_AgentConsole::startAgent()
{
    QFile config{m_dir->filePath(u"agent.conf"_qs)};
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("[agent]\nConsoleHost=127.0.0.1\nPort=" + QByteArray::number(m_console->link->SS.serverPort())
                 + "\nHostName=agentpc\nLabel=Aula 1\nInterval=" + QByteArray::number(kCycle)
                 + "\nBackoffMax=400\nNoticeSeconds=0\nSessionSource=file:" + m_dir->filePath(u"sessions.json"_qs).toUtf8()
                 + "\nExecutor=record:" + m_dir->filePath(u"commands.log"_qs).toUtf8()
                 + "\nSocketPath=" + m_dir->filePath(u"helpers.sock"_qs).toUtf8()
                 + "\nStateDir=" + m_dir->filePath(u"state"_qs).toUtf8() + "\n");
    config.close();
    m_agent = std::make_unique<QProcess>();
    m_agent->setProgram(qEnvironmentVariable("PALVORIN_STAGE_DIR") + u"/palvorin-agent"_qs);
    m_agent->setArguments({u"--config"_qs, config.fileName()});
    m_agent->start();
    QVERIFY(m_agent->waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir->filePath(u"helpers.sock"_qs)), 10000);
}

QStringList tst_AgentConsole::recorded()
{
    QFile file{m_dir->filePath(u"commands.log"_qs)};
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void tst_AgentConsole::sessionsAndTitlesReachTable()
{
    startAgent();
    // Without a helper a graphical session's application is unknown; a text one shows its tty.
    const QStringList initial{u"ana\t(desconocida)\t\t"_qs, u"eva\t(desconocida)\t\t"_qs, u"luis\t\t\ttty2"_qs};
    QTRY_COMPARE_WITH_TIMEOUT(m_console->lines(), initial, 10000);
    QCOMPARE(m_console->read([](TTareaCliente &e) { return e.Etiqueta; }), u"Aula 1"_qs);
    QVERIFY(!m_console->read([](TTareaCliente &e) { return e.SinConexion; }));

    Helper helper{m_dir->filePath(u"helpers.sock"_qs)};
    helper.send("WINDOW\tEditor de textos\t/usr/bin/gedit\tnotas.txt – Editor");
    QTRY_COMPARE_WITH_TIMEOUT(m_console->lines().value(0), u"ana\tEditor de textos\t/usr/bin/gedit\tnotas.txt – Editor"_qs, 5000);
    helper.send("WINDOW\tEditor de textos\t/usr/bin/gedit\tcarta.txt – Editor");
    QTRY_COMPARE_WITH_TIMEOUT(m_console->lines().value(0), u"ana\tEditor de textos\t/usr/bin/gedit\tcarta.txt – Editor"_qs, 5000);

    // A session that ends leaves the report; its helper's activity goes with it.
    writeSessions("{\"sessions\": [{\"id\": \"7\", \"user\": \"luis\", \"uid\": 4002, \"kind\": \"text\", \"tty\": \"pts/1\","
                  "\"remoteHost\": \"192.0.2.7\"}]}");
    QTRY_COMPARE_WITH_TIMEOUT(m_console->lines(), QStringList{u"luis\t\t\tpts/1 192.0.2.7"_qs}, 5000);
}

// The whole chain as on a workstation: the session helper reads the active window of an X
// display, the service takes it over the helpers' socket (checking who the helper is), and
// the console's table gets application, path and title, and each change of the title.
void tst_AgentConsole::realHelperOnX11()
{
    XvfbDisplay display;
    QVERIFY(display.isValid());
    const quint32 window = display.createWindow("informe", "InformeViewer", QCoreApplication::applicationPid());
    display.setTitle(window, u"informe – 1.pdf"_qs);
    display.activate(window);
    display.flush();
    startAgent();

    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_qs, display.name());
    env.insert(u"XDG_SESSION_TYPE"_qs, u"x11"_qs);
    env.remove(u"WAYLAND_DISPLAY"_qs);
    env.insert(u"XDG_DATA_HOME"_qs, m_dir->filePath(u"data"_qs));   // no .desktop file matches
    env.insert(u"XDG_DATA_DIRS"_qs, m_dir->filePath(u"data"_qs));
    env.insert(u"XDG_RUNTIME_DIR"_qs, m_dir->path());
    helper.setProcessEnvironment(env);
    helper.start(qEnvironmentVariable("PALVORIN_STAGE_DIR") + u"/palvorin-agent-session"_qs,
                 {u"--socket"_qs, m_dir->filePath(u"helpers.sock"_qs)});
    QVERIFY(helper.waitForStarted(5000));
    const auto stop = qScopeGuard([&] {
        helper.terminate();
        helper.waitForFinished(5000);
        if (QTest::currentTestFailed())
            qWarning().noquote() << helper.readAllStandardError();
    });

    const QString path = QFileInfo{QCoreApplication::applicationFilePath()}.canonicalFilePath();
    const QString line = u"ana\tInformeViewer\t"_qs + path + u"\tinforme – 1.pdf"_qs;
    QTRY_COMPARE_WITH_TIMEOUT(m_console->lines().value(0), line, 15000);
    display.setTitle(window, u"informe – 2.pdf"_qs);
    display.flush();
    QTRY_COMPARE_WITH_TIMEOUT(m_console->lines().value(0), u"ana\tInformeViewer\t"_qs + path + u"\tinforme – 2.pdf"_qs, 5000);
}

void tst_AgentConsole::commandsReachExecutor_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("OFF 0") << int(TTareaCliente::CommandState::ShutDown) << 0 << QString{}
                           << QStringList{u"NOTICE\tluis\tEl supervisor va a apagar este equipo en 0 segundos. Guarde su trabajo."_qs,
                                          u"OFF\t0"_qs};
    QTest::newRow("OFF 1") << int(TTareaCliente::CommandState::ShutDown) << 1 << QString{}
                           << QStringList{u"NOTICE\tluis\tEl supervisor va a reiniciar este equipo en 0 segundos. Guarde su trabajo."_qs,
                                          u"OFF\t1"_qs};
    QTest::newRow("LOGOUT") << int(TTareaCliente::CommandState::LogOff) << 0 << u"eva"_qs << QStringList{u"LOGOUT\teva"_qs};
}

void tst_AgentConsole::commandsReachExecutor()
{
    QFETCH(int, state);
    QFETCH(int, mode);
    QFETCH(QString, user);
    QFETCH(QStringList, expected);
    writeSessions("{\"sessions\": ["
                  "{\"id\": \"5\", \"user\": \"eva\", \"uid\": 4001, \"kind\": \"graphical\", \"display\": \"wayland\"},"
                  "{\"id\": \"7\", \"user\": \"luis\", \"uid\": 4002, \"kind\": \"text\", \"tty\": \"luis\"}]}");
    startAgent();
    QTRY_COMPARE_WITH_TIMEOUT(m_console->lines().size(), 2, 10000);
    m_console->read([&](TTareaCliente &e) {
        e.ModoApagado = mode;
        e.UsuarioDestino = user;
        e.EstadoComando = TTareaCliente::CommandState(state);
        return 0;
    });
    QTRY_COMPARE_WITH_TIMEOUT(recorded(), expected, 10000);
    // Offered for a whole console cycle and seen by more than one message, it is still
    // carried out once: wait until several more messages have been answered.
    const quint64 after = m_console->link->SS.messages();
    QTRY_VERIFY_WITH_TIMEOUT(m_console->link->SS.messages() >= after + 4, 10000);
    QCOMPARE(recorded(), expected);
}

void tst_AgentConsole::unknownHostAndBadCommandsAreHarmless()
{
    startAgent();
    QTRY_COMPARE_WITH_TIMEOUT(m_console->lines().size(), 3, 10000);
    // A LOGOUT for a user with no session here, an unknown mode and a command of no meaning.
    m_console->read([](TTareaCliente &e) {
        e.UsuarioDestino = u"nadie"_qs;
        e.EstadoComando = TTareaCliente::CommandState::LogOff;
        return 0;
    });
    // Each order waits in the entry until a reply has carried it to the agent.
    const auto carried = [this] {
        return m_console->read([](TTareaCliente &e) { return e.EstadoComando == TTareaCliente::CommandState::Ping; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(carried(), 5000);
    m_console->read([](TTareaCliente &e) {
        e.ModoApagado = 7;
        e.EstadoComando = TTareaCliente::CommandState::ShutDown;
        return 0;
    });
    QTRY_VERIFY_WITH_TIMEOUT(carried(), 5000);
    const quint64 after = m_console->link->SS.messages();
    QTRY_VERIFY_WITH_TIMEOUT(m_console->link->SS.messages() >= after + 3, 10000);
    QCOMPARE(recorded(), QStringList{});
    QCOMPARE(m_agent->state(), QProcess::Running);
}

void tst_AgentConsole::chatBothWaysAcrossConsoleRestart()
{
    startAgent();
    QTRY_COMPARE_WITH_TIMEOUT(m_console->lines().size(), 3, 10000);
    Helper helper{m_dir->filePath(u"helpers.sock"_qs)};

    // Supervisor to user, one line after another.
    for (const QString &text : {u"hola ana"_qs, u"¿todo bien?"_qs}) {
        m_console->table->EncolarMensaje(text, u"AGENTPC"_qs, u"ana"_qs);
        QCOMPARE(helper.waitFor("MSG\t"), (u"MSG\t"_qs + text).toUtf8());
    }

    // User to supervisor: three lines typed at once reach the queue one by one, in order.
    helper.send("CHAT\th1\t1\tuno");
    helper.send("CHAT\th1\t2\tdos");
    helper.send("CHAT\th1\t3\ttres");
    QCOMPARE(helper.waitFor("CHATACK\th1\t3"), QByteArray("CHATACK\th1\t3"));
    QTRY_COMPARE_WITH_TIMEOUT(m_console->chatTexts(), (QStringList{u"ana:uno"_qs, u"ana:dos"_qs, u"ana:tres"_qs}), 10000);

    // The console goes away; lines typed meanwhile wait, then arrive in order.
    const quint16 port = m_console->link->SS.serverPort();
    m_console.reset();
    helper.send("CHAT\th1\t4\tcuatro");
    helper.send("CHAT\th1\t4\tcuatro");   // sent again after a lost acknowledgement: taken once
    helper.send("CHAT\th1\t5\tcinco");
    QCOMPARE(helper.waitFor("CHATACK\th1\t5"), QByteArray("CHATACK\th1\t5"));
    m_console = std::make_unique<Console>(port);
    QTRY_COMPARE_WITH_TIMEOUT(m_console->chatTexts(), (QStringList{u"ana:cuatro"_qs, u"ana:cinco"_qs}), 15000);
    m_console->table->EncolarMensaje(u"de vuelta"_qs, u"AGENTPC"_qs, u"ana"_qs);
    QCOMPARE(helper.waitFor("MSG\t"), QByteArray("MSG\tde vuelta"));
}

QTEST_GUILESS_MAIN(tst_AgentConsole)
#include "tst_AgentConsole.moc"
