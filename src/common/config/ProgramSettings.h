#pragma once

#include "IniDocument.h"

#include <QString>

#include <functional>

// The one way a program reaches its config.ini (database/config.ini in the program folder):
// the whole document to read or change, and typed accessors for the values the programs
// share. Every read sees the file as it is now and every change is one locked, atomic
// write (IniFile), because the console, the reports program and the viewer share the file.
// Without a path the object follows the program folder as it is at each call.
class ProgramSettings
{
public:
    static constexpr int DefaultLanguage = 1;

    ProgramSettings() = default;
    explicit ProgramSettings(QString path) : m_path{std::move(path)} {}

    QString path() const;

    // See IniDocument::load for a file that cannot be read.
    IniDocument read() const;
    // Several changes in one write. Throws IniWriteError, or IniUnreadableError (nothing
    // written) when the file is there but cannot be read.
    void update(const std::function<void(IniDocument &)> &change) const;
    // The message for a file that cannot be read as an INI file.
    QString unreadableMessage(const IniDocument &document) const;

    // [Language] Language: the active language of every window and report (1 when unset).
    int language() const;
    void setLanguage(int language) const;

private:
    QString m_path;   // empty: the program folder's config.ini
};
