#pragma once

#include "ActivityEvent.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>

#include <vector>

class DbConnection;

// Writes a batch of activity events into the shared database in one transaction: rows that
// start and end within the batch are inserted whole, the other ends become updates of
// TIME_END, and the new rows go in multi-row inserts, per log, in the batch's order.
// Only what the agents' role may do: insert into the logs, read EQUIPO, USUARIO, TIME_START
// and TIME_END, and set TIME_END.
class LogWriter
{
public:
    static constexpr int kRowsPerStatement = 100;

    explicit LogWriter(DbConnection &connection) : m_connection{connection} {}

    // Throws DbError (after rolling back) when the database refuses or is away.
    void write(const std::vector<ActivityEvent> &events);

    // Database form of a time (seconds since the epoch): local time to the second; empty
    // for none (0).
    static QString timeText(std::int64_t secs);
    static QString tableOf(ActivityEvent::Log log);

private:
    struct Row
    {
        ActivityEvent event;
        std::int64_t endSecs{0};
    };
    void insertRows(ActivityEvent::Log log, const std::vector<const Row *> &rows);
    void closeRow(const ActivityEvent &event);
    void closeOpenRows(const ActivityEvent &event);

    DbConnection &m_connection;
};
