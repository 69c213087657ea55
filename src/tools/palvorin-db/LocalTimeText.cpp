#include "LocalTimeText.h"

#include <cstdio>

const char *LocalTimeText::format(std::time_t seconds)
{
    if (seconds == m_seconds)
        return m_text;
    std::tm local{};
    localtime_r(&seconds, &local);
    std::snprintf(m_text, sizeof m_text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    m_seconds = seconds;
    return m_text;
}
