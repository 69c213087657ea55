#pragma once

#include "ActivityRecorder.h"
#include "ActivitySpool.h"
#include "ChildProcess.h"
#include "Timer.h"

#include <memory>
#include <string>

struct AgentConfig;
class SessionTable;

// The service's activity logs: the recorder writes events into the local spool, and the
// sender program (palvorin-agent-sender, a process of its own that holds the database
// libraries) empties the spool into the shared database. The sender is started when events
// were appended and none runs; it ends by itself once idle. One that ends with a failure
// (the database away) is started again only after a wait that doubles up to BackoffMax.
class ActivityRecording
{
public:
    // stop(): how long the sender may take to send what waits.
    static constexpr int kStopWaitMs = 8000;
    // The first wait after a sender failed.
    static constexpr int kFirstRetryMs = 1000;
    static constexpr const char *kSenderName = "palvorin-agent-sender";

    // Opens the spool and starts recording (records the service started, and after a crash
    // closes the rows the previous run left open). Null with *error when the spool cannot be
    // opened or the Database setting names no database; null with *error empty when there is
    // no Database setting (nothing is recorded). configPath is handed to the sender.
    static std::unique_ptr<ActivityRecording> start(const AgentConfig &config, const std::string &configPath,
                                                    SessionTable &table, std::string *error);
    ~ActivityRecording();   // stop()s when it was not
    ActivityRecording(const ActivityRecording &) = delete;
    ActivityRecording &operator=(const ActivityRecording &) = delete;

    // Records the service stopped (closing the open rows), then gives the sender up to
    // kStopWaitMs to take what waits; what it leaves stays in the spool for the next start.
    // Blocks; it does not need the event loop to run.
    void stop();

    ActivityRecorder &recorder() { return *m_recorder; }
    ActivitySpool &spool() { return m_spool; }
    bool senderRunning() const { return m_sender.isRunning(); }
    int sendersStarted() const { return m_started; }

    // PALVORIN_AGENT_SENDER, else palvorin-agent-sender next to this process's program.
    static std::string senderProgram();

private:
    ActivityRecording(const AgentConfig &config, std::string configPath);

    void eventsRecorded();
    bool startSender(bool drain);
    void senderFinished(int code);
    void retry();

    std::string m_configPath;
    std::string m_program;
    int m_sendIntervalMs;
    int m_backoffMaxMs;
    int m_retryMs{0};
    int m_lastExit{0};
    int m_started{0};
    bool m_stopped{false};
    ActivitySpool m_spool;
    std::unique_ptr<ActivityRecorder> m_recorder;
    ChildProcess m_sender;
    Timer m_retry;
};
