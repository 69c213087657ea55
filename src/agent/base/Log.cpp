/*
 * Builds each log message as one line on standard error. A LogLine decides at construction whether
 * it will be written, and its streaming operators append text only in that case. Its destructor
 * adds the level prefix and category name and writes the whole line. Debug lines depend on the
 * environment, checked in debugWanted. The prefix style depends on whether JOURNAL_STREAM is set,
 * which is read once per process.
 */
#include "Log.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

bool debugWanted(const LogCategory &category)
{
    // PALVORIN_AGENT_DEBUG is read only on the first debug check; later changes to the environment
    // are not seen.
    static const bool all = [] {
        const char *value = std::getenv("PALVORIN_AGENT_DEBUG");
        return value && *value;
    }();
    if (all)
        return true;
    // Unlike the flag above, QT_LOGGING_RULES is read again on every debug check. The match is a
    // plain substring search, so the rules "palvorin.agent.base.debug=true;x.debug=false" enable
    // lcBase.
    const char *rules = std::getenv("QT_LOGGING_RULES");
    if (!rules)
        return false;
    const std::string wanted = std::string{category.name} + ".debug=true";
    return std::strstr(rules, wanted.c_str()) != nullptr;
}

// Standard error goes to the journal (systemd says so in JOURNAL_STREAM): the journal reads
// the level from a "<N>" prefix.
bool toJournal()
{
    static const bool journal = std::getenv("JOURNAL_STREAM") != nullptr;
    return journal;
}

const char *prefixOf(LogLevel level)
{
    // Journal prefixes are syslog priorities, so a Warning becomes "<4>palvorin.agent.base: text".
    // On a terminal an Info line carries no prefix at all.
    if (toJournal()) {
        switch (level) {
        case LogLevel::Debug: return "<7>";
        case LogLevel::Info: return "<6>";
        case LogLevel::Warning: return "<4>";
        case LogLevel::Critical: return "<2>";
        }
    }
    switch (level) {
    case LogLevel::Debug: return "debug: ";
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Critical: return "critical: ";
    }
    return "";
}

} // namespace

bool logEnabled(LogLevel level, const LogCategory &category)
{
    // Only Debug depends on the environment; Info, Warning and Critical lines are always written.
    return level != LogLevel::Debug || debugWanted(category);
}

// m_enabled is fixed here, so a disabled line does no formatting in any operator below.
LogLine::LogLine(LogLevel level, const LogCategory &category)
    : m_level{level}, m_category{category}, m_enabled{logEnabled(level, category)}
{
}

LogLine::~LogLine()
{
    if (!m_enabled)
        return;
    std::string line = prefixOf(m_level);
    line += m_category.name;
    line += ": ";
    line += m_text;
    line += '\n';
    // One write per line, so that lines of several threads never interleave.
    const char *data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        // A short write resumes where it stopped; an error or a zero return drops the rest of the
        // line.
        const ssize_t n = ::write(STDERR_FILENO, data, left);
        if (n <= 0)
            break;
        data += n;
        left -= std::size_t(n);
    }
}

LogLine &LogLine::operator<<(std::string_view text)
{
    if (m_enabled)
        m_text.append(text);
    return *this;
}

LogLine &LogLine::number(long long value)
{
    if (m_enabled) {
        char buffer[24];
        // 24 bytes hold any 64-bit value: at most 20 characters, as in -9223372036854775808.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        m_text.append(buffer, result.ptr);
    }
    return *this;
}

LogLine &LogLine::unsignedNumber(unsigned long long value)
{
    if (m_enabled) {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        m_text.append(buffer, result.ptr);
    }
    return *this;
}

LogLine &LogLine::operator<<(double value)
{
    if (m_enabled) {
        char buffer[32];
        // %g keeps six significant digits, so 0.1234567 is written as 0.123457.
        std::snprintf(buffer, sizeof buffer, "%g", value);
        m_text.append(buffer);
    }
    return *this;
}
