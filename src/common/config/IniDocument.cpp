#include "IniDocument.h"
#include "TextCodec.h"

#include "ConfigLog.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <limits>

namespace {

// The characters a key name may hold only in escaped form, with their two hex digits.
struct KeyEscape
{
    char16_t ch;
    char16_t hi;
    char16_t lo;
};
constexpr KeyEscape keyEscapes[] = {
    {u'%', u'2', u'5'}, {u'=', u'3', u'D'}, {u';', u'3', u'B'}, {u'#', u'2', u'3'}, {u'[', u'5', u'B'},
    {u' ', u'2', u'0'}, {u'\t', u'0', u'9'}, {u'\n', u'0', u'A'}, {u'\r', u'0', u'D'}, {u'\v', u'0', u'B'},
    {u'\f', u'0', u'C'}, {u'\u00A0', u'A', u'0'},
};

// The escape "%XY" starting at position i of text, when there is one.
const KeyEscape *escapeAt(const QString &text, qsizetype i)
{
    if (i + 2 >= text.size() || text.at(i) != u'%')
        return nullptr;
    const char16_t hi = QChar::toUpper(text.at(i + 1).unicode());
    const char16_t lo = QChar::toUpper(text.at(i + 2).unicode());
    for (const KeyEscape &e : keyEscapes)
        if (e.hi == hi && e.lo == lo)
            return &e;
    return nullptr;
}

const KeyEscape *escapeOf(QChar c)
{
    for (const KeyEscape &e : keyEscapes)
        if (e.ch == c.unicode())
            return &e;
    return nullptr;
}

// Bytes that no text file holds: C0 controls other than tab, line feed, vertical tab, form
// feed, carriage return and the old end-of-file mark 0x1A.
bool isBinary(const QByteArray &bytes)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\v' && b != '\f' && b != '\r' && b != 0x1A)
            return true;
    }
    return false;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool parseInteger(const QString &text, int &out)
{
    const QString t = text.trimmed();
    bool ok = false;
    long long v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    out = int(v);
    return true;
}

} // namespace

IniDocument IniDocument::parse(const QByteArray &bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);

    IniDocument doc;
    std::vector<Line> *target = &doc.m_prologue;
    qsizetype start = 0;
    const qsizetype n = data.size();
    while (start < n) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = n;
        qsizetype len = end - start;
        if (len > 0 && data.at(start + len - 1) == '\r')
            --len;
        // Each line on its own: a file edited by several tools may mix UTF-8 and Windows-1252.
        const QString raw = TextCodec::decode(data.constData() + start, len);
        start = end + 1;

        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            // A repeated section header continues the first section of that name.
            Section *existing = doc.findSection(name);
            target = existing ? &existing->lines : &doc.addSection(name).lines;
            continue;
        }
        Line line;
        line.raw = raw;
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        const bool comment = trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
        if (eq >= 0 && !comment) {
            line.key = decodeKey(raw.left(eq).trimmed());
            line.value = raw.mid(eq + 1).trimmed();
            line.isEntry = !line.key.isEmpty();
        }
        target->push_back(std::move(line));
    }
    return doc;
}

IniDocument IniDocument::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    IniDocument unreadable;
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable.m_error = file.errorString();
    } else if (file.size() > MaxFileSize) {
        unreadable.m_error = QStringLiteral("it is larger than %1 MiB").arg(MaxFileSize / (1024 * 1024));
    } else {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            unreadable.m_error = file.errorString();
        else if (isBinary(bytes))
            unreadable.m_error = QStringLiteral("it is not a text file");
        else
            return parse(bytes);
    }
    qCWarning(lcConfig, "%s cannot be read as an INI file: %s", qUtf8Printable(QFileInfo(path).absoluteFilePath()),
              qUtf8Printable(unreadable.m_error));
    return unreadable;
}

QString IniDocument::encodeKey(const QString &name)
{
    qsizetype first = 0;
    qsizetype last = name.size();
    while (first < last && name.at(first).isSpace())
        ++first;
    while (last > first && name.at(last - 1).isSpace())
        --last;
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        bool escape = false;
        if (c == u'=' || c == u'\n' || c == u'\r')
            escape = true;
        else if (c == u'%')
            escape = escapeAt(name, i) != nullptr;   // would read back as an escape
        else if (i == 0 && (c == u';' || c == u'#' || c == u'['))
            escape = true;
        else if (i < first || i >= last)
            escape = true;                             // blanks that reading trims away
        const KeyEscape *e = escape ? escapeOf(c) : nullptr;
        if (e)
            out += u'%' + QChar(e->hi) + QChar(e->lo);
        else
            out += c;
    }
    return out;
}

