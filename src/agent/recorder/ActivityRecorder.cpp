#include "ActivityRecorder.h"
#include "ActivitySpool.h"
#include "RecorderLog.h"
#include "SessionTable.h"

#include <QFile>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

const QString kHeartbeat = QStringLiteral("heartbeat");
const QString kRunning = QStringLiteral("running");
const QString kBoot = QStringLiteral("boot");

} // namespace

ActivityRecorder::ActivityRecorder(SessionTable &table, ActivitySpool &spool, QString equipo, QString ip, QObject *parent)
    : QObject{parent}, m_spool{spool}, m_equipo{std::move(equipo)}, m_ip{std::move(ip)},
      m_clock{[] { return QDateTime::currentDateTime(); }}
{
    m_heartbeat.setInterval(kDefaultHeartbeatMs);
    connect(&m_heartbeat, &QTimer::timeout, this, &ActivityRecorder::beat);
    connect(&table, &SessionTable::sessionOpened, this, &ActivityRecorder::sessionOpened);
    connect(&table, &SessionTable::sessionClosed, this, &ActivityRecorder::sessionClosed);
    connect(&table, &SessionTable::activityChanged, this, &ActivityRecorder::activityChanged);
}

QDateTime ActivityRecorder::now() const
{
    // Rows are kept to the second: a row's start is its key when it is closed.
    QDateTime time = m_clock();
    return time.addMSecs(-time.time().msec());
}

void ActivityRecorder::start(const QString &bootId, const QDateTime &bootTime)
{
    const QDateTime last = QDateTime::fromString(m_spool.state(kHeartbeat), Qt::ISODateWithMs);
    const bool crashed = m_spool.state(kRunning) == u"1";
    const QString previousBoot = m_spool.state(kBoot);
    if (crashed) {
        const QDateTime end = last.isValid() ? last : now();
        qCWarning(lcRecorder).noquote() << "the previous run did not stop: rows left open are closed at"
                                        << end.toString(Qt::ISODate);
        ActivityEvent close;
        close.kind = ActivityEvent::Kind::CloseOpen;
        close.equipo = m_equipo;
        close.time = end;
        record(close);
        service(ActivityEvent::ServiceType::ServiceStopped, end);
    }
    if (!bootId.isEmpty() && bootId != previousBoot) {
        if (!previousBoot.isEmpty() && last.isValid())
            service(ActivityEvent::ServiceType::ComputerOff, last);
        service(ActivityEvent::ServiceType::ComputerOn, bootTime.isValid() ? bootTime : now());
        m_spool.setState(kBoot, bootId);
    }
    service(ActivityEvent::ServiceType::ServiceStarted, now());
    m_spool.setState(kRunning, QStringLiteral("1"));
    m_running = true;
    beat();
    m_heartbeat.start();
}

void ActivityRecorder::stop()
{
    if (!m_running)
        return;
    const QDateTime time = now();
    for (const QString &id : m_windows.keys())
        closeRow(m_windows, ActivityEvent::Log::Windows, id, time);
    for (const QString &id : m_apps.keys())
        closeRow(m_apps, ActivityEvent::Log::Apps, id, time);
    for (const QString &id : m_sessions.keys())
        closeRow(m_sessions, ActivityEvent::Log::Sessions, id, time);
    service(ActivityEvent::ServiceType::ServiceStopped, time);
    m_heartbeat.stop();
    m_spool.setState(kHeartbeat, time.toString(Qt::ISODateWithMs));
    m_spool.setState(kRunning, QStringLiteral("0"));
    m_running = false;
}

void ActivityRecorder::beat()
{
    m_spool.setState(kHeartbeat, now().toString(Qt::ISODateWithMs));
}

void ActivityRecorder::sessionOpened(const SessionInfo &session)
{
    if (m_running)
        openRow(m_sessions, ActivityEvent::Log::Sessions, session.id, OpenRow{session.user, {}, {}, {}, now()});
}

void ActivityRecorder::sessionClosed(const SessionInfo &session)
{
    const QDateTime time = now();
    closeRow(m_windows, ActivityEvent::Log::Windows, session.id, time);
    closeRow(m_apps, ActivityEvent::Log::Apps, session.id, time);
    closeRow(m_sessions, ActivityEvent::Log::Sessions, session.id, time);
}

