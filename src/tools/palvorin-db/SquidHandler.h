#pragma once

#include "LineHandler.h"
#include "LocalTimeText.h"

#include <string>
#include <string_view>
#include <unordered_map>

class WorkstationDirectory;

// Squid's access.log in its native format becomes LOG_HTTP rows:
//   time elapsed client code/status bytes method URL user hierarchy/peer type
// USUARIO is the user of the log, or the one last logged on at the workstation when the
// log has none; EQUIPO the workstation of the client address; DOMINIO the host of the URL
// (of a CONNECT, the host it names); ESTADO 0 for a request served, 1 for one the proxy
// refused (TCP_DENIED..., or a 403 it answered itself without asking any server).
// Proxy housekeeping lines (no method, "error:" addresses) are no visit and are skipped.
class SquidHandler : public LineHandler
{
public:
    explicit SquidHandler(WorkstationDirectory &directory) : m_directory{directory} {}

    QByteArray kind() const override { return "squid"; }
    QByteArray table() const override { return "LOG_HTTP"; }
    QList<QByteArray> columns() const override
    {
        return {"USUARIO", "EQUIPO", "DATE", "DOMINIO", "URL", "ESTADO"};
    }
    Result handle(const LogLine &line, ImportSink &sink, QString &reason) override;
    void refresh() override;

    // The host of a URL as the log gives it ("http://user@Host:8080/x" -> "host"; the
    // CONNECT form "host:443" -> "host"; "[2001:db8::1]:443" -> "2001:db8::1"), lower case.
    static QByteArray domainOf(std::string_view url);
    // The same, through a cache of the domains met (logs name few hosts, many times).
    const QByteArray &cachedDomainOf(std::string_view url);
    static bool isDenied(std::string_view code, long long status, std::string_view hierarchy);

private:
    static constexpr int fieldCount = 10;
    static constexpr std::size_t domainsCached = 65536;

    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    WorkstationDirectory &m_directory;
    LocalTimeText m_time;
    QByteArray m_userScratch;
    QByteArray m_userText;
    QByteArray m_urlText;
    std::unordered_map<std::string, QByteArray, Hash, std::equal_to<>> m_domains;   // host part as written -> domain
};
