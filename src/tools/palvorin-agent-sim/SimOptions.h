#pragma once

#include <QString>
#include <QStringList>

// Command line of palvorin-agent-sim.
struct SimOptions
{
    QString server{QStringLiteral("127.0.0.1")};
    quint16 port{2235};
    int agents{-1};                 // -1: one per host found (database) or 10
    QString pattern{QStringLiteral("PC####")};   // '#' run: the agent's number, zero-padded
    int first{1};
    QString database;               // SQLite file or connection text: hosts of `puestos`
    int intervalMs{1000};
    int users{1};                   // sessions per workstation at start
    double chatPerHour{4.0};        // chat lines per agent and hour
    int offSeconds{30};             // how long a workstation stays off after "OFF"
    bool answer{false};             // answer the console's chat lines
    bool windows1252{false};        // write Windows-1252 like older agents
    double warmupSeconds{0};
    double durationSeconds{0};      // measured time after the warm-up; 0: until stopped
    bool quiet{false};
    quint64 seed{1};

    QStringList hosts;              // resolved list of host names

    // Parses the arguments; on failure or --help prints and returns false with exitCode set.
    bool parse(const QStringList &arguments, int &exitCode);
    // Fills hosts from the database or the pattern. Throws on a database error.
    void resolveHosts();
};
