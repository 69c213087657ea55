#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Times in the spool's text forms: this computer's local time, as the spool has always kept
// them (an existing spool file is read as it was written).
namespace LocalTime {

// "yyyy-MM-dd HH:mm:ss.zzz" (events' times); empty for 0.
std::string spoolText(std::int64_t secs);
// "yyyy-MM-ddTHH:mm:ss.zzz" (the heartbeat).
std::string isoText(std::int64_t secs);
// Either form back (the milliseconds, if any, are dropped); nothing when the text is not one.
std::optional<std::int64_t> parse(const std::string &text);

} // namespace LocalTime
