#pragma once

#include "lang/LanguageFile.h"

#include <QString>

// The Strings of the reports window (Frmlistados): the language file's text of the active
// language, else language 1's, else the built-in Spanish text, else the key.
class ReportTexts
{
public:
    ReportTexts() = default;
    ReportTexts(LanguageFile file, int language) : m_file{std::move(file)}, m_language{language} {}
    // Frmlistados.sil of the program folder with the language of config.ini.
    static ReportTexts load();

    QString text(const QString &key) const;
    static QString builtIn(const QString &key);
    int language() const { return m_language; }

private:
    LanguageFile m_file;
    int m_language{1};
};
