#include "AgentConfig.h"

#include <QFile>
#include <QSysInfo>

#include <sys/stat.h>

namespace {

bool readInt(const QString &value, int min, int max, int *out)
{
    bool ok = false;
    const int v = value.toInt(&ok);
    if (!ok || v < min || v > max)
        return false;
    *out = v;
    return true;
}

} // namespace

QString AgentConfig::path(const QString &argument)
{
    if (!argument.isEmpty())
        return argument;
    const QString env = qEnvironmentVariable("PALVORIN_AGENT_CONF");
    return env.isEmpty() ? QString::fromLatin1(kDefaultPath) : env;
}

bool AgentConfig::holdsPassword() const
{
    if (!databasePassword.isEmpty())
        return true;
    return database.startsWith(u"postgresql:") && database.contains(u"password", Qt::CaseInsensitive);
}

QString AgentConfig::permissionProblem(const QString &path, const AgentConfig &config)
{
    if (!config.holdsPassword())
        return {};
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    if ((st.st_mode & (S_IRGRP | S_IROTH)) == 0)
        return {};
    return QStringLiteral("%1 holds the database password but others may read it: refused (chmod 600 %1)").arg(path);
}

AgentConfig AgentConfig::load(const QString &path, QString *error)
{
    AgentConfig config;
    QFile file{path};
    QStringList problems;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        int number = 0;
        while (!file.atEnd()) {
            ++number;
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';') || line.startsWith(u'['))
                continue;
            const qsizetype eq = line.indexOf(u'=');
            const QString key = eq < 0 ? line : line.first(eq).trimmed();
            const QString value = eq < 0 ? QString{} : line.sliced(eq + 1).trimmed();
            int n = 0;
            bool ok = eq >= 0;
            if (!ok) {
            } else if (key.compare(u"ConsoleHost", Qt::CaseInsensitive) == 0) {
                config.consoleHost = value;
            } else if (key.compare(u"Port", Qt::CaseInsensitive) == 0) {
                ok = readInt(value, 1, 65535, &n);
                if (ok)
                    config.port = quint16(n);
            } else if (key.compare(u"Label", Qt::CaseInsensitive) == 0) {
                config.label = value;
            } else if (key.compare(u"HostName", Qt::CaseInsensitive) == 0) {
                config.hostName = value;
            } else if (key.compare(u"Interval", Qt::CaseInsensitive) == 0) {
                ok = readInt(value, 50, 3600000, &config.intervalMs);
            } else if (key.compare(u"BackoffMax", Qt::CaseInsensitive) == 0) {
                ok = readInt(value, 100, 3600000, &config.backoffMaxMs);
            } else if (key.compare(u"NoticeSeconds", Qt::CaseInsensitive) == 0) {
                ok = readInt(value, 0, 3600, &config.noticeSeconds);
            } else if (key.compare(u"Encoding", Qt::CaseInsensitive) == 0) {
                ok = value.compare(u"utf-8", Qt::CaseInsensitive) == 0
                     || value.compare(u"windows-1252", Qt::CaseInsensitive) == 0;
                config.windows1252 = value.compare(u"windows-1252", Qt::CaseInsensitive) == 0;
            } else if (key.compare(u"SessionSource", Qt::CaseInsensitive) == 0) {
                config.sessionSource = value;
            } else if (key.compare(u"Executor", Qt::CaseInsensitive) == 0) {
                config.executor = value;
            } else if (key.compare(u"SocketPath", Qt::CaseInsensitive) == 0) {
                config.socketPath = value;
            } else if (key.compare(u"StateDir", Qt::CaseInsensitive) == 0) {
                config.stateDir = value;
            } else if (key.compare(u"UnknownApplication", Qt::CaseInsensitive) == 0) {
                config.unknownApplication = value;
            } else if (key.compare(u"Database", Qt::CaseInsensitive) == 0) {
                ok = value.isEmpty() || value.startsWith(u"sqlite:") || value.startsWith(u"postgresql:");
                if (ok)
                    config.database = value;
            } else if (key.compare(u"DatabasePassword", Qt::CaseInsensitive) == 0) {
                config.databasePassword = value;
            } else if (key.compare(u"Spool", Qt::CaseInsensitive) == 0) {
                config.spoolPath = value;
            } else if (key.compare(u"SpoolMaxEvents", Qt::CaseInsensitive) == 0) {
                ok = readInt(value, 100, 100000000, &n);
                if (ok)
                    config.spoolMaxEvents = n;
            } else if (key.compare(u"SendInterval", Qt::CaseInsensitive) == 0) {
                ok = readInt(value, 10, 3600000, &config.sendIntervalMs);
            } else if (key.compare(u"Heartbeat", Qt::CaseInsensitive) == 0) {
                ok = readInt(value, 10, 3600000, &config.heartbeatMs);
            } else {
                ok = false;
            }
            if (!ok)
                problems.append(QStringLiteral("%1:%2: ignored \"%3\"").arg(path).arg(number).arg(line));
        }
    } else if (file.exists()) {
        problems.append(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    if (config.hostName.isEmpty())
        config.hostName = QSysInfo::machineHostName();
    if (config.label.isEmpty())
        config.label = config.hostName;
    if (error)
        *error = problems.join(u'\n');
    return config;
}
