#pragma once

#include "SessionInfo.h"
#include "Signal.h"

#include <cstdint>
#include <string>
#include <vector>

// Where the agent learns who is logged on: logind on a real workstation, a file in tests.
// Fires changed whenever the list may differ; sessions() is read afterwards.
class SessionSource
{
public:
    virtual ~SessionSource() = default;

    // Active sessions of users (not greeters), sorted by id.
    virtual std::vector<SessionInfo> sessions() const = 0;
    // The session a local process belongs to, owned by that uid; empty when none.
    virtual std::string sessionOfProcess(std::int64_t pid, std::uint32_t uid) const = 0;
    // Activity the source knows itself for a session (the file source in tests). False
    // when the session's helper is to tell.
    virtual bool activityOf(const std::string &sessionId, SessionLine *line) const
    {
        (void)sessionId;
        (void)line;
        return false;
    }

    Signal<> changed;
};
