/*
 * Drives a ReportRun from the event loop. start reads a log report's first screen at once.
 * readInSlices then lets a zero-interval timer call readSlice on each turn of the loop until the
 * run ends. readRest and fetch read synchronously instead. abandon, which the destructor also
 * calls, stops the timer and drops the statement.
 */
#include "ReportSession.h"

#include "FilterStore.h"
#include "ReportCatalog.h"

#include <QLoggingCategory>

#include <exception>

namespace {
Q_LOGGING_CATEGORY(lcReportSession, "palvorin.reports")
}

ReportSession::ReportSession(DbConnection &connection, QObject *parent)
    : QObject{parent}, m_run{connection}, m_connection{connection}
{
    // An interval of 0 fires on every turn of the event loop.
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &ReportSession::readSlice);
}

ReportSession::~ReportSession()
{
    abandon();
}

void ReportSession::start(ReportRun::Request request)
{
    abandon();
    m_clock.start();
    const ReportCatalog::Report &r = ReportCatalog::report(request.report);
    // Clauses given by the caller are replaced whenever the report has a filter kind.
    if (r.filterKind != ReportCatalog::NoFilterKind)
        request.clauses = FilterStore(m_connection).buildClauses(r.filterKind);
    m_run.start(request);
    if (!m_run.ranking())
        m_run.fetch(FirstScreenRows);
}

void ReportSession::readInSlices()
{
    if (m_run.atEnd()) {
        m_sliceTimer.stop();
        Q_EMIT finished();
        return;
    }
    m_sliceTimer.start();
}

void ReportSession::fetch(int maxRows)
{
    m_run.fetch(maxRows);
}

void ReportSession::readRest()
{
    m_sliceTimer.stop();
    // When nothing is left, it returns without emitting finished.
    if (m_run.atEnd())
        return;
    m_run.fetchAll();
    Q_EMIT finished();
}

void ReportSession::abandon()
{
    m_sliceTimer.stop();
    m_run.abandon();
}

void ReportSession::readSlice()
{
    QElapsedTimer budget;
    budget.start();
    try {
        // The budget is checked only between fetches, so the first fetch always runs and a turn
        // can exceed 25 ms by one fetch.
        while (!m_run.atEnd() && budget.elapsed() < SliceBudgetMs)
            m_run.fetch(SliceRows);
    } catch (const std::exception &e) {
        m_sliceTimer.stop();
        const QString error = QString::fromUtf8(e.what());
        qCWarning(lcReportSession).noquote() << "reading report" << m_run.request().report << "failed:" << error;
        Q_EMIT failed(error);
        return;
    } catch (...) {
        m_sliceTimer.stop();
        qCWarning(lcReportSession) << "reading report" << m_run.request().report << "failed";
        Q_EMIT failed(QStringLiteral("Unknown error"));
        return;
    }
    Q_EMIT rowsRead();
    if (m_run.atEnd()) {
        m_sliceTimer.stop();
        Q_EMIT finished();
    }
}
