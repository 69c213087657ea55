#pragma once

#include <QByteArray>
#include <QString>

// Bytes from agents and from files written by older tools: valid UTF-8 is UTF-8,
// anything else is Windows-1252.
class TextCodec
{
public:
    static QString decode(const QByteArray &bytes);
    static QString decode(const char *data, qsizetype size);
    static bool isValidUtf8(const char *data, qsizetype size);
    static QString fromWindows1252(const char *data, qsizetype size);
    // ASCII-only upper-casing, as host names compare.
    static QString asciiUpper(const QString &text);
};
