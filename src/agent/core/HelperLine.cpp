#include "HelperLine.h"

#include "WireText.h"

namespace HelperLine {

std::string encode(const std::vector<std::string> &fields)
{
    std::string bytes;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            bytes += '\t';
        bytes += WireText::clean(fields[i], kMaxLine / 4);
    }
    bytes += '\n';
    return bytes;
}

std::vector<std::string> decode(const std::string &line)
{
    // Invalid UTF-8 from a helper is taken as Windows-1252 rather than passed on broken.
    return WireText::split(WireText::isValidUtf8(line) ? line : WireText::fromWindows1252(line), '\t');
}

std::vector<std::string> split(std::string &buffer, bool *overflow)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t lf = buffer.find('\n'); lf != std::string::npos; lf = buffer.find('\n', from)) {
        lines.push_back(buffer.substr(from, lf - from));
        from = lf + 1;
    }
    buffer.erase(0, from);
    *overflow = buffer.size() > kMaxLine;
    return lines;
}

} // namespace HelperLine
