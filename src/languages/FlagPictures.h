#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

// The flag picture list shared by the language options and the catalogue dialogs: the 231
// built-in flags named in flags.ini (pictures in <program folder>/flags/, padded to 16x16) and
// the custom flags loaded from picture files, each under its flag number (above 230).
class FlagPictures
{
public:
    static constexpr int Size{16};

    // Reads flags.ini and the pictures beside it. Missing names up to 231 get blank flags.
    void loadBuiltins(const QString &flagsIniPath, const QString &flagsDir);

    const QStringList &builtinNames() const { return m_names; }
    // Built-in number, custom number, or a blank flag for a number nobody loaded.
    QIcon icon(int flag) const;
    bool hasCustom(int flag) const { return m_custom.contains(flag); }

    // Registers a custom flag's picture under its number (catalogue loading).
    void setCustom(int flag, const QIcon &icon);
    // A new custom flag: the next free number above every known one.
    int addCustom(const QIcon &icon);

    // A picture file (.bmp, .ico, .png, .svg, told apart by content) as a 16x16 icon; a file
    // that cannot be read gives a blank flag.
    static QIcon loadFile(const QString &path);
    static QIcon blankFlag();
    static QIcon padded(const QImage &image);

private:
    QStringList m_names;
    QList<QIcon> m_builtin;
    QHash<int, QIcon> m_custom;
};
