#pragma once

#include <cstdint>
#include <string>

// The methods of logind's manager (org.freedesktop.login1.Manager) the agent calls.
// The real one goes over the system bus; tests record the calls instead.
class LogindCalls
{
public:
    virtual ~LogindCalls() = default;
    // Each returns false, with the bus's error in *error, when the call failed.
    virtual bool powerOff(bool interactive, std::string *error) = 0;
    virtual bool reboot(bool interactive, std::string *error) = 0;
    virtual bool terminateUser(std::uint32_t uid, std::string *error) = 0;
};
