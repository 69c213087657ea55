#include "LogindExecutor.h"

#include "AgentLog.h"
#include "LogindCalls.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

// A descriptor, closed on leaving scope.
struct Descriptor
{
    int fd{-1};
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// name is prefix followed by 1 to maxDigits decimal digits, and nothing else.
bool isNumbered(std::string_view name, std::string_view prefix, std::size_t maxDigits)
{
    if (name.substr(0, prefix.size()) != prefix)
        return false;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > maxDigits)
        return false;
    for (const char ch : digits) {
        if (ch < '0' || ch > '9')
            return false;
    }
    return true;
}

} // namespace

LogindExecutor::LogindExecutor(LogindCalls &calls, UidOf uidOf, std::string devDir)
    : m_calls{calls}, m_uidOf{uidOf ? std::move(uidOf) : UidOf{&LogindExecutor::systemUid}}, m_devDir{std::move(devDir)}
{
}

std::optional<std::uint32_t> LogindExecutor::systemUid(const std::string &user)
{
    // An embedded NUL would cut the name short and find another user.
    if (user.empty() || user.find('\0') != std::string::npos)
        return std::nullopt;
    passwd entry{};
    passwd *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return std::uint32_t(found->pw_uid);
}

bool LogindExecutor::isTerminalName(std::string_view tty)
{
    return isNumbered(tty, "tty", 3) || isNumbered(tty, "pts/", 6);
}

void LogindExecutor::notify(const std::vector<std::string> &ttys, const std::string &text)
{
    const std::string bytes = "\r\n*** " + text + " ***\r\n";
    for (const std::string &tty : ttys) {
        if (!isTerminalName(tty)) {
            logWarning(lcAgent) << "notice not written to " << tty << ": not a terminal name";
            continue;
        }
        const std::string path = m_devDir + '/' + tty;
        const Descriptor file{::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)};
        if (file.fd < 0) {
            logWarning(lcAgent) << "notice not written to " << tty << ": " << std::strerror(errno);
            continue;
        }
        if (::write(file.fd, bytes.data(), bytes.size()) < 0)
            logWarning(lcAgent) << "notice not written to " << tty << ": " << std::strerror(errno);
    }
}

bool LogindExecutor::shutDown(int mode)
{
    std::string error;
    bool ok = false;
    switch (mode) {
    case 0:
        ok = m_calls.powerOff(false, &error);
        break;
    case 1:
        ok = m_calls.reboot(false, &error);
        break;
    default:
        logWarning(lcAgent) << "shut-down mode " << mode << " unknown: nothing done";
        return false;
    }
    if (!ok)
        logWarning(lcAgent) << "logind refused the shut-down: " << error;
    return ok;
}

bool LogindExecutor::logOut(const std::string &user)
{
    const std::optional<std::uint32_t> uid = m_uidOf(user);
    if (!uid) {
        logWarning(lcAgent) << "LOGOUT for " << user << ": no such user";
        return false;
    }
    std::string error;
    if (!m_calls.terminateUser(*uid, &error)) {
        logWarning(lcAgent) << "logind refused to log off " << user << ": " << error;
        return false;
    }
    return true;
}
