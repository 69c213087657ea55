/*
 * Turns one line of Squid's native access.log into a LOG_HTTP row. handle() splits the fields,
 * checks the time and the code/status, skips housekeeping lines, then gets the domain through a
 * cache, the workstation through the WorkstationDirectory and, when the log names no user, the
 * user last logged on there. It hands six values to the sink. A line that fails a check returns
 * Bad with a reason. refresh() only passes through to the directory; the domain cache is kept.
 */
#include "SquidHandler.h"
#include "ImportSink.h"
#include "LogText.h"
#include "WorkstationDirectory.h"

namespace {
// substr clamps at the end of the text, so a text shorter than head compares unequal rather than
// throwing.
bool startsWith(std::string_view text, std::string_view head)
{
    return text.substr(0, head.size()) == head;
}
} // namespace

void SquidHandler::refresh()
{
    m_directory.refresh();
}

namespace {
// The authority of a URL: between "scheme://" and the path.
std::string_view authorityOf(std::string_view url)
{
    const std::size_t scheme = url.find("://");
    if (scheme != std::string_view::npos)
        url.remove_prefix(scheme + 3);
    return url.substr(0, url.find_first_of("/?#"));
}
} // namespace

const QByteArray &SquidHandler::cachedDomainOf(std::string_view url)
{
    const std::string_view authority = authorityOf(url);
    const auto found = m_domains.find(authority);
    if (found != m_domains.end())
        return found->second;
    // The cache is bounded by clearing all of it once domainsCached entries are held. A reference
    // returned earlier is therefore good only until the next call.
    if (m_domains.size() >= domainsCached)
        m_domains.clear();
    // The key is the authority, not the URL, so every path on one host shares an entry; domainOf()
    // finds no "://" or "/?#" in an authority and takes it as it is.
    return m_domains.emplace(std::string(authority), domainOf(authority)).first->second;
}

QByteArray SquidHandler::domainOf(std::string_view url)
{
    std::string_view rest = authorityOf(url);
    // rfind drops everything up to the last '@', so user information is cut even if it holds an
    // '@': "u@Host:8080" becomes "Host:8080".
    const std::size_t at = rest.rfind('@');
    if (at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    // Bracketed IPv6: in "[2001:db8::1]:443" the ']' is at 12, so substr(1, 11) gives
    // "2001:db8::1". With no ']', everything after the '[' is kept.
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        rest = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    } else {
        // A port is cut at the first ':': "Host:8080" becomes "Host".
        rest = rest.substr(0, rest.find(':'));
    }
    // Trailing dots of a fully qualified name go, so "Host." and "Host" both give "host".
    while (!rest.empty() && rest.back() == '.')
        rest.remove_suffix(1);
    QByteArray domain(rest.data(), qsizetype(rest.size()));
    return domain.toLower();
}

bool SquidHandler::isDenied(std::string_view code, long long status, std::string_view hierarchy)
{
    // Any result code naming DENIED counts, whatever the status, e.g. "TCP_DENIED".
    if (code.find("DENIED") != std::string_view::npos)
        return true;
    // A 403 that no server sent: the proxy's own refusal (an access rule, a blocked site).
    return status == 403 && (startsWith(hierarchy, "NONE") || startsWith(hierarchy, "HIER_NONE"));
}

LineHandler::Result SquidHandler::handle(const LogLine &line, ImportSink &sink, QString &reason)
{
    std::string_view f[fieldCount];
    const int count = LogText::split(std::string_view(line.data, std::size_t(line.size)), f, fieldCount);
    if (count == 0) {
        reason = QStringLiteral("empty line");
        return Result::Bad;
    }
    // The row needs fields up to the hierarchy in f[8], so a line with fewer than fieldCount
    // fields is rejected.
    if (count < fieldCount) {
        reason = QStringLiteral("%1 fields where the native format has %2").arg(count).arg(fieldCount);
        return Result::Bad;
    }
    const std::string_view timeField = f[0];
    // Example "12345.678": seconds is 12345. The part after the dot must also read as a number,
    // though only the seconds are used.
    const std::size_t dot = timeField.find('.');
    const long long seconds = LogText::number(timeField.substr(0, dot));
    if (seconds < 0 || (dot != std::string_view::npos && LogText::number(timeField.substr(dot + 1)) < 0)) {
        reason = QStringLiteral("no time at the start");
        return Result::Bad;
    }
    const std::string_view codeStatus = f[3];
    const std::size_t slash = codeStatus.find('/');
    // "TCP_MISS/200" gives 200. Without a slash the status is -1, which rejects the line.
    const long long status = slash == std::string_view::npos ? -1 : LogText::number(codeStatus.substr(slash + 1));
    if (status < 0) {
        reason = QStringLiteral("no result code/status in the fourth field");
        return Result::Bad;
    }
    const std::string_view method = f[5];
    const std::string_view url = f[6];
    // Lines with no method or an "error:" address are proxy housekeeping, not visits, so they are
    // Skipped, not Bad.
    if (method == "-" || method == "NONE" || startsWith(url, "error:"))
        return Result::Skipped;
    const std::string_view urlText = LogText::utf8(url, m_urlText);
    const QByteArray &domain = cachedDomainOf(urlText);
    if (domain.isEmpty()) {
        reason = QStringLiteral("no host in the address");
        return Result::Bad;
    }
    // The client address is the key for the workstation lookup. Each byte must be printable ASCII
    // with no space.
    for (const char c : f[2]) {
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e) {
            reason = QStringLiteral("the client address is not an address");
            return Result::Bad;
        }
    }
    const bool denied = isDenied(codeStatus.substr(0, slash), status, f[8]);

    // The formatted time is both the DATE column and the limit for lastUser(), which compares it
    // as "YYYY-MM-DD HH:MM:SS" text.
    const char *date = m_time.format(std::time_t(seconds));
    const std::string_view dateText(date, LocalTimeText::size);
    const QByteArray &workstation = m_directory.workstation(f[2]);
    std::string_view user = f[7];
    // With no user in the log, the user is the one last logged on at the workstation no later than
    // this line's time. A logged user is percent-decoded first.
    if (user == "-" || user.empty()) {
        const QByteArray &last = m_directory.lastUser(workstation, dateText);
        user = std::string_view(last.constData(), std::size_t(last.size()));
    } else {
        user = LogText::utf8(LogText::percentDecoded(user, m_userScratch), m_userText);
    }

    // The order must match columns(): USUARIO, EQUIPO, DATE, DOMINIO, URL, ESTADO.
    const DemoValue row[] = {
        DemoValue::utf8(user.data(), int(user.size())),
        DemoValue::utf8(workstation),
        DemoValue::utf8(date, LocalTimeText::size),
        DemoValue::utf8(domain),
        DemoValue::utf8(urlText.data(), int(urlText.size())),
        DemoValue::integer(denied ? 1 : 0),
    };
    sink.addRow(row);
    return Result::Row;
}
