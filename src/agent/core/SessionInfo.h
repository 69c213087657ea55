#pragma once

#include <cstdint>
#include <string>

// One user session on this workstation, as the session source knows it. Texts are UTF-8.
struct SessionInfo
{
    enum class Kind { Graphical, Text };
    enum class Display { None, X11, Wayland, Other };

    std::string id;          // logind session id (or the fake source's)
    std::string user;
    std::uint32_t uid{0};
    Kind kind{Kind::Text};
    Display display{Display::None};
    std::string tty;         // text sessions: tty1, pts/0...
    std::string remoteHost;  // remote sessions: where from

    bool operator==(const SessionInfo &) const = default;
};

// What the console shows of one session: user, active application, its path, window title.
struct SessionLine
{
    std::string user;
    std::string application;
    std::string path;
    std::string title;

    bool operator==(const SessionLine &) const = default;
};
