#pragma once

#include "DemoValue.h"

#include <QByteArray>
#include <QList>

// Where the demo generator writes: one transaction over everything, a few single rows
// whose generated key is needed, and bulk rows table by table. A sink destroyed without
// commit() rolls everything back.
class DemoSink
{
public:
    virtual ~DemoSink() = default;

    virtual void begin() = 0;
    virtual void commit() = 0;

    // Inserts one row and returns the key the database gave it.
    virtual qint64 insertReturningKey(const QByteArray &table, const QList<QByteArray> &columns,
                                      const DemoValue *values, const QByteArray &keyColumn) = 0;
    // A scalar query such as a row count (schema checks before loading).
    virtual qint64 count(const QByteArray &sql) = 0;

    virtual void startTable(const QByteArray &table, const QList<QByteArray> &columns) = 0;
    virtual void addRow(const DemoValue *values) = 0;
    virtual void endTable() = 0;
};
