#include "ActivityRecording.h"
#include "AgentConfig.h"
#include "EventLoop.h"
#include "RecorderLog.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>

std::string ActivityRecording::senderProgram()
{
    const char *named = std::getenv("PALVORIN_AGENT_SENDER");
    if (named && *named)
        return named;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::string{"/usr/bin/"} + kSenderName;
    return (self.parent_path() / kSenderName).string();
}

ActivityRecording::ActivityRecording(const AgentConfig &config, std::string configPath)
    : m_configPath{std::move(configPath)}, m_program{senderProgram()}, m_sendIntervalMs{config.sendIntervalMs},
      m_backoffMaxMs{config.backoffMaxMs}
{
    m_retry.setSingleShot(true);
    m_retry.setCallback([this] { retry(); });
    m_sender.finished.connect([this](int code) { senderFinished(code); });
    // The sender reads SIGTERM through a descriptor: one sent while it is still loading waits
    // for it.
    m_sender.setBlockedSignals({SIGTERM});
}

std::unique_ptr<ActivityRecording> ActivityRecording::start(const AgentConfig &config, const std::string &configPath,
                                                            SessionTable &table, std::string *error)
{
    std::string ignored;
    std::string &why = error ? *error : ignored;
    why.clear();
    if (config.database.empty())
        return nullptr;
    if (config.database == "sqlite:") {
        why = "Database=sqlite: names no file";
        return nullptr;
    }
    std::unique_ptr<ActivityRecording> recording{new ActivityRecording{config, configPath}};
    if (!recording->m_spool.open(config.spoolPath, config.spoolMaxEvents)) {
        why = "activity spool: " + recording->m_spool.errorString();
        return nullptr;
    }
    recording->m_recorder = std::make_unique<ActivityRecorder>(table, recording->m_spool, config.hostName,
                                                                ActivityRecorder::localAddress());
    recording->m_recorder->setHeartbeatMs(config.heartbeatMs);
    recording->m_recorder->recorded.connect([r = recording.get()] { r->eventsRecorded(); });
    recording->m_recorder->start(ActivityRecorder::currentBootId(), ActivityRecorder::currentBootSecs());
    return recording;
}

ActivityRecording::~ActivityRecording()
{
    stop();
}

void ActivityRecording::eventsRecorded()
{
    if (!m_stopped && !m_sender.isRunning() && !m_retry.isActive())
        startSender(false);
}

bool ActivityRecording::startSender(bool drain)
{
    std::vector<std::string> arguments{m_program, "--config", m_configPath};
    if (drain)
        arguments.emplace_back("--drain");
    std::string error;
    if (!m_sender.start(arguments, &error)) {
        logWarning(lcRecorder) << "cannot start the activity-log sender: " << error;
        senderFinished(-1);
        return false;
    }
    ++m_started;
    logDebug(lcRecorder) << "activity-log sender started, pid " << int(m_sender.pid());
    return true;
}

void ActivityRecording::senderFinished(int code)
{
    m_lastExit = code;
    if (m_stopped)
        return;
    if (code == 0) {
        m_retryMs = 0;
        // Events that came after the sender's last look: another one takes them, after a
        // pause (so that a sender that ends too early cannot make a loop of starts).
        if (!m_spool.isEmpty())
            m_retry.start(m_sendIntervalMs);
        return;
    }
    m_retryMs = std::min(m_backoffMaxMs, m_retryMs == 0 ? kFirstRetryMs : m_retryMs * 2);
    logWarning(lcRecorder) << "the activity-log sender ended with " << (code < 0 ? std::string{"a failure"} : "code " + std::to_string(code))
                           << "; events wait in the spool, next attempt in " << m_retryMs << " ms";
    m_retry.start(m_retryMs);
}

void ActivityRecording::retry()
{
    if (!m_stopped && !m_sender.isRunning() && !m_spool.isEmpty())
        startSender(false);
}

void ActivityRecording::stop()
{
    if (m_stopped || !m_recorder)
        return;
    m_stopped = true;
    m_retry.stop();
    m_recorder->stop();
    // A running sender is asked to send what waits and end; with none, one is started for
    // that. Events appended after a sender's last look need another one.
    const long long end = EventLoop::nowMs() + kStopWaitMs;
    while (!m_spool.isEmpty() && EventLoop::nowMs() < end) {
        if (m_sender.isRunning())
            m_sender.terminate();
        else if (!startSender(true))
            break;
        if (!m_sender.waitForExit(int(end - EventLoop::nowMs())) || m_lastExit != 0)
            break;   // the database is away or slow: the rest waits for the next start
    }
    const std::int64_t left = m_spool.count();
    if (left > 0)
        logInfo(lcRecorder) << "activity events left in the spool for the next start: " << left;
}