QString IniDocument::decodeKey(const QString &text)
{
    if (!text.contains(u'%'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const KeyEscape *e = escapeAt(text, i)) {
            out += QChar(e->ch);
            i += 2;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

QByteArray IniDocument::serialize() const
{
    QString out;
    auto writeLines = [&out](const std::vector<Line> &lines) {
        for (const Line &line : lines) {
            if (line.isEntry)
                out += encodeKey(line.key) + QLatin1Char('=') + line.value;
            else
                out += line.raw;
            out += QLatin1Char('\n');
        }
    };
    writeLines(m_prologue);
    for (const Section &section : m_sections) {
        out += QLatin1Char('[') + section.name + QLatin1String("]\n");
        writeLines(section.lines);
    }
    return out.toUtf8();
}

const IniDocument::Section *IniDocument::findSection(const QString &name) const
{
    const auto it = m_index.constFind(name.toLower());
    return it == m_index.constEnd() ? nullptr : &m_sections[std::size_t(*it)];
}

IniDocument::Section *IniDocument::findSection(const QString &name)
{
    const auto it = m_index.constFind(name.toLower());
    return it == m_index.constEnd() ? nullptr : &m_sections[std::size_t(*it)];
}

IniDocument::Section &IniDocument::addSection(const QString &name)
{
    m_index.insert(name.toLower(), int(m_sections.size()));
    m_sections.push_back(Section{name, {}});
    return m_sections.back();
}

void IniDocument::reindex()
{
    m_index.clear();
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        m_index.insert(m_sections[i].name.toLower(), int(i));
}

const IniDocument::Line *IniDocument::findLine(const Section &section, const QString &key)
{
    for (const Line &line : section.lines)
        if (line.isEntry && sameName(line.key, key))
            return &line;
    return nullptr;
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

bool IniDocument::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniDocument::hasKey(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findLine(*s, key);
}

QStringList IniDocument::keys(const QString &section) const
{
    QStringList out;
    for (const auto &[key, value] : entries(section))
        out << key;
    return out;
}

std::vector<std::pair<QString, QString>> IniDocument::entries(const QString &section) const
{
    std::vector<std::pair<QString, QString>> out;
    const Section *s = findSection(section);
    if (!s)
        return out;
    QSet<QString> seen;
    for (const Line &line : s->lines) {
        if (!line.isEntry)
            continue;
        // A key repeated further down the section is shadowed by its first occurrence.
        const QString folded = line.key.toLower();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        out.emplace_back(line.key, line.value);
    }
    return out;
}

QString IniDocument::value(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = findSection(section);
    const Line *line = s ? findLine(*s, key) : nullptr;
    return line ? line->value : def;
}

int IniDocument::intValue(const QString &section, const QString &key, int def) const
{
    int v = def;
    return hasKey(section, key) && parseInteger(value(section, key), v) ? v : def;
}

bool IniDocument::boolValue(const QString &section, const QString &key, bool def) const
{
    if (!hasKey(section, key))
        return def;
    const QString t = value(section, key).trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("yes"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("no"))
        return false;
    int v = 0;
    return parseInteger(t, v) ? v != 0 : def;
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s)
        s = &addSection(section);
    for (Line &line : s->lines)
        if (line.isEntry && sameName(line.key, key)) {
            line.value = value;
            return;
        }
    // After the last entry, so trailing blank lines keep separating this section from the next.
    auto pos = s->lines.end();
    while (pos != s->lines.begin() && !(pos - 1)->isEntry && (pos - 1)->raw.trimmed().isEmpty())
        --pos;
    Line line;
    line.key = key;
    line.value = value;
    line.isEntry = true;
    s->lines.insert(pos, std::move(line));
}

void IniDocument::removeKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    std::erase_if(s->lines, [&](const Line &line) { return line.isEntry && sameName(line.key, key); });
}

void IniDocument::eraseSection(const QString &section)
{
    std::erase_if(m_sections, [&](const Section &s) { return sameName(s.name, section); });
    reindex();
}
