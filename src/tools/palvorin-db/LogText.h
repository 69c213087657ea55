#pragma once

#include <QByteArray>

#include <string_view>

// Small helpers over the raw bytes of log lines.
namespace LogText {

// Splits at runs of blanks (spaces, tabs); at most max fields, the last one is the rest.
int split(std::string_view line, std::string_view *fields, int max);
// A whole non-negative decimal number, or -1.
long long number(std::string_view text);
// The text as UTF-8 for the database: as it is when it is valid UTF-8, else read as
// Windows-1252. scratch receives the converted bytes when a conversion is needed.
std::string_view utf8(std::string_view text, QByteArray &scratch);
// %XX escapes decoded (user names in proxy logs are URL-escaped).
std::string_view percentDecoded(std::string_view text, QByteArray &scratch);

} // namespace LogText
