#include "AgentService.h"

#include "AgentLog.h"
#include "CommandExecutor.h"
#include "HelperServer.h"
#include "SessionSource.h"
#include "EventLoop.h"
#include "WireText.h"

#include <algorithm>
#include <sys/random.h>

namespace {

unsigned seed()
{
    unsigned value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != ssize_t(sizeof value))
        value = unsigned(EventLoop::nowMs());
    return value;
}

} // namespace

AgentService::AgentService(const AgentConfig &config, SessionSource &source, CommandExecutor &executor)
    : m_config{config},
      m_source{source},
      m_executor{executor},
      m_protocol{config.hostName, config.label, config.windows1252},
      m_table{config.unknownApplication},
      m_outbox{config.stateDir.empty() ? std::string{} : config.stateDir + "/chat-outbox"},
      m_jitter{seed()}
{
    m_helpers = std::make_unique<HelperServer>(m_source, m_table, m_outbox);
    m_sendTimer.setInterval(std::max(10, config.intervalMs * kSendShare / 100));
    m_sendTimer.setCallback([this] { send(); });
    m_reconnectTimer.setSingleShot(true);
    m_reconnectTimer.setCallback([this] { connectToConsole(); });
    m_shutDownTimer.setSingleShot(true);
    m_shutDownTimer.setCallback([this] { shutDownNow(); });
    m_socket.connected.connect([this] { connected(); });
    m_socket.readyRead.connect([this] { readReplies(); });
    m_socket.disconnected.connect([this] { lost(); });
    m_socket.errorOccurred.connect([this] {
        logDebug(lcAgent) << "console connection: " << m_socket.errorString();
        lost();
    });
    m_source.changed.connect([this] { refreshSessions(); });
}

AgentService::~AgentService() = default;

bool AgentService::start()
{
    refreshSessions();
    bool ok = true;
    if (!m_config.socketPath.empty() && !m_helpers->listen(m_config.socketPath)) {
        logWarning(lcAgent) << "no session helpers: cannot listen on " << m_config.socketPath << ": "
                            << m_helpers->errorString();
        ok = false;
    }
    if (m_config.consoleHost.empty()) {
        logCritical(lcAgent) << "no ConsoleHost in the configuration: nothing to connect to";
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
    logDebug(lcAgent) << "connecting to " << m_config.consoleHost << " " << unsigned(m_config.port);
    m_socket.connectToHost(m_config.consoleHost, m_config.port);
}

void AgentService::connected()
{
    logInfo(lcAgent) << "connected to the console " << m_config.consoleHost << " " << unsigned(m_config.port);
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
    const int wait = m_backoffMs + int(m_jitter() % unsigned(m_backoffMs / 10 + 1));
    m_reconnectTimer.start(wait);
    m_backoffMs = std::min(m_backoffMs * 2, m_config.backoffMaxMs);
    logInfo(lcAgent) << "console away; next attempt in " << wait << " ms";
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
            logWarning(lcAgent) << "no reply from the console for " << m_ticksWithoutReply << " periods: reconnecting";
            m_ticksWithoutReply = 0;
            lost();
            return;
        }
        // A console that does not know this host never answers: after a while send anyway.
        if (m_ticksWithoutReply % kPatienceTicks != 0)
            return;
        m_onTheWay.clear();
    }
    std::string message;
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
    const std::vector<std::string> replies = m_reader.feed(m_socket.readAll());
    for (std::string reply : replies) {
        if (!reply.empty() && reply.front() == '\n')
            reply.erase(0, 1);   // a console that ends replies with CR LF
        ++m_replies;
        m_ticksWithoutReply = 0;
        m_backoffMs = kFirstBackoffMs;
        if (!m_onTheWay.empty()) {
            if (m_onTheWay.front() == Sent::Chat)
                m_outbox.popFront();   // the console has the line
            m_onTheWay.pop_front();
        }
        const std::string text = AgentProtocol::decode(reply);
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
    commandReceived.fire(command);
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
            logWarning(lcAgent) << "LOGOUT for " << command.user << " ignored: no session of that user";
            break;
        }
        logInfo(lcAgent) << "logging off " << command.user;
        if (!m_executor.logOut(command.user))
            logWarning(lcAgent) << "logging off " << command.user << " failed";
        break;
    }
    case AgentCommand::Kind::Message:
        m_helpers->deliver(command.user, command.text);
        break;
    case AgentCommand::Kind::Unknown:
        logWarning(lcAgent) << "unknown command ignored: " << WireText::left(command.text, 80);
        break;
    }
}

void AgentService::announceShutDown(int mode)
{
    if (mode != 0 && mode != 1) {
        logWarning(lcAgent) << "OFF with unknown mode " << mode << " ignored";
        return;
    }
    if (m_shutDownMode >= 0) {
        logInfo(lcAgent) << "OFF while a shut-down is already announced: ignored";
        return;
    }
    m_shutDownMode = mode;
    const std::string seconds = std::to_string(m_config.noticeSeconds);
    const std::string text = mode == 0
        ? "El supervisor va a apagar este equipo en " + seconds + " segundos. Guarde su trabajo."
        : "El supervisor va a reiniciar este equipo en " + seconds + " segundos. Guarde su trabajo.";
    m_helpers->notice(text);
    std::vector<std::string> ttys;
    for (const SessionInfo &s : m_table.sessions()) {
        if (s.kind == SessionInfo::Kind::Text && !s.tty.empty())
            ttys.push_back(s.tty);
    }
    m_executor.notify(ttys, text);
    m_shutDownTimer.start(m_config.noticeSeconds * 1000);
}

void AgentService::shutDownNow()
{
    const int mode = std::exchange(m_shutDownMode, -1);
    logInfo(lcAgent) << "shutting down, mode " << mode;
    if (!m_executor.shutDown(mode))
        logWarning(lcAgent) << "shut-down mode " << mode << " failed";
}
