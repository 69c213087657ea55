#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Text as the service handles it: UTF-8 in std::string, and the conversions the console's
// link needs (Windows-1252 for consoles that expect it).
namespace WireText {

bool isValidUtf8(std::string_view bytes);
// UTF-8 to Windows-1252; characters it cannot hold become '?'. Invalid UTF-8 sequences
// become '?' too.
std::string toWindows1252(std::string_view utf8);
std::string fromWindows1252(std::string_view bytes);
// Bytes from the console: valid UTF-8 is taken as it is, anything else as Windows-1252.
std::string decode(std::string_view bytes);

// A field of a message: TAB, CR, LF and other control characters become blanks (a field can
// never break its message apart), cut to maxChars characters.
std::string clean(std::string_view utf8, std::size_t maxChars);

// The first maxChars characters (code points) of UTF-8 text; never splits a character.
std::string left(std::string_view utf8, std::size_t maxChars);
std::size_t length(std::string_view utf8);   // in characters
// Removes the last n characters.
void chop(std::string &utf8, std::size_t n);

std::vector<std::string> split(std::string_view text, char separator);
std::string trimmed(std::string_view text);
bool startsWith(std::string_view text, std::string_view prefix);
// ASCII case-insensitive equality (keys and keywords of files).
bool equalsIgnoringCase(std::string_view a, std::string_view b);
// Whole-string integer; false for anything else (blanks, trailing text, overflow).
bool toInt(std::string_view text, long long *value);

} // namespace WireText
