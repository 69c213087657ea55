#include "AgentService.h"

#include "AgentLog.h"
#include "CommandExecutor.h"
#include "HelperServer.h"
#include "SessionSource.h"

#include <QRandomGenerator>

AgentService::AgentService(const AgentConfig &config, SessionSource &source, CommandExecutor &executor,
                           QObject *parent)
    : QObject{parent},
      m_config{config},
      m_source{source},
      m_executor{executor},
      m_protocol{config.hostName, config.label, config.windows1252},
      m_table{config.unknownApplication},
      m_outbox{config.stateDir.isEmpty() ? QString{} : config.stateDir + QStringLiteral("/chat-outbox")}
{
    m_helpers = new HelperServer{m_source, m_table, m_outbox, this};
    m_sendTimer.setTimerType(Qt::PreciseTimer);
    m_sendTimer.setInterval(std::max(10, config.intervalMs * kSendShare / 100));
    m_reconnectTimer.setSingleShot(true);
    m_shutDownTimer.setSingleShot(true);
    connect(&m_sendTimer, &QTimer::timeout, this, &AgentService::send);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &AgentService::connectToConsole);
    connect(&m_shutDownTimer, &QTimer::timeout, this, [this] {
        const int mode = std::exchange(m_shutDownMode, -1);
        qCInfo(lcAgent) << "shutting down, mode" << mode;
        if (!m_executor.shutDown(mode))
            qCWarning(lcAgent) << "shut-down mode" << mode << "failed";
    });
    connect(&m_socket, &StreamSocket::connected, this, &AgentService::connected);
    connect(&m_socket, &StreamSocket::readyRead, this, &AgentService::readReplies);
    connect(&m_socket, &StreamSocket::disconnected, this, &AgentService::lost);
    connect(&m_socket, &StreamSocket::errorOccurred, this, [this] {
        qCDebug(lcAgent) << "console connection:" << m_socket.errorString();
        lost();
    });
    connect(&m_source, &SessionSource::changed, this, &AgentService::refreshSessions);
}

AgentService::~AgentService()
{
    m_socket.disconnect(this);
}

bool AgentService::start()
{
    refreshSessions();
    bool ok = true;
    if (!m_config.socketPath.isEmpty() && !m_helpers->listen(m_config.socketPath)) {
        qCWarning(lcAgent) << "no session helpers: cannot listen on" << m_config.socketPath << m_helpers->errorString();
        ok = false;
    }
    if (m_config.consoleHost.isEmpty()) {
        qCCritical(lcAgent) << "no ConsoleHost in the configuration: nothing to connect to";
        return false;
    }
    connectToConsole();
    return ok;
}

void AgentService::refreshSessions()
{
    m_table.setSessions(m_source.sessions());
    for (const SessionInfo &session : m_table.sessions()) {
        SessionLine line;
        if (m_source.activityOf(session.id, &line))
            m_table.setActivity(session.id, line);
    }
}

void AgentService::connectToConsole()
{
    if (m_socket.state() != StreamSocket::State::Unconnected)
        m_socket.abort();
    qCDebug(lcAgent) << "connecting to" << m_config.consoleHost << m_config.port;
    m_socket.connectToHost(m_config.consoleHost, m_config.port);
}

void AgentService::connected()
{
    qCInfo(lcAgent) << "connected to the console" << m_config.consoleHost << m_config.port;
    m_socket.setTcpOptions();
    m_reader.reset();
    m_onTheWay.clear();
    m_ticksWithoutReply = 0;
    m_lastReply.clear();
    send();
    m_sendTimer.start();
}

void AgentService::lost()
{
    if (m_reconnectTimer.isActive())
        return;   // already waiting (both disconnected and an error came)
    // A little jitter, so that a room of workstations does not come back in step. The
    // timer runs before the socket is aborted, so the signals of the abort find it running.
    const int wait = m_backoffMs + int(QRandomGenerator::global()->bounded(m_backoffMs / 10 + 1));
    m_reconnectTimer.start(wait);
    m_backoffMs = std::min(m_backoffMs * 2, m_config.backoffMaxMs);
    qCInfo(lcAgent) << "console away; next attempt in" << wait << "ms";
    m_sendTimer.stop();
    m_onTheWay.clear();
    m_reader.reset();
    if (m_socket.state() != StreamSocket::State::Unconnected)
        m_socket.abort();
}

