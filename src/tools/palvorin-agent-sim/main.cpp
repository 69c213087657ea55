// palvorin-agent-sim: many simulated workstation agents in one process, for demos, tests
// and load benchmarks.
#include "AgentSimulator.h"
#include "SimOptions.h"

#include "db/DbError.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app{argc, argv};
    QCoreApplication::setApplicationName(QStringLiteral("palvorin-agent-sim"));
    SimOptions options;
    int exitCode = 0;
    if (!options.parse(QCoreApplication::arguments(), exitCode))
        return exitCode;
    try {
        options.resolveHosts();
    } catch (const DbError &error) {
        std::fprintf(stderr, "palvorin-agent-sim: %s\n", qPrintable(error.message()));
        return 1;
    }
    if (options.hosts.isEmpty()) {
        std::fprintf(stderr, "palvorin-agent-sim: no agents to simulate\n");
        return 1;
    }
    // One line per command obeyed, seen at once by whoever reads the output through a pipe.
    if (!options.quiet)
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
    AgentSimulator simulator{options};
    return simulator.run();
}
