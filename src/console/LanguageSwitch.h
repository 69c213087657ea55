#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

class WindowLanguage;

// The console's language at run time: puts a newly chosen language on every open window of
// the program, and re-reads a language file that is changed while the console runs (an
// editor's save, also by writing a new file and renaming it over the old one).
class LanguageSwitch : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSettleMs = 150;   // editors write in several steps: wait for the last

    // Watches directory (the program folder's language folder by default).
    explicit LanguageSwitch(QObject *parent = nullptr, const QString &directory = {});

    QString directory() const { return m_directory; }

    // Every language object of every window open in the program takes language.
    static void switchOpenWindows(int language);
    // Every open window re-reads its language file (after the catalogue editor rewrote them).
    static void reloadOpenWindows();
    // The language objects of the open windows whose file is formName (case-insensitive).
    static QList<WindowLanguage *> openLanguages(const QString &formName = {});

Q_SIGNALS:
    // The file of formName was re-read and put on its open windows.
    void fileReloaded(const QString &formName);

private:
    struct Stamp
    {
        QDateTime modified;
        qint64 size{-1};
        bool operator==(const Stamp &) const = default;
    };

    void rearm();
    void rescan();
    static Stamp stampOf(const QString &path);

    QString m_directory;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QHash<QString, Stamp> m_stamps;   // by file name
};