void ActivityRecorder::activityChanged(const SessionInfo &session, const SessionLine &activity)
{
    if (!m_running)
        return;
    const QDateTime time = now();
    const auto app = m_apps.constFind(session.id);
    const bool sameApp = app != m_apps.constEnd() && app->version == activity.application && app->path == activity.path;
    const auto window = m_windows.constFind(session.id);
    const bool sameWindow = window != m_windows.constEnd() && window->title == activity.title
                            && window->version == activity.application && window->path == activity.path;
    if (!sameWindow)
        closeRow(m_windows, ActivityEvent::Log::Windows, session.id, time);
    if (!sameApp) {
        closeRow(m_apps, ActivityEvent::Log::Apps, session.id, time);
        if (!activity.application.isEmpty())
            openRow(m_apps, ActivityEvent::Log::Apps, session.id, OpenRow{session.user, activity.path, activity.application, {}, time});
    }
    if (!sameWindow && !activity.title.isEmpty()) {
        openRow(m_windows, ActivityEvent::Log::Windows, session.id,
                OpenRow{session.user, activity.path, activity.application, activity.title, time});
    }
}

void ActivityRecorder::openRow(QHash<QString, OpenRow> &rows, ActivityEvent::Log log, const QString &sessionId, const OpenRow &row)
{
    ActivityEvent event;
    event.log = log;
    event.equipo = m_equipo;
    event.usuario = row.usuario;
    event.path = row.path;
    event.version = row.version;
    event.title = row.title;
    event.start = row.start;
    record(event);
    rows.insert(sessionId, row);
}

void ActivityRecorder::closeRow(QHash<QString, OpenRow> &rows, ActivityEvent::Log log, const QString &sessionId, const QDateTime &now)
{
    const auto it = rows.constFind(sessionId);
    if (it == rows.constEnd())
        return;
    ActivityEvent event;
    event.kind = ActivityEvent::Kind::Close;
    event.log = log;
    event.equipo = m_equipo;
    event.usuario = it->usuario;
    event.start = it->start;
    event.time = now;
    rows.erase(it);
    record(event);
}

void ActivityRecorder::service(ActivityEvent::ServiceType type, const QDateTime &time)
{
    ActivityEvent event;
    event.log = ActivityEvent::Log::Service;
    event.equipo = m_equipo;
    event.ip = m_ip;
    event.type = int(type);
    event.time = time;
    record(event);
}

void ActivityRecorder::record(const ActivityEvent &event)
{
    if (!m_spool.append(event))
        qCWarning(lcRecorder) << "an activity event was not kept";
}

QString ActivityRecorder::currentBootId()
{
    QFile file{QStringLiteral("/proc/sys/kernel/random/boot_id")};
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll().trimmed());
}

QDateTime ActivityRecorder::currentBootTime()
{
    QFile file{QStringLiteral("/proc/stat")};
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("btime "))
            return QDateTime::fromSecsSinceEpoch(line.mid(6).trimmed().toLongLong());
    }
    return {};
}

QString ActivityRecorder::localAddress()
{
    ifaddrs *interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) {
        qCWarning(lcRecorder) << "this computer's addresses unreadable";
        return {};
    }
    QString v4;
    QString v6;
    for (const ifaddrs *i = interfaces; i && v4.isEmpty(); i = i->ifa_next) {
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP))
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (i->ifa_addr->sa_family == AF_INET) {
            const in_addr &address = reinterpret_cast<const sockaddr_in *>(i->ifa_addr)->sin_addr;
            const quint32 host = ntohl(address.s_addr);
            if ((host >> 24) == 127 || (host >> 16) == 0xa9fe)   // loopback, link-local
                continue;
            if (::inet_ntop(AF_INET, &address, text, sizeof text))
                v4 = QString::fromLatin1(text);
        } else if (i->ifa_addr->sa_family == AF_INET6 && v6.isEmpty()) {
            const in6_addr &address = reinterpret_cast<const sockaddr_in6 *>(i->ifa_addr)->sin6_addr;
            if (IN6_IS_ADDR_LOOPBACK(&address) || IN6_IS_ADDR_LINKLOCAL(&address))
                continue;
            if (::inet_ntop(AF_INET6, &address, text, sizeof text))
                v6 = QString::fromLatin1(text);
        }
    }
    ::freeifaddrs(interfaces);
    return v4.isEmpty() ? v6 : v4;
}
