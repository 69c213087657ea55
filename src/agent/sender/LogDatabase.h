#pragma once

#include "db/ConnectionParams.h"

#include <QString>

// The shared database the agent writes the activity logs into, from agent.conf's
// Database (sqlite:PATH or postgresql:CONNINFO) and DatabasePassword.
class LogDatabase
{
public:
    // Throws DbError on a malformed setting.
    static ConnectionParams params(const QString &database, const QString &password);
};
