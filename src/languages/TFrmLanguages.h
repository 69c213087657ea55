#pragma once

#include "LanguageCatalogue.h"

#include <QDialog>
#include <QList>

class FlagPictures;
class QTreeWidget;
class TFrmnLanguages;
class WindowLanguage;

// The language catalogue editor ("Lenguajes disponibles"): adds, renames and removes languages
// and, on OK, rewrites the language files and the catalogue in config.ini.
class TFrmLanguages : public QDialog
{
    Q_OBJECT

public:
    TFrmLanguages(FlagPictures *flags, QWidget *parent = nullptr);

    WindowLanguage *language() const { return m_language; }
    TFrmnLanguages *nameDialog() const { return m_nameDialog; }
    void setPaths(const QString &configPath, const QString &languageDir);
    // The list as the options dialog shows it; activeLanguage (from 1) may not be removed.
    void setEntries(const QList<LanguageCatalogue::Entry> &entries, int activeLanguage);
    const QList<LanguageCatalogue::Entry> &entries() const { return m_entries; }
    int selectedPosition() const;     // from 0, -1 when none
    void setFailureHook(LanguageCatalogue::FailureHook hook) { m_hook = std::move(hook); }

Q_SIGNALS:
    // The catalogue and the language files were rewritten.
    void catalogueSaved(const QList<LanguageCatalogue::Entry> &entries, int selectedPosition);

private:
    void BtnAddClick();
    void BtnModClick();
    void BtnDelClick();
    void BtnOKClick();
    void fillList(int select);
    QStringList namesExcept(int position) const;

    FlagPictures *m_flags{nullptr};
    WindowLanguage *m_language{nullptr};
    TFrmnLanguages *m_nameDialog{nullptr};
    QTreeWidget *m_list{nullptr};
    QList<LanguageCatalogue::Entry> m_entries;
    int m_activeLanguage{1};
    bool m_changed{false};
    QString m_configPath;
    QString m_languageDir;
    LanguageCatalogue::FailureHook m_hook;
};
