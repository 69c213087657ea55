#pragma once

#include "CommandExecutor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class LogindCalls;

// Carries out the console's commands through logind: "OFF" 0 powers off, "OFF" 1
// restarts, "LOGOUT" user terminates that user (every session of theirs). Notices go to
// the text terminals of the given ttys.
class LogindExecutor : public CommandExecutor
{
public:
    using UidOf = std::function<std::optional<std::uint32_t>(const std::string &user)>;

    // uidOf defaults to the password database (exact name).
    explicit LogindExecutor(LogindCalls &calls, UidOf uidOf = {}, std::string devDir = "/dev");

    void notify(const std::vector<std::string> &ttys, const std::string &text) override;
    bool shutDown(int mode) override;
    bool logOut(const std::string &user) override;

    static std::optional<std::uint32_t> systemUid(const std::string &user);
    // tty1, pts/3: names of terminals; anything else is refused.
    static bool isTerminalName(std::string_view tty);

private:
    LogindCalls &m_calls;
    UidOf m_uidOf;
    std::string m_devDir;
};
