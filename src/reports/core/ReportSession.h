#pragma once

#include "ReportRun.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class DbConnection;

// The reports program's run of one report at a time, without widgets: it starts the run
// (with the exclusion clauses the report's family keeps), reads the first screen of a log
// report at once, and the rest in slices from the event loop, so that a window stays
// responsive while it shows the rows read so far. Starting another run drops the rest of
// the one being read: the connection serves one statement at a time.
class ReportSession : public QObject
{
    Q_OBJECT

public:
    static constexpr int SliceRows{2000};          // rows read per slice after the first screen
    static constexpr int FirstScreenRows{200};
    static constexpr int SliceBudgetMs{25};        // reading time per turn of the event loop

    explicit ReportSession(DbConnection &connection, QObject *parent = nullptr);
    ~ReportSession() override;

    // Drops the current run and starts this one (its filter clauses are filled in from the
    // stored exceptions); a log report's first screen is read. Throws DbError.
    void start(ReportRun::Request request);
    // Reads the rest in slices from the event loop: rowsRead after each, finished at the
    // end (at once when nothing is left), failed when a read fails.
    void readInSlices();
    // Reads up to maxRows more rows now. Throws DbError.
    void fetch(int maxRows);
    // Reads the rest now, then finished. Throws DbError (and stops reading).
    void readRest();
    // Stops reading and drops the rest of the statement.
    void abandon();

    bool reading() const { return m_sliceTimer.isActive(); }
    bool atEnd() const { return m_run.atEnd(); }
    const ReportRun &run() const { return m_run; }
    const ReportRun::Request &request() const { return m_run.request(); }
    std::shared_ptr<const ReportResult> rows() const { return m_run.rows(); }
    int statementRowCount() const { return m_run.statementRowCount(); }
    // Time since the run started.
    qint64 elapsedMs() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }

Q_SIGNALS:
    void rowsRead();
    void finished();
    // A slice failed: the rows read so far stay, but they are not the whole report.
    void failed(const QString &error);

private:
    void readSlice();

    ReportRun m_run;
    DbConnection &m_connection;
    QTimer m_sliceTimer;
    QElapsedTimer m_clock;
};
