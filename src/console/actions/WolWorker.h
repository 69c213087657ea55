#pragma once

#include <QList>
#include <QString>
#include <QThread>
#include <functional>

// One workstation of a wake-on-LAN task.
struct WolJob
{
    int id{0};          // puestos.id
    QString host;       // host name, or the caption shown in the workstation list
    QString mac;        // stored address (power on)
};

// Runs a task of the wake-on-LAN dialog away from the user-interface thread: looks the MAC
// addresses up or sends the packets, one workstation after the other, and reports each step
// by a signal (queued to the dialog). It touches neither widgets nor the database. An
// interruption request stops it between workstations.
class WolWorker : public QThread
{
    Q_OBJECT

public:
    enum class Task { Learn, PowerOn };
    using Lookup = std::function<QString(const QString &host)>;
    using Sender = std::function<bool(const QString &mac)>;

    WolWorker(Task task, QList<WolJob> jobs, Lookup lookup, Sender sender, QObject *parent = nullptr);

Q_SIGNALS:
    void lookupStarted(int job);
    void lookupDone(int job, const QString &mac);   // empty when nothing answered
    void wolDone(int job, bool sent);
    void taskEnded(bool cancelled);

protected:
    void run() override;

private:
    Task m_task;
    QList<WolJob> m_jobs;
    Lookup m_lookup;
    Sender m_sender;
};
