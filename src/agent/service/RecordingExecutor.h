#pragma once

#include "CommandExecutor.h"

#include <string>

// An executor that only writes down what it was asked, one line per call ("OFF" TAB mode,
// "LOGOUT" TAB user, "NOTICE" TAB text), for tests and demonstrations.
class RecordingExecutor : public CommandExecutor
{
public:
    explicit RecordingExecutor(std::string path);
    ~RecordingExecutor() override;
    RecordingExecutor(const RecordingExecutor &) = delete;
    RecordingExecutor &operator=(const RecordingExecutor &) = delete;

    void notify(const std::vector<std::string> &ttys, const std::string &text) override;
    bool shutDown(int mode) override;
    bool logOut(const std::string &user) override;

private:
    void record(const std::string &line);

    std::string m_path;
    int m_fd{-1};   // opened for appending
};
