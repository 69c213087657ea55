#pragma once

#include <string>

// A command read from one console reply ("PING" TAB, "OFF" TAB mode, "LOGOUT" TAB user,
// "MSG" TAB user TAB text; the CR already removed). Texts are UTF-8.
struct AgentCommand
{
    enum class Kind { None, Ping, Off, Logout, Message, Unknown };

    Kind kind{Kind::None};
    int mode{0};          // Off
    std::string user;     // Logout, Message
    std::string text;     // Message; the whole reply for Unknown

    // A command that acts once (the console offers it for one of its cycles).
    bool isOneShot() const { return kind == Kind::Off || kind == Kind::Logout || kind == Kind::Message; }

    static AgentCommand parse(const std::string &reply);
};
