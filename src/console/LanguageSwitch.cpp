/*
 * Follows the language folder's .sil files while the console runs, and puts a new language or a
 * re-read file on the open windows. The constructor records a stamp (modification time and size)
 * for each file and arms the watcher. After that, every file or folder signal restarts a
 * single-shot settle timer, so a burst of writes ends in one rescan. The rescan compares each
 * file's stamp with the recorded one, reloads only the windows whose form name matches a changed
 * file, emits fileReloaded and re-arms the watcher. The static helpers find language objects by
 * walking the top-level windows, without needing an instance.
 */
#include "LanguageSwitch.h"

#include "ConsoleLog.h"
#include "config/ProgramFolder.h"
#include "lang/WindowLanguage.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QWidget>

namespace {

const QString kExtension = QStringLiteral(".sil");

} // namespace

LanguageSwitch::LanguageSwitch(QObject *parent, const QString &directory)
    : QObject(parent),
      m_directory{directory.isEmpty() ? QFileInfo(ProgramFolder::languageFile(QStringLiteral("x"))).absolutePath()
                                      : directory}
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &LanguageSwitch::rescan);
    // Both signals only restart the timer, so each new event pushes the rescan kSettleMs (150 ms)
    // further on. An editor that writes in steps therefore causes one rescan, after its last
    // write.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
    const QDir dir(m_directory);
    // The first stamps are taken before anything is watched, so files already present are not seen
    // as changed by the first rescan.
    for (const QString &name : dir.entryList({QStringLiteral("*.sil")}, QDir::Files))
        m_stamps.insert(name, stampOf(dir.filePath(name)));
    rearm();
}

LanguageSwitch::Stamp LanguageSwitch::stampOf(const QString &path)
{
    const QFileInfo info(path);
    // A missing file gets the default stamp (null time, size -1), which never equals an existing
    // file's stamp.
    if (!info.exists())
        return {};
    return {info.lastModified(), info.size()};
}

// A file replaced by a rename is a new file: the watcher drops the old one, so every file
// present is (re-)added after each change.
void LanguageSwitch::rearm()
{
    if (!QFileInfo(m_directory).isDir()) {
        // Without the folder nothing is watched. Each later rearm repeats this check.
        qCWarning(lcConsoleUi).noquote() << "language folder" << m_directory << "not found: changes are not followed";
        return;
    }
    // The check keeps the folder from being added a second time after every rescan.
    if (!m_watcher.directories().contains(m_directory))
        m_watcher.addPath(m_directory);
    const QDir dir(m_directory);
    QStringList files;
    for (const QString &name : dir.entryList({QStringLiteral("*.sil")}, QDir::Files))
        files << dir.filePath(name);
    const QStringList watched = m_watcher.files();
    // Only files that are not yet watched are added. A file renamed over an old one has dropped
    // out of the watcher's list, so it comes back here.
    for (const QString &file : files)
        if (!watched.contains(file))
            m_watcher.addPath(file);
}

void LanguageSwitch::rescan()
{
    const QDir dir(m_directory);
    for (const QString &name : dir.entryList({QStringLiteral("*.sil")}, QDir::Files)) {
        const Stamp stamp = stampOf(dir.filePath(name));
        const auto known = m_stamps.constFind(name);
        // An unchanged stamp is skipped. A file that is new since the last scan has no entry, so
        // it counts as changed and is reloaded too.
        if (known != m_stamps.cend() && *known == stamp)
            continue;
        m_stamps.insert(name, stamp);
        // The form name is the file name without the extension: "Principal.sil" gives "Principal".
        const QString form = name.chopped(kExtension.size());
        const QList<WindowLanguage *> languages = openLanguages(form);
        for (WindowLanguage *language : languages)
            language->reload();
        qCInfo(lcConsoleUi).noquote() << "language file" << name << "re-read for" << languages.size() << "window(s)";
        Q_EMIT fileReloaded(form);
    }
    rearm();
}

QList<WindowLanguage *> LanguageSwitch::openLanguages(const QString &formName)
{
    QList<WindowLanguage *> found;
    // A top-level window that has a parent window is reached both on its own and through its
    // parent's recursive findChildren. The set keeps each language object only once.
    QSet<WindowLanguage *> seen;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        const auto languages = window->findChildren<WindowLanguage *>();
        for (WindowLanguage *language : languages) {
            if (seen.contains(language))
                continue;
            seen.insert(language);
            // An empty formName matches every language object; switchOpenWindows and
            // reloadOpenWindows rely on this.
            if (formName.isEmpty() || language->formName().compare(formName, Qt::CaseInsensitive) == 0)
                found.append(language);
        }
    }
    return found;
}

void LanguageSwitch::switchOpenWindows(int language)
{
    for (WindowLanguage *windowLanguage : openLanguages())
        windowLanguage->setLanguage(language);
}

void LanguageSwitch::reloadOpenWindows()
{
    for (WindowLanguage *windowLanguage : openLanguages())
        windowLanguage->reload();
}
