#pragma once

#include "FlagPictures.h"
#include "LanguageCatalogue.h"

#include <QDialog>
#include <QList>
#include <functional>

class QComboBox;
class QLabel;
class QStackedWidget;
class QTreeWidget;
class TFrmLanguages;
class WindowLanguage;

// The language options ("Parámetros generales"): the language of the user interface, the
// catalogue editor and the language files of every window. Created once per run by the
// preferences window; the console listens to languageChosen() to switch its windows.
class TFrmOpciones : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmOpciones(QWidget *parent = nullptr);

    WindowLanguage *language() const { return m_language; }
    FlagPictures &flags() { return m_flags; }
    TFrmLanguages *languagesDialog() const { return m_languages; }
    const QList<LanguageCatalogue::Entry> &entries() const { return m_entries; }

    // Defaults: the program folder's config.ini, language/, flags.ini and flags/.
    void setPaths(const QString &configPath, const QString &languageDir, const QString &flagsIni, const QString &flagsDir);
    // Opens a language file for editing; returns false when nothing could open it.
    void setFileOpener(std::function<bool(const QString &path)> opener) { m_fileOpener = std::move(opener); }

    // The first opening: flags, catalogue, language box. False (error set) for a flag number
    // that is not a number; the dialog is then not to be shown.
    bool loadCatalogue(QString *error);
    bool isCatalogueLoaded() const { return m_catalogueLoaded; }
    // Every opening: the language page, caption, tree node and the item of activeLanguage (the
    // number in config.ini); the dialog's own texts follow language()->setLanguage().
    void prepare(const QString &caption, int activeLanguage);

    static bool openInEditor(const QString &path);

Q_SIGNALS:
    // OK with language n (from 1): already stored in config.ini; the console switches to it.
    void languageChosen(int language);
    // The catalogue editor rewrote the language files: windows re-read theirs.
    void catalogueChanged();

private:
    void FormShow();
    void JvTreeViewChange();
    void BtnLanguagesClick();
    void BtnEditClick();
    void btnOKClick();
    void fillLanguageBox(int select);
    void relabel();
    void onCatalogueSaved(const QList<LanguageCatalogue::Entry> &entries, int selectedPosition);

    WindowLanguage *m_language{nullptr};
    FlagPictures m_flags;
    QList<LanguageCatalogue::Entry> m_entries;
    TFrmLanguages *m_languages{nullptr};
    QLabel *m_header{nullptr};
    QTreeWidget *m_tree{nullptr};
    QStackedWidget *m_pages{nullptr};
    QComboBox *m_idioma{nullptr};
    QTreeWidget *m_files{nullptr};
    QString m_configPath;
    QString m_languageDir;
    QString m_flagsIni;
    QString m_flagsDir;
    std::function<bool(const QString &)> m_fileOpener;
    bool m_catalogueLoaded{false};
};
