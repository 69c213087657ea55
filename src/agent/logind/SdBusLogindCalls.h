#pragma once

#include "LogindCalls.h"

struct sd_bus;

// logind's manager over the system bus (sd-bus), one blocking call per method.
class SdBusLogindCalls : public LogindCalls
{
public:
    SdBusLogindCalls();
    ~SdBusLogindCalls() override;
    SdBusLogindCalls(const SdBusLogindCalls &) = delete;
    SdBusLogindCalls &operator=(const SdBusLogindCalls &) = delete;

    bool powerOff(bool interactive, QString *error) override;
    bool reboot(bool interactive, QString *error) override;
    bool terminateUser(quint32 uid, QString *error) override;

private:
    bool call(const char *method, const char *signature, QString *error, int argument);

    sd_bus *m_bus{nullptr};
};
