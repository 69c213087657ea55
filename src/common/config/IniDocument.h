#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// An INI text in memory, in file order. Section and key names match without regard to
// case; comments, blank lines and lines without '=' are kept as they are for rewriting.
// Parsing tolerates CRLF, a UTF-8 byte-order mark and Windows-1252 bytes.
//
// Any key name can be stored: the characters that would break its line ('=', line breaks,
// a leading ';', '#' or '[', surrounding blanks) are written as %3D, %0A, %3B and so on,
// and a '%' as %25 where it would otherwise read as one of those codes. Every other name
// is written as it is, so files written before keep their meaning.
class IniDocument
{
public:
    // Larger files are not read: config.ini and its kin are a few kilobytes.
    static constexpr qint64 MaxFileSize{8 * 1024 * 1024};

    static IniDocument parse(const QByteArray &bytes);
    // A missing file is empty. A file that cannot be read, is larger than MaxFileSize or is
    // not text (control bytes) is empty as well, with isReadable() false and the reason in
    // error(); IniFile never rewrites such a file.
    static IniDocument load(const QString &path);
    QByteArray serialize() const;                      // UTF-8, '\n' line ends

    bool isReadable() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // The form of a key name in the file, and back.
    static QString encodeKey(const QString &name);
    static QString decodeKey(const QString &text);

    QStringList sectionNames() const;
    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QStringList keys(const QString &section) const;    // key names in file order
    // (key, value) pairs of a section in file order
    std::vector<std::pair<QString, QString>> entries(const QString &section) const;

    QString value(const QString &section, const QString &key, const QString &def = {}) const;
    int intValue(const QString &section, const QString &key, int def) const;
    bool boolValue(const QString &section, const QString &key, bool def) const;

    // An existing key keeps its position (its first occurrence); a new key goes at the end
    // of its section; a new section at the end of the document.
    void setValue(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

private:
    struct Line
    {
        QString key;     // empty for a comment, blank line or a line without '='
        QString value;
        QString raw;     // the text as read, for lines that are not key=value
        bool isEntry{false};
    };
    struct Section
    {
        QString name;
        std::vector<Line> lines;
    };

    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    static const Line *findLine(const Section &section, const QString &key);

    Section &addSection(const QString &name);
    void reindex();

    std::vector<Line> m_prologue;     // lines before the first section
    std::vector<Section> m_sections;
    QHash<QString, int> m_index;      // lower-cased section name -> position in m_sections
    QString m_error;                  // why the file could not be read
};
