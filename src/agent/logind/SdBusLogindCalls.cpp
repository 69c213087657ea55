#include "SdBusLogindCalls.h"

#include <systemd/sd-bus.h>

#include <cstring>

SdBusLogindCalls::SdBusLogindCalls() = default;

SdBusLogindCalls::~SdBusLogindCalls()
{
    if (m_bus)
        sd_bus_flush_close_unref(m_bus);
}

bool SdBusLogindCalls::call(const char *method, const char *signature, QString *error, int argument)
{
    if (!m_bus) {
        const int r = sd_bus_open_system(&m_bus);
        if (r < 0) {
            m_bus = nullptr;
            if (error)
                *error = QStringLiteral("system bus: %1").arg(QString::fromLocal8Bit(std::strerror(-r)));
            return false;
        }
    }
    sd_bus_error busError = SD_BUS_ERROR_NULL;
    sd_bus_message *reply = nullptr;
    int r = 0;
    if (std::strcmp(signature, "b") == 0)
        r = sd_bus_call_method(m_bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                               "org.freedesktop.login1.Manager", method, &busError, &reply, "b", argument);
    else
        r = sd_bus_call_method(m_bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                               "org.freedesktop.login1.Manager", method, &busError, &reply, "u", quint32(argument));
    if (r < 0 && error)
        *error = QString::fromUtf8(busError.message ? busError.message : std::strerror(-r));
    sd_bus_error_free(&busError);
    sd_bus_message_unref(reply);
    return r >= 0;
}

bool SdBusLogindCalls::powerOff(bool interactive, QString *error)
{
    return call("PowerOff", "b", error, interactive ? 1 : 0);
}

bool SdBusLogindCalls::reboot(bool interactive, QString *error)
{
    return call("Reboot", "b", error, interactive ? 1 : 0);
}

bool SdBusLogindCalls::terminateUser(quint32 uid, QString *error)
{
    return call("TerminateUser", "u", error, int(uid));
}
