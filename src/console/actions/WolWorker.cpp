/*
 * Runs the jobs in list order on its own thread. Each job yields its result signals: lookupStarted
 * and then lookupDone when learning, or wolDone when powering on. taskEnded is emitted once at the
 * end, with cancelled true when an interruption request stopped the run before the last job.
 */
#include "WolWorker.h"

#include "ActionsLog.h"

#include <exception>

WolWorker::WolWorker(Task task, QList<WolJob> jobs, Lookup lookup, Sender sender, QObject *parent)
    : QThread(parent), m_task{task}, m_jobs{std::move(jobs)}, m_lookup{std::move(lookup)},
      m_sender{std::move(sender)}
{
}

void WolWorker::run()
{
    bool cancelled = false;
    for (int i = 0; i < m_jobs.size(); ++i) {
        if (isInterruptionRequested()) {
            cancelled = true;
            break;
        }
        const WolJob &job = m_jobs.at(i);
        try {
            if (m_task == Task::Learn) {
                Q_EMIT lookupStarted(i);
                Q_EMIT lookupDone(i, m_lookup(job.host.trimmed().toUpper()));
            } else {
                // A blank address is reported as not sent, and the sender is never called for it.
                const bool sent = !job.mac.trimmed().isEmpty() && m_sender(job.mac.trimmed());
                Q_EMIT wolDone(i, sent);
            }
        } catch (const std::exception &error) {
            qCWarning(lcActions) << "wake-on-LAN task, workstation" << job.host << ":" << error.what();
            if (m_task == Task::Learn)
                Q_EMIT lookupDone(i, QString());
            else
                Q_EMIT wolDone(i, false);
        }
    }
    Q_EMIT taskEnded(cancelled);
}
