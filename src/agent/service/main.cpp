// palvorin-agent: the workstation agent service. Reports this workstation's sessions to
// the console and carries out its commands. Runs as root under systemd.
#include "ActivityRecording.h"
#include "AgentConfig.h"
#include "AgentLog.h"
#include "AgentService.h"
#include "EventLoop.h"
#include "FileSessionSource.h"
#include "LogindExecutor.h"
#include "LogindSessionSource.h"
#include "MemoryTuning.h"
#include "RecordingExecutor.h"
#include "SdBusLogindCalls.h"
#include "Timer.h"
#include "WireText.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Start-up (configuration, first session reading, first connection attempt) is over by then.
constexpr int kStartUpMs = 3000;

void printHelp()
{
    std::puts("Usage: palvorin-agent [--config FILE]\n"
              "Palvorin workstation agent\n\n"
              "Options:\n"
              "  -h, --help       Displays help on commandline options.\n"
              "  -v, --version    Displays version information.\n"
              "  --config <file>  Configuration file.");
}

// Creates the folder and its parents; false (with *error) when it cannot.
bool makeFolder(const std::filesystem::path &folder, std::string *error)
{
    std::error_code code;
    if (folder.empty() || std::filesystem::create_directories(folder, code) || !code)
        return true;
    *error = code.message();
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    MemoryTuning::configure();
    std::signal(SIGPIPE, SIG_IGN);

    std::string configArgument;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            printHelp();
            return 0;
        }
        if (arg == "-v" || arg == "--version") {
            std::printf("palvorin-agent %s\n", PALVORIN_VERSION);
            return 0;
        }
        if (arg == "--config" && i + 1 < argc) {
            configArgument = argv[++i];
        } else if (WireText::startsWith(arg, "--config=")) {
            configArgument = arg.substr(9);
        } else {
            std::fprintf(stderr, "palvorin-agent: unknown option '%s'\n", arg.c_str());
            printHelp();
            return 1;
        }
    }
    // SIGTERM and SIGINT end the event loop cleanly (through a descriptor, not a handler),
    // blocked before any thread exists so that every thread leaves them to the loop.
    EventLoop::quitOnSignals({SIGTERM, SIGINT});

    const std::string path = AgentConfig::path(configArgument);
    std::string problems;
    const AgentConfig config = AgentConfig::load(path, &problems);
    if (!problems.empty())
        logWarning(lcAgent) << problems;
    const std::string unsafe = AgentConfig::permissionProblem(path, config);
    if (!unsafe.empty()) {
        logCritical(lcAgent) << unsafe;
        return 2;
    }

    // logind's manager on the system bus, shared by the sessions and the commands.
    const bool fileSource = WireText::startsWith(config.sessionSource, "file:");
    const bool recordingExecutor = WireText::startsWith(config.executor, "record:");
    std::unique_ptr<SdBusLogindCalls> logind;
    if (!fileSource || !recordingExecutor)
        logind = std::make_unique<SdBusLogindCalls>();

    std::unique_ptr<SessionSource> source;
    if (fileSource)
        source = std::make_unique<FileSessionSource>(config.sessionSource.substr(5));
    else
        source = std::make_unique<LogindSessionSource>(logind.get());

    std::unique_ptr<CommandExecutor> executor;
    if (recordingExecutor)
        executor = std::make_unique<RecordingExecutor>(config.executor.substr(7));
    else
        executor = std::make_unique<LogindExecutor>(*logind);

    for (const std::filesystem::path &folder : {std::filesystem::path{config.stateDir},
                                               std::filesystem::path{config.socketPath}.parent_path()}) {
        std::string error;
        if (!makeFolder(folder, &error))
            logWarning(lcAgent) << "cannot create the folder " << folder.string() << ": " << error;
    }
    AgentService service{config, *source, *executor};

    // Activity logs: events go to the local spool first, and from there (by the sender
    // program) to the database.
    std::unique_ptr<ActivityRecording> recording;
    if (!config.database.empty()) {
        std::string error;
        recording = ActivityRecording::start(config, path, service.sessionTable(), &error);
        if (!recording && !error.empty()) {
            logCritical(lcAgent) << "activity spool: " << error;
            return 2;
        }
    }

    if (!service.start() && config.consoleHost.empty())
        return 2;

    // What start-up allocated and freed goes back to the system; the idle service keeps little.
    Timer::singleShot(kStartUpMs, &MemoryTuning::release);

    const int code = EventLoop::run();
    if (recording)
        recording->stop();
    return code;
}
