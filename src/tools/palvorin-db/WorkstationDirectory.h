#pragma once

#include "ImportSink.h"

#include <QByteArray>
#include <QHash>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Names the workstation behind an address of a log and the user last logged on at it.
// A workstation is found by its address in puestos, else by the resolver's name for the
// address (its first label, spelt as in puestos when a workstation has that name), else it
// is the address itself. Answers are cached for the run; refresh() re-reads puestos and the
// sessions begun since (a long-running import calls it now and then).
class WorkstationDirectory
{
public:
    // Sessions older than this before the first time asked about are not loaded.
    static constexpr int sessionHistoryDays = 31;

    WorkstationDirectory(ImportSink &sink, bool useResolver);

    // The workstation of an address (IPv4, IPv6, IPv4-mapped IPv6) or a host name.
    const QByteArray &workstation(std::string_view address);
    // The user of the last session begun at host no later than time ("YYYY-MM-DD HH:MM:SS"),
    // or an empty text. host is a text that workstation() returned.
    const QByteArray &lastUser(const QByteArray &host, std::string_view time);
    void refresh();

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    struct Session
    {
        QByteArray start;
        QByteArray user;
    };

    QByteArray lookUp(std::string_view address);
    QByteArray byName(const QByteArray &name) const;
    void loadSessions(const QByteArray &after);
    static std::string upper(std::string_view text);

    ImportSink &m_sink;
    bool m_useResolver{true};
    QHash<QByteArray, QByteArray> m_hostByIp;        // puestos: ip -> host
    QHash<QByteArray, QByteArray> m_hostByUpper;     // puestos: HOST -> host
    std::unordered_map<std::string, QByteArray, Hash, std::equal_to<>> m_cache;
    std::unordered_map<std::string, std::vector<Session>, Hash, std::equal_to<>> m_sessions;
    // The sessions of a host text handed out by workstation(), by its address (those texts
    // live as long as the cache): no upper-casing per line.
    std::unordered_map<const char *, const std::vector<Session> *> m_sessionsOf;
    const std::vector<Session> m_noSessions;
    bool m_sessionsLoaded{false};
    QByteArray m_lastSessionStart;
    QByteArray m_noUser;
};
