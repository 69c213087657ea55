/*
 * Turns Unix times into local "YYYY-MM-DD HH:MM:SS" text kept in a buffer between calls. format
 * returns a repeat of the last second as it is and rewrites only the two seconds digits while the
 * time lies in the cached minute; any other time goes to formatFully, which asks the C library and
 * decides whether the new minute may be cached.
 */
#include "LocalTimeText.h"

#include <cstdio>

namespace {
// Writes the lowest digits decimal digits of value, last digit first and zero-padded: (7, 2) gives
// "07".
void putDigits(char *at, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
}
} // namespace

bool LocalTimeText::sameMinute(const std::tm &a, const std::tm &b)
{
    return a.tm_min == b.tm_min && a.tm_hour == b.tm_hour && a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon
           && a.tm_year == b.tm_year && a.tm_gmtoff == b.tm_gmtoff;
}

const char *LocalTimeText::format(std::time_t seconds)
{
    if (seconds == m_seconds)
        return m_text;
    // Example: with m_minuteStart at 12:34:00, a time 47 seconds later writes "47" at offset 17
    // and leaves the rest of the text as it is.
    if (m_minuteStart != noMinute && seconds >= m_minuteStart && seconds - m_minuteStart < 60) {
        putDigits(m_text + 17, int(seconds - m_minuteStart), 2);
        m_seconds = seconds;
        return m_text;
    }
    formatFully(seconds);
    return m_text;
}

void LocalTimeText::formatFully(std::time_t seconds)
{
    std::tm local{};
    localtime_r(&seconds, &local);
    const int year = local.tm_year + 1900;
    // Cleared first, so a year out of range or a minute that fails the checks below is formatted
    // in full on every call.
    m_minuteStart = noMinute;
    m_seconds = seconds;
    if (year < 0 || year > 9999) {
        std::snprintf(m_text, sizeof m_text, "%04d-%02d-%02d %02d:%02d:%02d", year, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        return;
    }
    putDigits(m_text, year, 4);
    m_text[4] = '-';
    putDigits(m_text + 5, local.tm_mon + 1, 2);
    m_text[7] = '-';
    putDigits(m_text + 8, local.tm_mday, 2);
    m_text[10] = ' ';
    putDigits(m_text + 11, local.tm_hour, 2);
    m_text[13] = ':';
    putDigits(m_text + 14, local.tm_min, 2);
    m_text[16] = ':';
    putDigits(m_text + 17, local.tm_sec, 2);
    // The whole minute reads alike but for its seconds when its first and last seconds are
    // in it, at the same offset from UTC (no change of offset, no leap second inside).
    if (local.tm_sec > 59)
        return;
    const std::time_t first = seconds - local.tm_sec;
    const std::time_t last = first + 59;
    std::tm atFirst{};
    std::tm atLast{};
    localtime_r(&first, &atFirst);
    localtime_r(&last, &atLast);
    if (atFirst.tm_sec == 0 && atLast.tm_sec == 59 && sameMinute(atFirst, local) && sameMinute(atLast, local))
        m_minuteStart = first;
}
