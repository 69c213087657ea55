/*
 * Converts text between UTF-8 and Windows-1252 and offers string helpers that count in characters.
 * sequenceAt is the single UTF-8 validator, used by isValidUtf8 and toWindows1252. appendUtf8
 * encodes code points for fromWindows1252. left, length and chop count characters by skipping
 * continuation bytes and do not validate their input. The remaining helpers parse configuration
 * text.
 */
#include "WireText.h"

#include <charconv>
#include <cstdint>

namespace {

// 0x80..0x9F of Windows-1252; the five undefined positions stand for themselves.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Length of the valid UTF-8 sequence at bytes[i] and its code point; 0 when invalid.
std::size_t sequenceAt(std::string_view bytes, std::size_t i, char32_t *codePoint)
{
    // Callers keep i below bytes.size(); the bounds check at the length test below keeps later
    // indexes in range.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        *codePoint = b0;
        return 1;
    }
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // The lead byte gives the length and its payload bits; stray continuation bytes (0x80..0xBF)
    // and bytes 0xF8 and up match no branch and are invalid.
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Example: C3 A9 gives cp = 0x03 first, then (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    // This rejects overlong forms (C0 80 decodes to 0, below the 0x80 minimum), values above
    // 0x10FFFF and UTF-16 surrogate values.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    *codePoint = cp;
    return length;
}

void appendUtf8(std::string &out, char32_t cp)
{
    // Example: 0xE9 is below 0x800, so it takes two bytes, C3 A9.
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool isContinuation(char ch)
{
    return (static_cast<unsigned char>(ch) & 0xC0) == 0x80;
}

} // namespace

namespace WireText {

bool isValidUtf8(std::string_view bytes)
{
    // An empty string is valid.
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const std::size_t n = sequenceAt(bytes, i, &cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string toWindows1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t n = sequenceAt(utf8, i, &cp);
        if (n == 0) {
            out += '?';
            ++i;
            continue;
        }
        i += n;
        char byte = '?';
        // Code points below 0x80 and from 0xA0 to 0xFF have the same value in both encodings.
        // Other code points are looked up in kHigh by linear search, and those not found stay '?'.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            byte = char(cp);
        } else {
            for (int k = 0; k < 32; ++k) {
                if (kHigh[k] == cp) {
                    byte = char(0x80 + k);
                    break;
                }
            }
        }
        out += byte;
    }
    return out;
}

std::string fromWindows1252(std::string_view bytes)
{
    std::string out;
    // The reserve is only a guess: each byte of 0x80 and above grows to two or three bytes.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes 0x80..0x9F go through kHigh; 0xA0..0xFF equal their code point, so E9 becomes C3
        // A9.
        if (b < 0x80)
            out += ch;
        else if (b < 0xA0)
            appendUtf8(out, kHigh[b - 0x80]);
        else
            appendUtf8(out, b);
    }
    return out;
}

std::string decode(std::string_view bytes)
{
    // The choice covers the whole text: a single invalid byte makes every byte be read as
    // Windows-1252.
    if (isValidUtf8(bytes))
        return std::string{bytes};
    return fromWindows1252(bytes);
}

std::string clean(std::string_view utf8, std::size_t maxChars)
{
    // The cut comes first, and replacing is byte for byte, so the character count is kept. Bytes
    // of multi-byte characters are all 0x80 or above and are left alone.
    std::string text = left(utf8, maxChars);
    for (char &ch : text) {
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
            ch = ' ';
    }
    return text;
}

std::string left(std::string_view utf8, std::size_t maxChars)
{
    std::size_t chars = 0;
    // Counts lead bytes and stops at the lead byte of character maxChars+1. For "aéb" (61 C3 A9
    // 62) with maxChars 2, it returns at i=3, giving "aé". maxChars 0 returns an empty string.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (!isContinuation(utf8[i])) {
            if (chars == maxChars)
                return std::string{utf8.substr(0, i)};
            ++chars;
        }
    }
    return std::string{utf8};
}

std::size_t length(std::string_view utf8)
{
    std::size_t chars = 0;
    for (const char ch : utf8)
        chars += isContinuation(ch) ? 0 : 1;
    return chars;
}

void chop(std::string &utf8, std::size_t n)
{
    // Drops trailing continuation bytes, then the lead byte; an n larger than the length empties
    // the string.
    while (n > 0 && !utf8.empty()) {
        while (!utf8.empty() && isContinuation(utf8.back()))
            utf8.pop_back();
        if (!utf8.empty())
            utf8.pop_back();
        --n;
    }
}

std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Empty fields are kept: "a,,b" gives "a", "", "b", and an empty text gives one empty part.
    for (;;) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string trimmed(std::string_view text)
{
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f' || ch == '\v'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return std::string{text.substr(begin, end - begin)};
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps to the text, so a prefix longer than the text never matches.
    return text.substr(0, prefix.size()) == prefix;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        // Folds ASCII letters only; bytes 0x80 and above must match exactly.
        if (x >= 'A' && x <= 'Z')
            x = char(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

bool toInt(std::string_view text, long long *value)
{
    if (text.empty())
        return false;
    const char *first = text.data();
    // from_chars does not accept a '+', so one is skipped here; a lone "+" is passed on and fails.
    if (*first == '+' && text.size() > 1)
        ++first;
    const char *last = text.data() + text.size();
    const auto result = std::from_chars(first, last, *value);
    // A failure leaves *value unchanged, except for trailing text: "12 " may already have stored
    // 12 before returning false. Overflow sets result_out_of_range.
    return result.ec == std::errc{} && result.ptr == last;
}

} // namespace WireText
