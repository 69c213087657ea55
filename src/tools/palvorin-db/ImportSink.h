#pragma once

#include "DemoValue.h"
#include "ImportTypes.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <utility>
#include <vector>

// Where an importer writes: the rows of one log table and its position in the log file, in
// batches, each one transaction; and the few lookups it needs (workstation addresses, who
// was logged on). A sink destroyed inside a batch rolls the batch back.
class ImportSink
{
public:
    // The table that keeps the positions of the imports; made on first use.
    static constexpr auto positionTable = "palvorin_import_position";

    struct Session
    {
        QByteArray host;
        QByteArray start;   // "YYYY-MM-DD HH:MM:SS"
        QByteArray user;
    };

    virtual ~ImportSink() = default;

    // Makes the position table when missing and prepares inserts into table.
    virtual void prepare(const QByteArray &table, const QList<QByteArray> &columns) = 0;
    virtual std::optional<ImportPosition> loadPosition(const QByteArray &source) = 0;

    virtual void begin() = 0;
    virtual void addRow(const DemoValue *values) = 0;
    virtual void savePosition(const ImportPosition &position) = 0;
    virtual void commit() = 0;
    // Rows added since the sink was made (committed or not).
    qint64 rowsAdded() const { return m_rowsAdded; }

    // (ip, host) of every workstation with an address.
    virtual std::vector<std::pair<QByteArray, QByteArray>> workstations() = 0;
    // Sessions with a user that began after the given time, oldest first.
    virtual std::vector<Session> sessionsAfter(const QByteArray &after) = 0;

protected:
    qint64 m_rowsAdded{0};

    // A stored time as "YYYY-MM-DD HH:MM:SS" (SQLite may hold the ISO form with 'T' and fractions).
    static QByteArray timeText(QByteArray text)
    {
        text.truncate(19);
        if (text.size() > 10 && text[10] == 'T')
            text[10] = ' ';
        return text;
    }
};
