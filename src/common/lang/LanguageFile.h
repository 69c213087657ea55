#pragma once

#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>

class IniDocument;

// A window's language file (<program folder>/language/<FormName>.sil), read-only.
// Every value of Captions, Hints, Multilines and Strings holds the texts of languages 1..N
// in order, each followed by the delimiter: "Hola%Hello%". Languages are numbered from 1.
class LanguageFile
{
public:
    enum class Section { Captions, Hints, Multilines, Strings };

    static constexpr QChar DefaultDelimiter{u'%'};
    // Bounds against hostile files; real files are a few hundred KiB with a handful of languages.
    static constexpr qint64 MaxFileBytes{4 * 1024 * 1024};
    static constexpr int MaxLanguages{256};

    static QString namesSection() { return QStringLiteral("Language names - for internal use only!"); }
    static QString sectionName(Section section);

    // A missing, unreadable or oversized file gives an empty, not loaded LanguageFile.
    static LanguageFile load(const QString &path);
    static LanguageFile parse(const QByteArray &bytes);
    static LanguageFile fromDocument(const IniDocument &doc);

    bool isLoaded() const { return m_loaded; }
    QChar delimiter() const { return m_delimiter; }

    // N: the highest Language_<n> of the names section, or, in a file without that section,
    // the most texts any value holds.
    int languageCount() const { return m_languageCount; }
    // N display names; a number without a Language_<n> key has an empty name.
    QStringList languageNames() const;

    bool contains(Section section, const QString &key) const;
    QStringList keys(Section section) const;                          // file order
    QStringList texts(Section section, const QString &key) const;     // as stored, escapes kept
    // The text of one language, or an empty string when the value holds fewer texts.
    // Multilines texts come back with their escapes decoded.
    QString text(Section section, const QString &key, int language) const;

    // Splits a value into its texts: the delimiter ends each text, a missing final
    // delimiter is tolerated, and texts past MaxLanguages are dropped.
    static QStringList splitTexts(const QString &value, QChar delimiter);

    // Multilines: the two characters "\n" stand for a line break and "\\" for a backslash;
    // any other backslash is kept as it is.
    static QString decodeLineBreaks(const QString &text);
    static QString encodeLineBreaks(const QString &text);

private:
    struct SectionData
    {
        QStringList order;                  // keys as written, file order
        QHash<QString, QStringList> texts;  // lower-cased key -> texts
    };

    const SectionData &data(Section section) const { return m_sections[static_cast<int>(section)]; }

    bool m_loaded{false};
    QChar m_delimiter{DefaultDelimiter};
    int m_languageCount{0};
    QHash<int, QString> m_names;
    SectionData m_sections[4];
};
