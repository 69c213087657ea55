#pragma once

#include <ctime>

// "YYYY-MM-DD HH:MM:SS" of a Unix time in local time, as the log tables keep their times.
// Log lines come in time order: the text of the last second is kept, and within the same
// local minute only its seconds are rewritten (the C library is asked once a minute, not
// once a second). A minute in which the offset from UTC changes, or that holds a leap
// second, is asked second by second.
class LocalTimeText
{
public:
    static constexpr int size = 19;

    // A pointer to size characters (not terminated), valid until the next call.
    const char *format(std::time_t seconds);

private:
    static constexpr std::time_t noMinute = -1;

    void formatFully(std::time_t seconds);
    static bool sameMinute(const std::tm &a, const std::tm &b);

    std::time_t m_seconds{-1};
    std::time_t m_minuteStart{noMinute};   // m_text holds this minute; any second of it is [start, start + 60)
    char m_text[48]{};     // room for any int the formatter could meet
};
