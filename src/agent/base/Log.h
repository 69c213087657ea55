#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The agent service's logging, without Qt: one line per message on standard error, which
// systemd's journal takes with its level ("<4>" prefixes when stderr is the journal).
// Debug lines are written when PALVORIN_AGENT_DEBUG is set (any non-empty value) or when
// QT_LOGGING_RULES names the category with ".debug=true".
enum class LogLevel { Debug, Info, Warning, Critical };

struct LogCategory
{
    const char *name;
};

inline constexpr LogCategory lcBase{"palvorin.agent.base"};

bool logEnabled(LogLevel level, const LogCategory &category);

// Collects one line; written when it goes out of scope.
//   LogLine{LogLevel::Warning, lcAgent} << "cannot open " << path << ": " << error;
class LogLine
{
public:
    LogLine(LogLevel level, const LogCategory &category);
    ~LogLine();
    LogLine(const LogLine &) = delete;
    LogLine &operator=(const LogLine &) = delete;

    LogLine &operator<<(std::string_view text);
    LogLine &operator<<(const std::string &text) { return *this << std::string_view{text}; }
    LogLine &operator<<(const char *text) { return *this << std::string_view{text ? text : "(null)"}; }
    LogLine &operator<<(char ch) { return *this << std::string_view{&ch, 1}; }
    LogLine &operator<<(bool value) { return *this << (value ? "true" : "false"); }
    LogLine &operator<<(int value) { return number(value); }
    LogLine &operator<<(long value) { return number(value); }
    LogLine &operator<<(long long value) { return number(value); }
    LogLine &operator<<(unsigned value) { return number(static_cast<long long>(value)); }
    LogLine &operator<<(unsigned long value) { return unsignedNumber(value); }
    LogLine &operator<<(unsigned long long value) { return unsignedNumber(value); }
    LogLine &operator<<(double value);

private:
    LogLine &number(long long value);
    LogLine &unsignedNumber(unsigned long long value);

    LogLevel m_level;
    const LogCategory &m_category;
    bool m_enabled;
    std::string m_text;
};

// Short forms: logWarning(lcAgent) << ...
inline LogLine logDebug(const LogCategory &c) { return LogLine{LogLevel::Debug, c}; }
inline LogLine logInfo(const LogCategory &c) { return LogLine{LogLevel::Info, c}; }
inline LogLine logWarning(const LogCategory &c) { return LogLine{LogLevel::Warning, c}; }
inline LogLine logCritical(const LogCategory &c) { return LogLine{LogLevel::Critical, c}; }
