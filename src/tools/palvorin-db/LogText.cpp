/*
 * Byte-level helpers for parsing log lines: splitting into fields, strict decimal parsing, and
 * text repair. The repair functions return either the input view or a view into the caller's
 * scratch buffer, so scratch must outlive the returned view.
 */
#include "LogText.h"

#include "config/TextCodec.h"

namespace LogText {

int split(std::string_view line, std::string_view *fields, int max)
{
    int count = 0;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (count < max) {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        // The last allowed field takes the rest of the line with trailing blanks trimmed: split("a
        // b c d ", f, 3) gives "a", "b", "c d".
        if (count == max - 1) {
            std::size_t end = n;
            while (end > i && (line[end - 1] == ' ' || line[end - 1] == '\t'))
                --end;
            fields[count++] = line.substr(i, end - i);
            break;
        }
        const std::size_t start = i;
        while (i < n && line[i] != ' ' && line[i] != '\t')
            ++i;
        fields[count++] = line.substr(start, i - start);
    }
    return count;
}

long long number(std::string_view text)
{
    // At most 18 digits, so the value stays below the long long limit; a sign or any other
    // character gives -1.
    if (text.empty() || text.size() > 18)
        return -1;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string_view utf8(std::string_view text, QByteArray &scratch)
{
    bool ascii = true;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Pure ASCII skips the UTF-8 check; in both cases that return the text as it is, no copy is
    // made.
    if (ascii || TextCodec::isValidUtf8(text.data(), qsizetype(text.size())))
        return text;
    scratch = TextCodec::fromWindows1252(text.data(), qsizetype(text.size())).toUtf8();
    return {scratch.constData(), std::size_t(scratch.size())};
}

std::string_view percentDecoded(std::string_view text, QByteArray &scratch)
{
    if (text.find('%') == std::string_view::npos)
        return text;
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    scratch.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex(text[i + 1]);
            const int low = hex(text[i + 2]);
            // Among well-formed escapes only %00 is refused; malformed ones stay as written, so
            // "a%20b%zz" becomes "a b%zz".
            if (high >= 0 && low >= 0 && high + low > 0) {   // never a NUL
                scratch += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        scratch += text[i];
    }
    return {scratch.constData(), std::size_t(scratch.size())};
}

} // namespace LogText
