/*
 * Gives each test a temporary program folder: the two conversation forms' language files copied
 * from the source tree's data folder, the conversation pictures linked from it, and an empty
 * database folder. PALVORIN_HOME points at that folder. The helpers find a window's named children
 * and build the transcript text a test expects.
 */
#pragma once

#include "config/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QWidget>

// A program folder of its own for each test: the shipped language files and pictures, and
// an empty database folder for config.ini.
class ProgramFolderFixture
{
public:
    ProgramFolderFixture()
    {
        const QString data = qEnvironmentVariable("PALVORIN_SOURCE_DIR") + QStringLiteral("/data");
        QDir home(m_dir.path());
        home.mkpath(QStringLiteral("database"));
        home.mkpath(QStringLiteral("language"));
        home.mkpath(QStringLiteral("icon"));
        for (const char *form : {"FrmColaMensajes", "FrmMen"})
            QFile::copy(data + QStringLiteral("/language/") + QLatin1String(form) + QStringLiteral(".sil"),
                        home.filePath(QStringLiteral("language/") + QLatin1String(form) + QStringLiteral(".sil")));
        // The pictures are linked rather than copied, so the folder refers to the source tree's
        // icon folder.
        QFile::link(data + QStringLiteral("/icon/conversations"), home.filePath(QStringLiteral("icon/conversations")));
        // The variable is set for the whole process, so each new fixture redirects every later
        // lookup of the program folder to its own directory.
        qputenv("PALVORIN_HOME", m_dir.path().toUtf8());
    }

    QString path() const { return m_dir.path(); }
    QString configFile() const { return ProgramFolder::configFile(); }
    void removeLanguageFiles() const
    {
        QDir(m_dir.path() + QStringLiteral("/language")).removeRecursively();
    }

private:
    QTemporaryDir m_dir;
};

template<class T>
T *child(const QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

inline QString transcript(const QWidget *window)
{
    return child<QTextEdit>(window, "EditUp")->toPlainText();
}

// The transcript a list of (header, text) pairs gives.
inline QString lines(std::initializer_list<std::pair<QString, QString>> entries)
{
    QStringList out;
    for (const auto &[header, text] : entries)
        out << header << text;
    // Header and text alternate, joined by newlines with none at the end:
    // {{"Recibido","uno"},{"Recibido","dos"}} gives "Recibido\nuno\nRecibido\ndos".
    return out.join(QLatin1Char('\n'));
}
