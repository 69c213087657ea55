#pragma once

#include <cstdint>
#include <string>

// One session as logind describes it (its manager's list and the session's properties),
// before the agent decides whether and how to report it. Texts are UTF-8.
struct LogindSessionRecord
{
    std::string id;
    std::uint32_t uid{0};
    std::string user;
    std::string sessionClass;   // user, greeter, lock-screen, background...
    std::string state;          // online, active, closing
    std::string type;           // x11, wayland, mir, tty, unspecified
    std::string tty;
    std::string remoteHost;
};
