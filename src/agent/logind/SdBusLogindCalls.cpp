#include "SdBusLogindCalls.h"

#include "AgentLog.h"
#include "EventLoop.h"

#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr const char *kService = "org.freedesktop.login1";
constexpr const char *kPath = "/org/freedesktop/login1";
constexpr const char *kManager = "org.freedesktop.login1.Manager";
constexpr const char *kSession = "org.freedesktop.login1.Session";
// sd-bus tells its own connection's end with this signal, never sent over the wire.
constexpr const char *kLocal = "org.freedesktop.DBus.Local";
constexpr const char *kLocalPath = "/org/freedesktop/DBus/Local";

std::string errorText(const sd_bus_error &busError, int r)
{
    return busError.message ? std::string{busError.message} : std::string{std::strerror(-r)};
}

// A reply and an error of sd-bus, released on leaving scope.
struct Reply
{
    sd_bus_message *message{nullptr};
    sd_bus_error error = SD_BUS_ERROR_NULL;
    ~Reply()
    {
        sd_bus_error_free(&error);
        sd_bus_message_unref(message);
    }
};

// One string property of a session; false when the session is gone or does not have it.
bool sessionProperty(sd_bus *bus, const char *path, const char *name, std::string *value)
{
    sd_bus_error busError = SD_BUS_ERROR_NULL;
    char *text = nullptr;
    const int r = sd_bus_get_property_string(bus, kService, path, kSession, name, &busError, &text);
    if (r >= 0)
        *value = text ? text : "";
    else
        logDebug(lcAgent) << "logind session " << path << ' ' << name << ": " << errorText(busError, r);
    std::free(text);
    sd_bus_error_free(&busError);
    return r >= 0;
}

} // namespace

SdBusLogindCalls::SdBusLogindCalls()
{
    m_announce.setSingleShot(true);
    m_announce.setCallback([this] {
        if (m_changed)
            m_changed();
    });
    m_release.setSingleShot(true);
    m_release.setCallback([this] { releaseClosedBus(); });
    m_rewatch.setSingleShot(true);
    m_rewatch.setCallback([this] { rewatch(); });
}

SdBusLogindCalls::~SdBusLogindCalls()
{
    closeBus();
}

struct SdBusLogindCalls::Callbacks
{
    static int sessionsAnnounced(sd_bus_message *message, void *userdata, sd_bus_error *error);
    static int disconnected(sd_bus_message *message, void *userdata, sd_bus_error *error);
};

int SdBusLogindCalls::Callbacks::sessionsAnnounced(sd_bus_message *, void *userdata, sd_bus_error *)
{
    // Callbacks only note that the sessions changed; the source reads them afterwards, with
    // calls of its own, which are not made from inside sd-bus's callbacks.
    auto *self = static_cast<SdBusLogindCalls *>(userdata);
    if (!self->m_announce.isActive())
        self->m_announce.start(0);
    return 0;
}

int SdBusLogindCalls::Callbacks::disconnected(sd_bus_message *, void *userdata, sd_bus_error *)
{
    static_cast<SdBusLogindCalls *>(userdata)->busLost();
    return 0;
}

void SdBusLogindCalls::busLost()
{
    // The connection is let go of once sd-bus's callback has returned; sd-bus no longer
    // watches the closed socket meanwhile, so nothing spins.
    if (m_changed)
        logWarning(lcAgent) << "logind's bus lost; watching it again in " << kRewatchMs << " ms";
    else
        logWarning(lcAgent) << "the system bus closed the connection; the next call opens another";
    m_release.start(0);
}

void SdBusLogindCalls::releaseClosedBus()
{
    if (!m_bus || sd_bus_is_open(m_bus) > 0)
        return;
    closeBus();
    if (m_changed && !m_rewatch.isActive())
        m_rewatch.start(kRewatchMs);
}

void SdBusLogindCalls::closeBus()
{
    for (sd_bus_slot *slot : m_matches)
        sd_bus_slot_unref(slot);
    m_matches.clear();
    m_disconnected = sd_bus_slot_unref(m_disconnected);
    if (m_bus) {
        sd_bus_detach_event(m_bus);
        sd_bus_flush_close_unref(m_bus);
    }
    m_bus = nullptr;
}

void SdBusLogindCalls::afterCall()
{
    if (m_bus && sd_bus_is_open(m_bus) <= 0) {
        logWarning(lcAgent) << "the system bus closed the connection; the next call opens another";
        releaseClosedBus();
    }
    // Signals read off the socket with a reply wait in sd-bus's queue: the event loop
    // dispatches them, as sd-bus asks for that as soon as its queue is not empty.
}

