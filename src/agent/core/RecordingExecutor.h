#pragma once

#include "CommandExecutor.h"

#include <QFile>

// An executor that only writes down what it was asked, one line per call ("OFF" TAB mode,
// "LOGOUT" TAB user, "NOTICE" TAB text), for tests and demonstrations.
class RecordingExecutor : public CommandExecutor
{
public:
    explicit RecordingExecutor(const QString &path);

    void notify(const QStringList &ttys, const QString &text) override;
    bool shutDown(int mode) override;
    bool logOut(const QString &user) override;

private:
    void record(const QString &line);

    QFile m_file;
};
