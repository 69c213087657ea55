#pragma once

#include <QByteArray>
#include <QtGlobal>

// One column value handed from the generator to a sink, without allocation: text points
// at UTF-8 bytes that stay valid until the row has been added.
struct DemoValue
{
    enum class Kind : quint8 { Null, Integer, Boolean, Text };

    Kind kind{Kind::Null};
    qint64 number{0};
    const char *text{nullptr};
    int size{0};

    static DemoValue null() { return {}; }
    static DemoValue integer(qint64 value) { return {Kind::Integer, value, nullptr, 0}; }
    static DemoValue boolean(bool value) { return {Kind::Boolean, value ? 1 : 0, nullptr, 0}; }
    static DemoValue utf8(const char *data, int length) { return {Kind::Text, 0, data, length}; }
    static DemoValue utf8(const QByteArray &bytes)
    {
        return {Kind::Text, 0, bytes.constData(), int(bytes.size())};
    }
};
