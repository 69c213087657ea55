#include "DesktopApps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr qint64 kRescanAfterMs = 60000;   // a miss reads the folders again, at most this often

// The program of an Exec line: its first word, past an "env NAME=value..." prefix.
QString program(const QString &exec)
{
    const QStringList words = exec.split(u' ', Qt::SkipEmptyParts);
    qsizetype i = 0;
    if (words.size() > 1 && words.first() == u"env") {
        for (i = 1; i < words.size() && words.at(i).contains(u'='); ++i) {}
    }
    return i < words.size() ? words.at(i) : QString{};
}

} // namespace

DesktopApps::DesktopApps()
{
    const QString lang = qEnvironmentVariable("LANG");
    m_language = lang.section(u'.', 0, 0);
}

void DesktopApps::scan()
{
    m_byWmClass.clear();
    m_byId.clear();
    m_byExec.clear();
    // Later folders lose to earlier ones: read them in reverse order.
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    std::reverse(dirs.begin(), dirs.end());
    for (const QString &dir : dirs) {
        QDirIterator it{dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories};
        while (it.hasNext())
            read(it.next());
    }
    m_sinceScan.start();
}

void DesktopApps::read(const QString &path)
{
    QFile file{path};
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QString name, localName, wmClass, exec;
    bool inEntry = false;
    bool application = true;
    const QString localKey = QStringLiteral("Name[") + m_language + u']';
    const QString shortKey = QStringLiteral("Name[") + m_language.section(u'_', 0, 0) + u']';
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.first(eq).trimmed();
        const QString value = line.sliced(eq + 1).trimmed();
        if (key == u"Name")
            name = value;
        else if (key == localKey || (localName.isEmpty() && key == shortKey))
            localName = value;
        else if (key == u"StartupWMClass")
            wmClass = value;
        else if (key == u"Exec")
            exec = program(value);
        else if (key == u"Type")
            application = value == u"Application";
    }
    if (!application || name.isEmpty())
        return;
    exec.remove(u'"');
    const Entry entry{localName.isEmpty() ? name : localName, exec};
    if (!wmClass.isEmpty())
        m_byWmClass.insert(wmClass.toLower(), entry);
    const QString id = QFileInfo{path}.completeBaseName().toLower();
    m_byId.insert(id, entry);
    const QString last = id.section(u'.', -1);
    if (last != id && !m_byId.contains(last))
        m_byId.insert(last, entry);
    if (!exec.isEmpty())
        m_byExec.insert(QFileInfo{exec}.fileName().toLower(), entry);
}

QString DesktopApps::name(const QString &wmInstance, const QString &wmClass, const QString &executable)
{
    const Entry *entry = find(wmInstance, wmClass, executable);
    return entry ? entry->name : QString{};
}

QString DesktopApps::executable(const QString &wmInstance, const QString &wmClass)
{
    const Entry *entry = find(wmInstance, wmClass, {});
    if (!entry || entry->exec.isEmpty())
        return {};
    return QStandardPaths::findExecutable(entry->exec);
}

const DesktopApps::Entry *DesktopApps::find(const QString &wmInstance, const QString &wmClass, const QString &executable)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_sinceScan.isValid() || (attempt == 1 && m_sinceScan.hasExpired(kRescanAfterMs)))
            scan();
        else if (attempt == 1)
            break;
        for (const QString &key : {wmClass.toLower(), wmInstance.toLower()}) {
            if (key.isEmpty())
                continue;
            if (const auto it = m_byWmClass.constFind(key); it != m_byWmClass.constEnd())
                return &*it;
            if (const auto it = m_byId.constFind(key); it != m_byId.constEnd())
                return &*it;
        }
        const QString exe = QFileInfo{executable}.fileName().toLower();
        if (!exe.isEmpty()) {
            if (const auto it = m_byExec.constFind(exe); it != m_byExec.constEnd())
                return &*it;
        }
    }
    return nullptr;
}