void AgentService::send()
{
    if (m_socket.state() != StreamSocket::State::Connected)
        return;
    if (!m_onTheWay.empty()) {
        ++m_ticksWithoutReply;
        if (m_ticksWithoutReply >= kStallTicks) {
            qCWarning(lcAgent) << "no reply from the console for" << m_ticksWithoutReply << "periods: reconnecting";
            m_ticksWithoutReply = 0;
            lost();
            return;
        }
        // A console that does not know this host never answers: after a while send anyway.
        if (m_ticksWithoutReply % kPatienceTicks != 0)
            return;
        m_onTheWay.clear();
    }
    QByteArray message;
    if (!m_outbox.isEmpty()) {
        const ChatOutbox::Line &line = m_outbox.front();
        message = m_protocol.chatLine(line.user, line.text);
        m_onTheWay.push_back(Sent::Chat);
    } else {
        message = m_protocol.sessionReport(m_table.lines());
        m_onTheWay.push_back(Sent::Report);
    }
    m_socket.write(message);
    ++m_sent;
}

void AgentService::readReplies()
{
    const QList<QByteArray> replies = m_reader.feed(m_socket.readAll());
    for (QByteArray reply : replies) {
        if (reply.startsWith('\n'))
            reply.remove(0, 1);   // a console that ends replies with CR LF
        ++m_replies;
        m_ticksWithoutReply = 0;
        m_backoffMs = kFirstBackoffMs;
        if (!m_onTheWay.empty()) {
            if (m_onTheWay.front() == Sent::Chat)
                m_outbox.popFront();   // the console has the line
            m_onTheWay.pop_front();
        }
        const QString text = AgentProtocol::decode(reply);
        const AgentCommand command = AgentCommand::parse(text);
        // The same one-shot command in two replies running is one offer seen twice.
        const bool repeat = command.isOneShot() && text == m_lastReply;
        m_lastReply = text;
        if (!repeat)
            carryOut(command);
    }
}

void AgentService::carryOut(const AgentCommand &command)
{
    Q_EMIT commandReceived(command);
    switch (command.kind) {
    case AgentCommand::Kind::None:
    case AgentCommand::Kind::Ping:
        break;
    case AgentCommand::Kind::Off:
        announceShutDown(command.mode);
        break;
    case AgentCommand::Kind::Logout: {
        const auto &sessions = m_table.sessions();
        const bool present = std::any_of(sessions.begin(), sessions.end(),
                                         [&](const SessionInfo &s) { return s.user == command.user; });
        if (!present) {
            qCWarning(lcAgent) << "LOGOUT for" << command.user << "ignored: no session of that user";
            break;
        }
        qCInfo(lcAgent) << "logging off" << command.user;
        if (!m_executor.logOut(command.user))
            qCWarning(lcAgent) << "logging off" << command.user << "failed";
        break;
    }
    case AgentCommand::Kind::Message:
        m_helpers->deliver(command.user, command.text);
        break;
    case AgentCommand::Kind::Unknown:
        qCWarning(lcAgent) << "unknown command ignored:" << command.text.left(80);
        break;
    }
}

void AgentService::announceShutDown(int mode)
{
    if (mode != 0 && mode != 1) {
        qCWarning(lcAgent) << "OFF with unknown mode" << mode << "ignored";
        return;
    }
    if (m_shutDownMode >= 0) {
        qCInfo(lcAgent) << "OFF while a shut-down is already announced: ignored";
        return;
    }
    m_shutDownMode = mode;
    const QString text = (mode == 0 ? QStringLiteral("El supervisor va a apagar este equipo en %1 segundos. Guarde su trabajo.")
                                    : QStringLiteral("El supervisor va a reiniciar este equipo en %1 segundos. Guarde su trabajo."))
                             .arg(m_config.noticeSeconds);
    m_helpers->notice(text);
    QStringList ttys;
    for (const SessionInfo &s : m_table.sessions()) {
        if (s.kind == SessionInfo::Kind::Text && !s.tty.isEmpty())
            ttys.append(s.tty);
    }
    m_executor.notify(ttys, text);
    m_shutDownTimer.start(m_config.noticeSeconds * 1000);
}
