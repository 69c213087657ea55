#pragma once

#include <string>
#include <vector>

// Carries out the console's commands on this workstation. The agent never runs a shell
// with text from the network: every action is a call with typed arguments.
class CommandExecutor
{
public:
    virtual ~CommandExecutor() = default;

    // Shows a short notice on the text terminals of the given sessions' ttys (graphical
    // sessions get it through their helper).
    virtual void notify(const std::vector<std::string> &ttys, const std::string &text) = 0;
    // "OFF" mode: 0 powers off, 1 restarts. Returns false for a mode it does not know.
    virtual bool shutDown(int mode) = 0;
    // "LOGOUT" user: ends every session of exactly that user.
    virtual bool logOut(const std::string &user) = 0;
};
