/*
 * Reads a language file into per-section tables of per-language texts. load() bounds the read
 * size, parse() hands the bytes to IniDocument, and fromDocument() takes the delimiter from
 * OPTIONS, the display names from the names section and each section's values split into texts.
 * Keys are stored lower-cased next to a list in file order, so lookups ignore case while keys()
 * keeps the file's spelling and order. text() picks one 1-based language and decodes escapes only
 * for Multilines.
 */
#include "LanguageFile.h"

#include "config/IniDocument.h"

#include <QFile>

#include <algorithm>

namespace {

// The order fromDocument visits; each Section's integer value is also its index into m_sections.
constexpr LanguageFile::Section AllSections[] = {
    LanguageFile::Section::Captions,
    LanguageFile::Section::Hints,
    LanguageFile::Section::Multilines,
    LanguageFile::Section::Strings,
};

} // namespace

QString LanguageFile::sectionName(Section section)
{
    switch (section) {
    case Section::Captions:
        return QStringLiteral("Captions");
    case Section::Hints:
        return QStringLiteral("Hints");
    case Section::Multilines:
        return QStringLiteral("Multilines");
    case Section::Strings:
        return QStringLiteral("Strings");
    }
    // Reached only by an integer cast outside the four enumerators, which yields an empty name.
    return {};
}

LanguageFile LanguageFile::load(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives a default object whose isLoaded() is false.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Read one byte past the limit rather than trusting size(): the file may grow meanwhile.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    // A file of exactly MaxFileBytes is accepted; one more byte and the whole file is ignored.
    if (bytes.size() > MaxFileBytes) {
        qWarning("Language file %s is larger than %lld bytes; ignored", qPrintable(path),
                 static_cast<long long>(MaxFileBytes));
        return {};
    }
    return parse(bytes);
}

LanguageFile LanguageFile::parse(const QByteArray &bytes)
{
    return fromDocument(IniDocument::parse(bytes));
}

LanguageFile LanguageFile::fromDocument(const IniDocument &doc)
{
    LanguageFile file;
    // Marked loaded even when the document is empty, so any parsed bytes give a loaded file.
    file.m_loaded = true;

    const QString delimiter = doc.value(QStringLiteral("OPTIONS"), QStringLiteral("DELIMITER"));
    // Only the first character of DELIMITER counts; an empty value keeps '%'.
    if (!delimiter.isEmpty())
        file.m_delimiter = delimiter.at(0);

    static const QLatin1String namePrefix("Language_");
    int highestName = 0;
    // The prefix matches in any case. "language_3" gives 3, while "Language_0", "Language_x" and
    // "Language_300" are skipped. A repeated number keeps the later name.
    for (const auto &[key, value] : doc.entries(namesSection())) {
        if (!key.startsWith(namePrefix, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int n = key.mid(namePrefix.size()).toInt(&ok);
        if (!ok || n < 1 || n > MaxLanguages)
            continue;
        file.m_names.insert(n, value);
        highestName = std::max(highestName, n);
    }

    int mostTexts = 0;
    for (Section section : AllSections) {
        SectionData &data = file.m_sections[static_cast<int>(section)];
        for (const auto &[key, value] : doc.entries(sectionName(section))) {
            QStringList texts = splitTexts(value, file.m_delimiter);
            mostTexts = std::max(mostTexts, static_cast<int>(texts.size()));
            // If the document yields a key twice, or two keys differing only in case, the order
            // list holds both while the hash keeps the texts of the later one.
            data.order << key;
            data.texts.insert(key.toLower(), std::move(texts));
        }
    }
    // With names up to Language_2, a value with 3 texts still gives a count of 2; without names,
    // the longest value decides.
    file.m_languageCount = highestName > 0 ? highestName : mostTexts;
    return file;
}

QStringList LanguageFile::languageNames() const
{
    QStringList names;
    // Numbers without a name give empty entries: names only for 1 and 3 give ["a", "", "c"].
    for (int n = 1; n <= m_languageCount; ++n)
        names << m_names.value(n);
    return names;
}

bool LanguageFile::contains(Section section, const QString &key) const
{
    return data(section).texts.contains(key.toLower());
}

QStringList LanguageFile::keys(Section section) const
{
    return data(section).order;
}

QStringList LanguageFile::texts(Section section, const QString &key) const
{
    return data(section).texts.value(key.toLower());
}

QString LanguageFile::text(Section section, const QString &key, int language) const
{
    const auto it = data(section).texts.constFind(key.toLower());
    // An absent key, a language of 0 and a language past the value's texts all return an empty
    // string, the same as an empty translation.
    if (it == data(section).texts.cend() || language < 1 || language > it->size())
        return {};
    const QString &text = it->at(language - 1);
    return section == Section::Multilines ? decodeLineBreaks(text) : text;
}

QStringList LanguageFile::splitTexts(const QString &value, QChar delimiter)
{
    QStringList texts;
    qsizetype start = 0;
    // Trace "Hola%Hello%": start 0, end 4 gives "Hola"; start 5, end 10 gives "Hello"; start 11
    // equals the size and stops, giving 2 texts. "a%%" gives "a" and an empty text, and an empty
    // value gives no texts.
    while (start < value.size() && texts.size() < MaxLanguages) {
        qsizetype end = value.indexOf(delimiter, start);
        if (end < 0)
            end = value.size();    // the last text lacks its delimiter
        texts << value.mid(start, end - start);
        start = end + 1;
    }
    return texts;
}

QString LanguageFile::decodeLineBreaks(const QString &text)
{
    // Without a backslash there is nothing to decode, so the text is returned as it is.
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A trailing lone backslash fails the bounds check and is copied. Pairs are read left to
        // right, so the characters x, \, \, n decode to x, \, n.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString LanguageFile::encodeLineBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Carriage returns are dropped, so a CRLF break encodes as a single \n and decodes back as LF.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c != QLatin1Char('\r'))
            out += c;
    }
    return out;
}
