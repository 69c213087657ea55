#include "LocalTime.h"

#include <cstdio>
#include <ctime>

namespace {

std::string format(std::int64_t secs, char separator)
{
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm local{};
    if (!::localtime_r(&t, &local))
        return {};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d.000", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, separator, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace

namespace LocalTime {

std::string spoolText(std::int64_t secs)
{
    return secs == 0 ? std::string{} : format(secs, ' ');
}

std::string isoText(std::int64_t secs)
{
    return format(secs, 'T');
}

std::optional<std::int64_t> parse(const std::string &text)
{
    std::tm local{};
    char separator = 0;
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &local.tm_year, &local.tm_mon, &local.tm_mday,
                    &separator, &local.tm_hour, &local.tm_min, &local.tm_sec, &consumed) != 7
        || (separator != ' ' && separator != 'T')) {
        return std::nullopt;
    }
    if (text[std::size_t(consumed)] == '.') {
        ++consumed;
        while (text[std::size_t(consumed)] >= '0' && text[std::size_t(consumed)] <= '9')
            ++consumed;
    }
    if (std::size_t(consumed) != text.size())
        return std::nullopt;
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    local.tm_isdst = -1;   // whatever the date had
    const std::time_t t = ::mktime(&local);
    if (t == std::time_t(-1))
        return std::nullopt;
    return std::int64_t(t);
}

} // namespace LocalTime
