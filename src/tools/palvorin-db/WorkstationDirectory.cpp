/*
 * Maps log addresses to workstation names, and workstations to the user last logged on, from the
 * sink's puestos and session history. workstation() caches lookUp(), which tries puestos by
 * address, then the resolver, then byName(). lastUser() loads sessions on its first call, starting
 * sessionHistoryDays before the time asked, and binary-searches the host's list. refresh()
 * rebuilds the puestos maps, drops both caches and, once sessions are loaded, adds only those
 * begun after the last one loaded.
 */
#include "WorkstationDirectory.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

WorkstationDirectory::WorkstationDirectory(ImportSink &sink, bool useResolver)
    : m_sink{sink}, m_useResolver{useResolver}
{
    // Sessions are not loaded yet here; the first lastUser() call loads them, because it knows the
    // time to start from.
    refresh();
}

// Only ASCII letters change, so host names compare without regard to case while other bytes stay
// as they are.
std::string WorkstationDirectory::upper(std::string_view text)
{
    std::string result(text);
    for (char &c : result) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return result;
}

void WorkstationDirectory::refresh()
{
    m_hostByIp.clear();
    m_hostByUpper.clear();
    for (const auto &[ip, host] : m_sink.workstations()) {
        m_hostByIp.insert(ip, host);
        m_hostByUpper.insert(QByteArray::fromStdString(upper(host.toStdString())), host);
    }
    // m_sessionsOf is keyed by the addresses of texts held in m_cache, so it must be cleared
    // together with the cache.
    m_cache.clear();
    m_sessionsOf.clear();
    if (m_sessionsLoaded)
        loadSessions(m_lastSessionStart);
}

void WorkstationDirectory::loadSessions(const QByteArray &after)
{
    // lastUser() binary-searches each host's list by start, so the sessions must arrive in start
    // order. m_lastSessionStart ends as the start of the last one.
    for (ImportSink::Session &session : m_sink.sessionsAfter(after)) {
        m_lastSessionStart = session.start;
        m_sessions[upper(session.host.toStdString())].push_back({std::move(session.start), std::move(session.user)});
    }
    // When no session came back, the old limit is kept, so the next refresh asks from the same
    // point.
    if (m_lastSessionStart.isEmpty())
        m_lastSessionStart = after;
    // Cleared so that a host cached as having no sessions finds the ones just loaded.
    m_sessionsOf.clear();
    m_sessionsLoaded = true;
}

const QByteArray &WorkstationDirectory::workstation(std::string_view address)
{
    const auto found = m_cache.find(address);
    if (found != m_cache.end())
        return found->second;
    // Each address text is resolved once per cache lifetime. An IPv4-mapped address leaves entries
    // under both of its spellings.
    return m_cache.emplace(std::string(address), lookUp(address)).first->second;
}

QByteArray WorkstationDirectory::byName(const QByteArray &name) const
{
    // Only the first label counts: "pc12.example.lan" is looked up as "PC12" and returned as
    // puestos spells it, else as "pc12". A name starting with '.' is kept whole.
    QByteArray label = name;
    const qsizetype dot = label.indexOf('.');
    if (dot > 0)
        label.truncate(dot);
    const QByteArray known = m_hostByUpper.value(QByteArray::fromStdString(upper(label.toStdString())));
    return known.isEmpty() ? label : known;
}

QByteArray WorkstationDirectory::lookUp(std::string_view address)
{
    const QByteArray text(address.data(), qsizetype(address.size()));
    const std::string terminated(address);
    sockaddr_storage storage{};
    socklen_t length = 0;
    in_addr v4{};
    in6_addr v6{};
    if (inet_pton(AF_INET, terminated.c_str(), &v4) == 1) {
        auto *sin = reinterpret_cast<sockaddr_in *>(&storage);
        sin->sin_family = AF_INET;
        sin->sin_addr = v4;
        length = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, terminated.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_V4MAPPED(&v6)) {
            // An IPv4 client of a dual-stack proxy: its IPv4 form is what puestos keeps.
            char dotted[INET_ADDRSTRLEN];
            std::memcpy(&v4, v6.s6_addr + 12, 4);
            inet_ntop(AF_INET, &v4, dotted, sizeof dotted);
            return workstation(dotted);
        }
        auto *sin6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        sin6->sin6_family = AF_INET6;
        sin6->sin6_addr = v6;
        length = sizeof(sockaddr_in6);
    } else {
        // A text that parses as neither address family is taken as a host name.
        return byName(text);      // a host name already
    }
    // puestos is matched on the address text exactly as the log wrote it.
    const QByteArray known = m_hostByIp.value(text);
    if (!known.isEmpty())
        return known;
    if (m_useResolver) {
        char name[NI_MAXHOST];
        // NI_NAMEREQD makes getnameinfo fail instead of returning the numeric form, so an unnamed
        // address falls through to the address itself.
        if (getnameinfo(reinterpret_cast<sockaddr *>(&storage), length, name, sizeof name, nullptr, 0,
                        NI_NAMEREQD)
            == 0)
            return byName(QByteArray(name));
    }
    return text;
}

const QByteArray &WorkstationDirectory::lastUser(const QByteArray &host, std::string_view time)
{
    if (!m_sessionsLoaded) {
        // Runs once: the history starts sessionHistoryDays before the first time asked. An
        // unparsable time loads every session from "0000-00-00 00:00:00".
        QDateTime from = QDateTime::fromString(QString::fromLatin1(time.data(), qsizetype(time.size())),
                                               QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        from = from.isValid() ? from.addDays(-sessionHistoryDays) : QDateTime();
        loadSessions(from.isValid() ? from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1()
                                    : QByteArray("0000-00-00 00:00:00"));
    }
    // Keying by the text's address spares upper-casing on every line. This holds only for a host
    // text that workstation() returned and that is still cached.
    auto known = m_sessionsOf.find(host.constData());
    if (known == m_sessionsOf.end()) {
        const auto found = m_sessions.find(upper(host.toStdString()));
        known = m_sessionsOf.emplace(host.constData(), found == m_sessions.end() ? &m_noSessions : &found->second).first;
    }
    const std::vector<Session> &sessions = *known->second;
    const QByteArrayView limit(time.data(), qsizetype(time.size()));
    // Starts and time are both "YYYY-MM-DD HH:MM:SS" text, so byte order is time order. With
    // starts 08:00 and 12:00, time 12:00 gives the 12:00 session's user. Time 07:59 gives begin(),
    // so m_noUser, an empty text.
    auto after = std::upper_bound(sessions.begin(), sessions.end(), limit,
                                  [](QByteArrayView t, const Session &s) { return t < QByteArrayView(s.start); });
    return after == sessions.begin() ? m_noUser : std::prev(after)->user;
}
