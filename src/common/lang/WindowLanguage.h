#pragma once

#include "lang/LanguageFile.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

// The language object of one window: reads <program folder>/language/<FormName>.sil and puts
// the active language's captions, hints and multi-line texts on the window's widgets, found
// by objectName (see docs/language-files.md for the key scheme). A missing file leaves the
// built-in texts. The window calls setLanguage() once its widgets exist; widgets made later
// get their texts from apply().
class WindowLanguage : public QObject
{
    Q_OBJECT

public:
    // Becomes a child of window; loads the file at once.
    WindowLanguage(QWidget *window, const QString &formName);

    const QString &formName() const { return m_formName; }
    QString filePath() const;
    const LanguageFile &file() const { return m_file; }
    bool isLoaded() const { return m_file.isLoaded(); }
    int languageCount() const { return m_file.languageCount(); }
    QStringList languageNames() const { return m_file.languageNames(); }

    int language() const { return m_language; }
    // Numbers below 1 mean 1. A number past the file's languages shows language 1's texts.
    void setLanguage(int language);
    void apply();     // puts the active language's texts on the window again
    void reload();    // re-reads the file (after the catalogue editor rewrote it) and applies

    // Strings: the active language's text, else language 1's, else the key itself, so that
    // a missing translation shows up instead of an empty message.
    QString text(const QString &key) const;

    // The language object of widget's window (the nearest ancestor that has one), or null.
    static WindowLanguage *of(const QWidget *widget);
    // Message texts for a widget's window ("Atencion", "NoPermiso"); the key when the window
    // has no language object.
    static QString lookup(const QWidget *widget, const QString &key);

Q_SIGNALS:
    void languageChanged(int language);

private:
    void applySection(LanguageFile::Section section, const QMultiHash<QString, QObject *> &objects);

    QWidget *m_window{nullptr};
    QString m_formName;
    LanguageFile m_file;
    int m_language{1};
};
