// palvorin-agent: the workstation agent service. Reports this workstation's sessions to
// the console and carries out its commands. Runs as root under systemd.
#include "ActivityRecorder.h"
#include "ActivitySpool.h"
#include "AgentConfig.h"
#include "AgentLog.h"
#include "AgentService.h"
#include "FileSessionSource.h"
#include "LogindExecutor.h"
#include "LogDatabase.h"
#include "LogindSessionSource.h"
#include "MemoryTuning.h"
#include "RecordingExecutor.h"
#include "SdBusLogindCalls.h"
#include "SpoolSender.h"

#include "db/DbError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// Start-up (configuration, first session reading, first connection attempt) is over by then.
constexpr int kStartUpMs = 3000;

} // namespace

int main(int argc, char *argv[])
{
    MemoryTuning::configure();
    // SIGTERM and SIGINT end the event loop cleanly (through a descriptor, not a handler).
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    ::sigprocmask(SIG_BLOCK, &mask, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app{argc, argv};
    QCoreApplication::setApplicationName(QStringLiteral("palvorin-agent"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PALVORIN_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Palvorin workstation agent"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption configOption{QStringLiteral("config"), QStringLiteral("Configuration file."),
                                          QStringLiteral("file")};
    parser.addOption(configOption);
    parser.process(app);

    const QString path = AgentConfig::path(parser.value(configOption));
    QString problems;
    const AgentConfig config = AgentConfig::load(path, &problems);
    if (!problems.isEmpty())
        qCWarning(lcAgent).noquote() << problems;
    const QString unsafe = AgentConfig::permissionProblem(path, config);
    if (!unsafe.isEmpty()) {
        qCCritical(lcAgent).noquote() << unsafe;
        return 2;
    }

    // logind's manager on the system bus, shared by the sessions and the commands.
    const bool fileSource = config.sessionSource.startsWith(u"file:");
    const bool recordingExecutor = config.executor.startsWith(u"record:");
    std::unique_ptr<SdBusLogindCalls> logind;
    if (!fileSource || !recordingExecutor)
        logind = std::make_unique<SdBusLogindCalls>();

    std::unique_ptr<SessionSource> source;
    if (fileSource)
        source = std::make_unique<FileSessionSource>(config.sessionSource.sliced(5));
    else
        source = std::make_unique<LogindSessionSource>(logind.get());

    std::unique_ptr<CommandExecutor> executor;
    if (recordingExecutor)
        executor = std::make_unique<RecordingExecutor>(config.executor.sliced(7));
    else
        executor = std::make_unique<LogindExecutor>(*logind);

    const auto makeFolder = [](const QString &folder) {
        if (!QDir{}.mkpath(folder))
            qCWarning(lcAgent).noquote() << "cannot create the folder" << folder;
    };
    if (!config.stateDir.isEmpty())
        makeFolder(config.stateDir);
    if (!config.socketPath.isEmpty())
        makeFolder(QFileInfo{config.socketPath}.absolutePath());
    AgentService service{config, *source, *executor};

    // Activity logs: events go to the local spool first, and from there to the database.
    ActivitySpool spool;
    std::unique_ptr<ActivityRecorder> recorder;
    std::unique_ptr<SpoolSender> sender;
    if (!config.database.isEmpty()) {
        ConnectionParams params;
        try {
            params = LogDatabase::params(config.database, config.databasePassword);
        } catch (const DbError &error) {
            qCCritical(lcAgent).noquote() << path << ":" << error.message();
            return 2;
        }
        if (!spool.open(config.spoolPath, config.spoolMaxEvents)) {
            qCCritical(lcAgent).noquote() << "activity spool:" << spool.errorString();
            return 2;
        }
        recorder = std::make_unique<ActivityRecorder>(service.sessionTable(), spool, config.hostName,
                                                      ActivityRecorder::localAddress());
        recorder->setHeartbeatMs(config.heartbeatMs);
        recorder->start(ActivityRecorder::currentBootId(), ActivityRecorder::currentBootTime());
        sender = std::make_unique<SpoolSender>(spool, params);
        sender->setIntervalMs(config.sendIntervalMs);
        sender->setBackoffMaxMs(config.backoffMaxMs);
        sender->start();
    }

    if (!service.start() && config.consoleHost.isEmpty())
        return 2;

    // What start-up allocated and freed goes back to the system; the idle service keeps little.
    QTimer::singleShot(kStartUpMs, &app, &MemoryTuning::release);

    const int signals = ::signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC);
    QSocketNotifier stop{signals, QSocketNotifier::Read};
    QObject::connect(&stop, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    const int code = app.exec();
    ::close(signals);
    if (recorder) {
        recorder->stop();
        sender->stop();
        if (!sender->sendAll())
            qCInfo(lcAgent) << "activity events left in the spool for the next start:" << spool.count();
    }
    return code;
}