bool SdBusLogindCalls::open(std::string *error)
{
    releaseClosedBus();   // one that closed: this call opens another
    if (m_bus)
        return true;
    int r = sd_bus_open_system(&m_bus);
    if (r < 0) {
        m_bus = nullptr;
        if (error)
            *error = std::string{"system bus: "} + std::strerror(-r);
        return false;
    }
    sd_bus_set_method_call_timeout(m_bus, kCallTimeoutUs);
    r = sd_bus_attach_event(m_bus, EventLoop::handle(), SD_EVENT_PRIORITY_NORMAL);
    if (r >= 0)
        r = sd_bus_match_signal(m_bus, &m_disconnected, kLocal, kLocalPath, kLocal, "Disconnected",
                                &Callbacks::disconnected, this);
    if (r < 0) {
        if (error)
            *error = std::string{"system bus on the event loop: "} + std::strerror(-r);
        closeBus();
        return false;
    }
    return true;
}

bool SdBusLogindCalls::call(const char *method, const char *signature, std::string *error, int argument)
{
    if (!open(error))
        return false;
    Reply reply;
    int r = 0;
    if (std::strcmp(signature, "b") == 0)
        r = sd_bus_call_method(m_bus, kService, kPath, kManager, method, &reply.error, &reply.message, "b", argument);
    else
        r = sd_bus_call_method(m_bus, kService, kPath, kManager, method, &reply.error, &reply.message, "u",
                               std::uint32_t(argument));
    if (r < 0 && error)
        *error = errorText(reply.error, r);
    afterCall();
    return r >= 0;
}

bool SdBusLogindCalls::powerOff(bool interactive, std::string *error)
{
    return call("PowerOff", "b", error, interactive ? 1 : 0);
}

bool SdBusLogindCalls::reboot(bool interactive, std::string *error)
{
    return call("Reboot", "b", error, interactive ? 1 : 0);
}

bool SdBusLogindCalls::terminateUser(std::uint32_t uid, std::string *error)
{
    return call("TerminateUser", "u", error, int(uid));
}

std::optional<std::vector<LogindSessionRecord>> SdBusLogindCalls::sessions(std::string *error)
{
    if (!open(error))
        return std::nullopt;
    std::vector<LogindSessionRecord> records;
    std::vector<std::string> paths;
    {
        Reply reply;
        int r = sd_bus_call_method(m_bus, kService, kPath, kManager, "ListSessions", &reply.error, &reply.message, "");
        if (r >= 0)
            r = sd_bus_message_enter_container(reply.message, SD_BUS_TYPE_ARRAY, "(susso)");
        const char *id = nullptr;
        std::uint32_t uid = 0;
        const char *user = nullptr;
        const char *seat = nullptr;
        const char *path = nullptr;
        while (r >= 0 && (r = sd_bus_message_read(reply.message, "(susso)", &id, &uid, &user, &seat, &path)) > 0) {
            LogindSessionRecord record;
            record.id = id;
            record.uid = uid;
            record.user = user;
            records.push_back(std::move(record));
            paths.emplace_back(path);
        }
        if (r < 0) {
            if (error)
                *error = errorText(reply.error, r);
            afterCall();
            return std::nullopt;
        }
    }
    std::vector<LogindSessionRecord> result;
    for (std::size_t i = 0; i < records.size(); ++i) {
        LogindSessionRecord &record = records[i];
        const char *path = paths[i].c_str();
        // A session that ends meanwhile has no properties any more: it is left out.
        if (!sessionProperty(m_bus, path, "Class", &record.sessionClass) || !sessionProperty(m_bus, path, "State", &record.state)
            || !sessionProperty(m_bus, path, "Type", &record.type) || !sessionProperty(m_bus, path, "TTY", &record.tty)
            || !sessionProperty(m_bus, path, "RemoteHost", &record.remoteHost))
            continue;
        result.push_back(std::move(record));
    }
    afterCall();
    return result;
}

bool SdBusLogindCalls::watchSessions(std::function<void()> changed, std::string *error)
{
    if (!open(error))
        return false;
    if (!m_matches.empty()) {   // watched on this connection already
        m_changed = std::move(changed);
        return true;
    }
    for (const char *member : {"SessionNew", "SessionRemoved"}) {
        sd_bus_slot *slot = nullptr;
        const int r = sd_bus_match_signal(m_bus, &slot, kService, kPath, kManager, member, &Callbacks::sessionsAnnounced, this);
        if (r < 0) {
            if (error)
                *error = std::string{"watching logind: "} + std::strerror(-r);
            return false;
        }
        m_matches.push_back(slot);
    }
    m_changed = std::move(changed);
    return true;
}

void SdBusLogindCalls::rewatch()
{
    std::string error;
    if (!watchSessions(m_changed, &error)) {
        logDebug(lcAgent) << "logind's bus still away: " << error;
        closeBus();
        m_rewatch.start(kRewatchMs);
        return;
    }
    m_rewatch.stop();   // opening the new connection may have planned another attempt
    logInfo(lcAgent) << "watching logind's sessions again";
    m_changed();   // sessions may have come and gone meanwhile
}
