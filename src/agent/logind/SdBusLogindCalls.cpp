#include "SdBusLogindCalls.h"

#include "AgentLog.h"

#include <QSocketNotifier>
#include <QTimer>

#include <systemd/sd-bus.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char *kService = "org.freedesktop.login1";
constexpr const char *kPath = "/org/freedesktop/login1";
constexpr const char *kManager = "org.freedesktop.login1.Manager";
constexpr const char *kSession = "org.freedesktop.login1.Session";

QString errorText(const sd_bus_error &busError, int r)
{
    return QString::fromUtf8(busError.message ? busError.message : std::strerror(-r));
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
bool sessionProperty(sd_bus *bus, const char *path, const char *name, QString *value)
{
    sd_bus_error busError = SD_BUS_ERROR_NULL;
    char *text = nullptr;
    const int r = sd_bus_get_property_string(bus, kService, path, kSession, name, &busError, &text);
    if (r >= 0)
        *value = QString::fromUtf8(text);
    else
        qCDebug(lcAgent) << "logind session" << path << name << ":" << errorText(busError, r);
    std::free(text);
    sd_bus_error_free(&busError);
    return r >= 0;
}

int sessionsAnnounced(sd_bus_message *, void *pending, sd_bus_error *)
{
    *static_cast<bool *>(pending) = true;
    return 0;
}

} // namespace

SdBusLogindCalls::SdBusLogindCalls() = default;

SdBusLogindCalls::~SdBusLogindCalls()
{
    closeBus();
}

void SdBusLogindCalls::closeBus()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();   // this may run inside its own signal
    }
    for (sd_bus_slot *slot : m_matches)
        sd_bus_slot_unref(slot);
    m_matches.clear();
    if (m_bus)
        sd_bus_flush_close_unref(m_bus);
    m_bus = nullptr;
}

void SdBusLogindCalls::afterCall()
{
    if (m_bus && sd_bus_is_open(m_bus) <= 0) {
        qCWarning(lcAgent) << "the system bus closed the connection; the next call opens another";
        closeBus();
        if (m_changed)
            QTimer::singleShot(kRewatchMs, &m_context, [this] { rewatch(); });
        return;
    }
    if (m_notifier)
        QTimer::singleShot(0, &m_context, [this] { dispatch(); });
}

bool SdBusLogindCalls::open(QString *error)
{
    if (m_bus)
        return true;
    const int r = sd_bus_open_system(&m_bus);
    if (r < 0) {
        m_bus = nullptr;
        if (error)
            *error = QStringLiteral("system bus: %1").arg(QString::fromLocal8Bit(std::strerror(-r)));
        return false;
    }
    sd_bus_set_method_call_timeout(m_bus, kCallTimeoutUs);
    return true;
}

bool SdBusLogindCalls::call(const char *method, const char *signature, QString *error, int argument)
{
    if (!open(error))
        return false;
    Reply reply;
    int r = 0;
    if (std::strcmp(signature, "b") == 0)
        r = sd_bus_call_method(m_bus, kService, kPath, kManager, method, &reply.error, &reply.message, "b", argument);
    else
        r = sd_bus_call_method(m_bus, kService, kPath, kManager, method, &reply.error, &reply.message, "u", quint32(argument));
    if (r < 0 && error)
        *error = errorText(reply.error, r);
    afterCall();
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

std::optional<std::vector<LogindSessionRecord>> SdBusLogindCalls::sessions(QString *error)
{
    if (!open(error))
        return std::nullopt;
    std::vector<LogindSessionRecord> records;
    std::vector<QByteArray> paths;
    {
        Reply reply;
        int r = sd_bus_call_method(m_bus, kService, kPath, kManager, "ListSessions", &reply.error, &reply.message, "");
        if (r >= 0)
            r = sd_bus_message_enter_container(reply.message, SD_BUS_TYPE_ARRAY, "(susso)");
        const char *id = nullptr;
        uint32_t uid = 0;
        const char *user = nullptr;
        const char *seat = nullptr;
        const char *path = nullptr;
        while (r >= 0 && (r = sd_bus_message_read(reply.message, "(susso)", &id, &uid, &user, &seat, &path)) > 0) {
            LogindSessionRecord record;
            record.id = QString::fromUtf8(id);
            record.uid = uid;
            record.user = QString::fromUtf8(user);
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
    for (size_t i = 0; i < records.size(); ++i) {
        LogindSessionRecord &record = records[i];
        const char *path = paths[i].constData();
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

bool SdBusLogindCalls::watchSessions(std::function<void()> changed, QString *error)
{
    if (!open(error))
        return false;
    for (const char *member : {"SessionNew", "SessionRemoved"}) {
        sd_bus_slot *slot = nullptr;
        const int r = sd_bus_match_signal(m_bus, &slot, kService, kPath, kManager, member, &sessionsAnnounced, &m_pending);
        if (r < 0) {
            if (error)
                *error = QStringLiteral("watching logind: %1").arg(QString::fromLocal8Bit(std::strerror(-r)));
            return false;
        }
        m_matches.push_back(slot);
    }
    m_changed = std::move(changed);
    m_notifier = std::make_unique<QSocketNotifier>(sd_bus_get_fd(m_bus), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, &m_context, [this] { dispatch(); });
    QTimer::singleShot(0, &m_context, [this] { dispatch(); });
    return true;
}

void SdBusLogindCalls::rewatch()
{
    QString error;
    if (!watchSessions(m_changed, &error)) {
        qCDebug(lcAgent) << "logind's bus still away:" << error;
        closeBus();
        QTimer::singleShot(kRewatchMs, &m_context, [this] { rewatch(); });
        return;
    }
    qCInfo(lcAgent) << "watching logind's sessions again";
    m_changed();   // sessions may have come and gone meanwhile
}

void SdBusLogindCalls::dispatch()
{
    if (!m_bus || !m_notifier)
        return;
    // Callbacks only note that the sessions changed; the source reads them after the loop,
    // with calls of its own, which are not made from inside sd-bus's callbacks.
    int r = 0;
    while ((r = sd_bus_process(m_bus, nullptr)) > 0) {
    }
    if (r < 0) {
        // A closed socket would wake the notifier for ever: let go of the bus and come back.
        qCWarning(lcAgent) << "logind's bus lost:" << std::strerror(-r) << "; watching it again in" << kRewatchMs << "ms";
        closeBus();
        QTimer::singleShot(kRewatchMs, &m_context, [this] { rewatch(); });
    }
    if (std::exchange(m_pending, false) && m_changed)
        m_changed();
}
