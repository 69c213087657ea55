#pragma once

#include "IniDocument.h"

#include <QString>
#include <functional>
#include <stdexcept>

class IniWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The file on disk cannot be read as an INI file, so it is not rewritten: a write would
// replace whatever it holds with the little that was changed.
class IniUnreadableError : public IniWriteError
{
public:
    using IniWriteError::IniWriteError;
};

// An INI file on disk (config.ini, flags.ini, language files). Every read sees the file as
// it is now; every write re-reads the file under an advisory lock, changes it and replaces
// it atomically (temporary file + rename), so a crash or a full disk never leaves half a
// file and two programs writing one after the other keep each other's changes.
class IniFile
{
public:
    explicit IniFile(QString path);
    const QString &path() const { return m_path; }

    IniDocument read() const;   // see IniDocument::load for a file that cannot be read
    // The message for a file that cannot be read as an INI file.
    static QString unreadableMessage(const QString &path, const IniDocument &document);

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    QStringList readSection(const QString &section) const;    // key names in file order
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    // Several changes with one re-read and one atomic write. Throws IniWriteError, or
    // IniUnreadableError (nothing written) when the file is there but cannot be read.
    void update(const std::function<void(IniDocument &)> &change);

private:
    QString m_path;
};
