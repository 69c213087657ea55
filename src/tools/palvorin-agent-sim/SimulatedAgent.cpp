/*
 * Builds the bytes one simulated agent sends and reads the console's reply to it. Every message
 * starts with the host, a tab, the label and a tab. nextMessage sends a queued answer first, then
 * maybe a chat line, and otherwise the ACK report of all sessions. That report is cached in
 * m_report and rebuilt only after logOn, logOff, a window switch or OFF clears the cache. apply
 * decodes a reply with the same Windows-1252 or UTF-8 choice used for sending, and queueAnswer
 * stores the line that the next nextMessage call returns.
 */
#include "SimulatedAgent.h"

#include "SessionCatalog.h"

#include "agentlink/AgentMessage.h"
#include "config/TextCodec.h"

#include <algorithm>

SimulatedAgent::SimulatedAgent(QString host, QString label, bool windows1252)
    : m_host{std::move(host)}, m_label{std::move(label)}, m_windows1252{windows1252}
{
}

QByteArray SimulatedAgent::encode(const QString &text) const
{
    return m_windows1252 ? AgentMessage::toWindows1252(text) : text.toUtf8();
}

void SimulatedAgent::logOn(std::mt19937_64 &random)
{
    // A user drawn who is already logged on is not added a second time, and the report cache then
    // stays valid.
    QString user = SessionCatalog::user(random);
    if (std::any_of(m_sessions.begin(), m_sessions.end(), [&](const Session &s) { return s.user == user; }))
        return;
    const SessionCatalog::Activity activity = SessionCatalog::activity(random);
    m_sessions.push_back({std::move(user), activity.application, activity.path, activity.title});
    // Clearing the cache makes the next nextMessage rebuild the ACK text so that it includes the
    // new session.
    m_report.clear();
}

void SimulatedAgent::logOff(const QString &user)
{
    // Every session of that user is dropped; the cache is cleared only when at least one was
    // removed.
    const auto end = std::remove_if(m_sessions.begin(), m_sessions.end(),
                                    [&](const Session &s) { return s.user == user; });
    if (end != m_sessions.end()) {
        m_sessions.erase(end, m_sessions.end());
        m_report.clear();
    }
}

QByteArray SimulatedAgent::nextMessage(std::mt19937_64 &random, double chatProbability, int maxUsers)
{
    std::uniform_real_distribution<double> chance{0.0, 1.0};
    const QString head = m_host + u'\t' + m_label + u'\t';
    // A queued answer goes out ahead of everything else, exactly once, because std::exchange
    // leaves m_answer empty.
    if (!m_answer.isEmpty())
        return encode(head + QStringLiteral("MSG\t") + std::exchange(m_answer, QString{}));
    // A chat line replaces the report for this call, so on that call no logon and no window switch
    // can happen.
    if (!m_sessions.empty() && chance(random) < chatProbability) {
        const Session &session = m_sessions[std::size_t(random() % m_sessions.size())];
        return encode(head + QStringLiteral("MSG\t") + session.user + u'\t' + SessionCatalog::chatLine(random));
    }
    // On average one logon per 60 calls, and only while there are fewer sessions than maxUsers.
    if (int(m_sessions.size()) < maxUsers && chance(random) < 1.0 / 60)
        logOn(random);
    // On average one call in 20 moves a randomly chosen session to a new application, path and
    // title.
    if (!m_sessions.empty() && chance(random) < 1.0 / 20) {
        Session &session = m_sessions[std::size_t(random() % m_sessions.size())];
        const SessionCatalog::Activity activity = SessionCatalog::activity(random);
        session.application = activity.application;
        session.path = activity.path;
        session.title = activity.title;
        m_report.clear();
    }
    // Each session adds user, application, path and title, separated by tabs and ended by CR. With
    // no sessions the report is just the head followed by "ACK\t".
    if (m_report.isEmpty()) {
        QString text = head + QStringLiteral("ACK\t");
        for (const Session &s : m_sessions)
            text += s.user + u'\t' + s.application + u'\t' + s.path + u'\t' + s.title + u'\r';
        m_report = encode(text);
    }
    return m_report;
}

SimulatedAgent::Command SimulatedAgent::apply(const QByteArray &reply, QString *user, QString *text)
{
    if (reply.isEmpty())
        return Command::None;
    // Decoded with the same encoding the agent writes, so a console reply in either form reads
    // correctly.
    const QString command = m_windows1252 ? TextCodec::fromWindows1252(reply.constData(), reply.size())
                                          : TextCodec::decode(reply);
    if (command.startsWith(u"PING\t"))
        return Command::Ping;
    // OFF logs every user off at once; the next report lists no sessions.
    if (command.startsWith(u"OFF\t")) {
        m_sessions.clear();
        m_report.clear();
        return Command::Off;
    }
    if (command.startsWith(u"LOGOUT\t")) {
        // The text after the first tab names the user to log off. That user is reported back even
        // when no such session existed.
        const QString who = AgentMessage::afterTab(command).toString();
        logOff(who);
        if (user)
            *user = who;
        return Command::Logout;
    }
    if (command.startsWith(u"MSG\t")) {
        // For "MSG\tuser\ttext" the field after MSG is the user and the remainder is the chat
        // text; either output pointer may be null.
        const QStringView rest = AgentMessage::afterTab(command);
        if (user)
            *user = AgentMessage::beforeTab(rest).toString();
        if (text)
            *text = AgentMessage::afterTab(rest).toString();
        return Command::Message;
    }
    return Command::Unknown;
}

void SimulatedAgent::queueAnswer(const QString &user, const QString &text)
{
    // Sent as a MSG line by the next nextMessage call, in place of that turn's report or chat.
    m_answer = user + u'\t' + SessionCatalog::answer(text);
}
