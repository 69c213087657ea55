/*
 * Reads, checks and writes the INI-style report template. Loading checks size and text first, then
 * scanLines walks the raw lines, refusing malformed lines and repeats and recording each section's
 * and key's line number. IniDocument then parses the bytes, and typed readers (choice, number,
 * flag, text) fill a default-built ReportTemplate. A missing key keeps the default, and a bad
 * value throws TemplateError naming file and line. validate checks values that depend on each
 * other; save runs it first, then serialize writes every setting back through IniDocument.
 */
#include "ReportTemplate.h"

#include "ReportData.h"

#include "config/IniDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <cmath>

namespace {

const QString kReport = QStringLiteral("Report");
const QString kHeader = QStringLiteral("Header");
const QString kFooter = QStringLiteral("Footer");
const QString kTotals = QStringLiteral("Totals");
// Any section whose name starts with this, case ignored, is read as a column; serialize names them
// Column1, Column2 and so on.
const QString kColumnPrefix = QStringLiteral("Column");
// Passed as the default when Format is read, and parse refuses every other value.
constexpr int kFormatVersion = 1;

struct PageSizeName
{
    QPageSize::PageSizeId id;
    const char *name;
};
// The only page sizes a template may name; pageSizeName writes A4 for any other id.
constexpr PageSizeName kPageSizes[] = {
    {QPageSize::A4, "A4"},         {QPageSize::A3, "A3"},       {QPageSize::A5, "A5"},
    {QPageSize::Letter, "Letter"}, {QPageSize::Legal, "Legal"},
};

// The message names the file alone, for faults that belong to no single line.
[[noreturn]] void fail(const QString &source, const QString &what)
{
    throw TemplateError(QStringLiteral("Report template %1: %2").arg(source, what));
}

// The file's name and the line of each section and key, for messages.
struct Source
{
    QString name;
    QHash<QString, int> lines;   // "section" and "section\nkey", in lower case

    // Section and key are lower-cased and joined by a newline, which no scanned line can contain,
    // so "[Column1] Width" and "[column1] width" share the key "column1\nwidth" and count as the
    // same setting.
    static QString place(const QString &section, const QString &key = {})
    {
        return key.isEmpty() ? section.toLower() : section.toLower() + QLatin1Char('\n') + key.toLower();
    }
    // Gives 0 for a place never seen; fail then drops the line number from its message.
    int line(const QString &section, const QString &key = {}) const { return lines.value(place(section, key), 0); }
};

[[noreturn]] void fail(const Source &source, int line, const QString &what)
{
    if (line <= 0)
        fail(source.name, what);
    throw TemplateError(QStringLiteral("Report template %1, line %2: %3").arg(source.name).arg(line).arg(what));
}

// Reads the lines as the INI reader will, and refuses what it would let through silently:
// a line that is no section, key=value or comment (a file cut short in the middle of a
// line), an unclosed or repeated section header, a key set twice, a key before any section.
Source scanLines(const QByteArray &bytes, const QString &name)
{
    Source source{name, {}};
    // Skips a leading UTF-8 byte order mark so that a first-line section header still starts with
    // '['.
    const qsizetype begin = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    QString section;
    int sections = 0;
    int number = 0;
    // Messages quote at most the first 40 bytes of the offending line.
    const auto shown = [](const QByteArray &text) { return QString::fromUtf8(text.left(40)); };
    for (qsizetype at = begin; at < bytes.size();) {
        // The last line may lack '\n'; it then runs to the end, and at moves past the size, ending
        // the loop.
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        // trimmed also drops the '\r' of CRLF line ends.
        const QByteArray line = bytes.mid(at, end - at).trimmed();
        at = end + 1;
        // Counts blank and comment lines too, so the numbers match the lines a text editor shows.
        ++number;
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // The INI reader looks sections up one by one: bound their number before it runs.
            if (++sections > ReportTemplate::MaxColumns + 8)
                fail(name, QStringLiteral("more than %1 sections").arg(ReportTemplate::MaxColumns + 8));
            if (!line.endsWith(']'))
                fail(source, number,
                     QStringLiteral("the section header \"%1\" is not closed by ']' (is the file cut short?)").arg(shown(line)));
            // The name between the brackets is trimmed, so "[ Report ]" names Report.
            section = QString::fromUtf8(line.mid(1, line.size() - 2)).trimmed();
            if (section.isEmpty())
                fail(source, number, QStringLiteral("a section header without a name"));
            // Compared through Source::place, so the case of the name does not matter.
            const int first = source.line(section);
            if (first > 0)
                fail(source, number, QStringLiteral("[%1] appears again (first at line %2)").arg(section.left(40)).arg(first));
            source.lines.insert(Source::place(section), number);
            continue;
        }
        // Splits at the first '=', so a value may itself contain '='.
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            fail(source, number,
                 QStringLiteral("\"%1\" is no section, key=value line or comment (is the file cut short?)").arg(shown(line)));
        const QString key = QString::fromUtf8(line.left(eq)).trimmed();
        if (key.isEmpty())
            fail(source, number, QStringLiteral("a value without a key"));
        // section is empty only before the first header, because headers with empty names were
        // refused above.
        if (section.isEmpty())
            fail(source, number, QStringLiteral("%1= stands before the first section").arg(key.left(40)));
        const int first = source.line(section, key);
        if (first > 0)
            fail(source, number,
                 QStringLiteral("[%1] %2 is set again (first at line %3)").arg(section.left(40), key.left(40)).arg(first));
        source.lines.insert(Source::place(section, key), number);
    }
    return source;
}

// Reads a value from a fixed list of names; a missing key keeps def.
template<class T, std::size_t N>
T choice(const IniDocument &doc, const QString &section, const QString &key, const std::pair<T, const char *> (&names)[N],
         T def, const Source &source)
{
    // Names match case-insensitively. An unknown name fails with the allowed names listed, so the
    // function never returns for it.
    if (!doc.hasKey(section, key))
        return def;
    const QString v = doc.value(section, key);
    for (const auto &[value, name] : names)
        if (v.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return value;
    QStringList allowed;
    for (const auto &entry : names)
        allowed << QLatin1String(entry.second);
    fail(source, source.line(section, key), QStringLiteral("[%1] %2=\"%3\" is not one of %4").arg(section, key, v.left(40), allowed.join(QStringLiteral(", "))));
}

double number(const IniDocument &doc, const QString &section, const QString &key, double def, double lo, double hi,
              const Source &source)
{
    if (!doc.hasKey(section, key))
        return def;
    const QString v = doc.value(section, key);
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        fail(source, source.line(section, key), QStringLiteral("[%1] %2=\"%3\" is not a number").arg(section, key, v.left(40)));
    if (d < lo || d > hi)
        fail(source, source.line(section, key), QStringLiteral("[%1] %2=%3 is outside %4 to %5").arg(section, key, v.left(40)).arg(lo).arg(hi));
    return d;
}

// Accepts true/1/yes and false/0/no in any case; the message quotes the lower-cased value.
bool flag(const IniDocument &doc, const QString &section, const QString &key, bool def, const Source &source)
{
    if (!doc.hasKey(section, key))
        return def;
    const QString v = doc.value(section, key).toLower();
    if (v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("0") || v == QLatin1String("no"))
        return false;
    fail(source, source.line(section, key), QStringLiteral("[%1] %2=\"%3\" is not true or false").arg(section, key, v.left(40)));
}

// A key that is present but empty gives an empty text, not def. The limit counts QString
// characters (UTF-16 units).
QString text(const IniDocument &doc, const QString &section, const QString &key, const QString &def, const Source &source)
{
    if (!doc.hasKey(section, key))
        return def;
    const QString v = doc.value(section, key);
    if (v.size() > ReportTemplate::MaxTextLength)
        fail(source, source.line(section, key), QStringLiteral("[%1] %2 is longer than %3 characters").arg(section, key).arg(ReportTemplate::MaxTextLength));
    return v;
}

// These name tables are read by choice and written by nameOf, so saved names always read back.
// Each table's first entry is what nameOf writes for a value missing from it.
constexpr std::pair<QPageLayout::Orientation, const char *> kOrientations[] = {
    {QPageLayout::Portrait, "Portrait"}, {QPageLayout::Landscape, "Landscape"}};
constexpr std::pair<ReportTemplate::Align, const char *> kAligns[] = {
    {ReportTemplate::Align::Left, "Left"}, {ReportTemplate::Align::Center, "Center"}, {ReportTemplate::Align::Right, "Right"}};
constexpr std::pair<ReportTemplate::Format, const char *> kFormats[] = {
    {ReportTemplate::Format::Text, "Text"},         {ReportTemplate::Format::Number, "Number"},
    {ReportTemplate::Format::Duration, "Duration"}, {ReportTemplate::Format::Date, "Date"},
    {ReportTemplate::Format::Time, "Time"}};
constexpr std::pair<ReportTemplate::Total, const char *> kTotalKinds[] = {
    {ReportTemplate::Total::None, "None"}, {ReportTemplate::Total::Count, "Count"}, {ReportTemplate::Total::Sum, "Sum"}};

template<class T, std::size_t N>
QString nameOf(T value, const std::pair<T, const char *> (&names)[N])
{
    for (const auto &[v, name] : names)
        if (v == value)
            return QLatin1String(name);
    return QLatin1String(names[0].second);
}

QString num(double v)
{
    // Twelve significant digits write 12.7 as "12.7", not as a long binary approximation, so
    // numbers read back as written.
    return QString::number(v, 'g', 12);
}

} // namespace

QString ReportTemplate::pageSizeName(QPageSize::PageSizeId id)
{
    for (const auto &p : kPageSizes)
        if (p.id == id)
            return QLatin1String(p.name);
    return QStringLiteral("A4");
}

std::optional<QPageSize::PageSizeId> ReportTemplate::pageSizeFromName(const QString &name)
{
    for (const auto &p : kPageSizes)
        if (name.trimmed().compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            return p.id;
    return std::nullopt;
}

QStringList ReportTemplate::pageSizeNames()
{
    QStringList names;
    for (const auto &p : kPageSizes)
        names << QLatin1String(p.name);
    return names;
}

QString ReportTemplate::alignName(Align align) { return nameOf(align, kAligns); }
QString ReportTemplate::formatName(Format format) { return nameOf(format, kFormats); }
QString ReportTemplate::totalName(Total total) { return nameOf(total, kTotalKinds); }

// Messages name only the file, not its folder.
ReportTemplate ReportTemplate::load(const QString &path, const ReportData *data)
{
    const QString source = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("Cannot read the report template \"%1\": %2").arg(path, file.errorString()));
    // A template is a few KiB; refuse anything huge before reading it.
    if (file.size() > MaxFileBytes)
        fail(source, QStringLiteral("the file is larger than %1 KiB").arg(MaxFileBytes / 1024));
    // Reads at most one byte past the limit. If the file grew after its size was checked, that
    // extra byte still shows it is too large.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    if (bytes.size() > MaxFileBytes)
        fail(source, QStringLiteral("the file is larger than %1 KiB").arg(MaxFileBytes / 1024));
    return parse(bytes, source, data);
}

// Also callable directly on bytes, so the size limit is checked here again. A NUL byte marks the
// file as not text.
ReportTemplate ReportTemplate::parse(const QByteArray &bytes, const QString &sourceName, const ReportData *data)
{
    if (bytes.size() > MaxFileBytes)
        fail(sourceName, QStringLiteral("the file is larger than %1 KiB").arg(MaxFileBytes / 1024));
    if (bytes.contains('\0'))
        fail(sourceName, QStringLiteral("not a text file"));
    // scanLines runs before IniDocument parses, so a malformed or truncated file fails with a line
    // number instead of being read partly.
    const Source source = scanLines(bytes, sourceName);
    const IniDocument doc = IniDocument::parse(bytes);
    if (!doc.hasSection(kReport))
        fail(sourceName, QStringLiteral("not a report template (no [Report] section)"));
    const int version = doc.intValue(kReport, QStringLiteral("Format"), kFormatVersion);
    if (version != kFormatVersion)
        fail(source, source.line(kReport, QStringLiteral("Format")), QStringLiteral("format %1 is not supported (this program reads format %2)").arg(version).arg(kFormatVersion));

    // Starts from the defaults; every key the file leaves out keeps its default.
    ReportTemplate t;
    t.title = text(doc, kReport, QStringLiteral("Title"), t.title, source);
    const QString sizeKey = QStringLiteral("PageSize");
    // PageSize is read here instead of through choice, because its names come from kPageSizes
    // rather than a pair table.
    if (doc.hasKey(kReport, sizeKey)) {
        const QString v = doc.value(kReport, sizeKey);
        const auto id = pageSizeFromName(v);
        if (!id)
            fail(source, source.line(kReport, sizeKey), QStringLiteral("[Report] PageSize=\"%1\" is not one of %2").arg(v.left(40), pageSizeNames().join(QStringLiteral(", "))));
        t.pageSize = *id;
    }
    t.orientation = choice(doc, kReport, QStringLiteral("Orientation"), kOrientations, t.orientation, source);
    t.marginLeftMm = number(doc, kReport, QStringLiteral("MarginLeft"), t.marginLeftMm, MinMarginMm, MaxMarginMm, source);
    t.marginTopMm = number(doc, kReport, QStringLiteral("MarginTop"), t.marginTopMm, MinMarginMm, MaxMarginMm, source);
    t.marginRightMm = number(doc, kReport, QStringLiteral("MarginRight"), t.marginRightMm, MinMarginMm, MaxMarginMm, source);
    t.marginBottomMm = number(doc, kReport, QStringLiteral("MarginBottom"), t.marginBottomMm, MinMarginMm, MaxMarginMm, source);
    t.fontSizePt = number(doc, kReport, QStringLiteral("FontSize"), t.fontSizePt, MinFontPt, MaxFontPt, source);
    t.zebra = flag(doc, kReport, QStringLiteral("Zebra"), t.zebra, source);

    t.headerTitle = text(doc, kHeader, QStringLiteral("Title"), t.headerTitle, source);
    t.headerLeft = text(doc, kHeader, QStringLiteral("Left"), t.headerLeft, source);
    t.headerRight = text(doc, kHeader, QStringLiteral("Right"), t.headerRight, source);
    t.footerLeft = text(doc, kFooter, QStringLiteral("Left"), t.footerLeft, source);
    t.footerCenter = text(doc, kFooter, QStringLiteral("Center"), t.footerCenter, source);
    t.footerRight = text(doc, kFooter, QStringLiteral("Right"), t.footerRight, source);
    t.showTotals = flag(doc, kTotals, QStringLiteral("Show"), t.showTotals, source);

    // Columns in file order: sections named Column<anything>.
    for (const QString &section : doc.sectionNames()) {
        if (!section.startsWith(kColumnPrefix, Qt::CaseInsensitive))
            continue;
        // Checked before the column is added, so at most MaxColumns are kept.
        if (int(t.columns.size()) >= MaxColumns)
            fail(source, source.line(section), QStringLiteral("more than %1 columns").arg(MaxColumns));
        Column c;
        c.field = text(doc, section, QStringLiteral("Field"), {}, source);
        c.title = text(doc, section, QStringLiteral("Title"), {}, source);
        // Binding uses Field, else Title, so a column needs at least one of them.
        if (c.field.isEmpty() && c.title.isEmpty())
            fail(source, source.line(section), QStringLiteral("[%1] names no Field").arg(section.left(40)));
        c.widthMm = number(doc, section, QStringLiteral("Width"), c.widthMm, MinWidthMm, MaxWidthMm, source);
        c.align = choice(doc, section, QStringLiteral("Align"), kAligns, c.align, source);
        c.format = choice(doc, section, QStringLiteral("Format"), kFormats, c.format, source);
        c.total = choice(doc, section, QStringLiteral("Total"), kTotalKinds, c.total, source);
        c.visible = flag(doc, section, QStringLiteral("Visible"), c.visible, source);
        // A column that binds to nothing would print empty under its title.
        const QString bound = c.field.isEmpty() ? c.title : c.field;
        // With no data given, binding is not checked and any name is accepted.
        if (data && data->bind(bound) < 0) {
            QStringList known;
            for (int i = 0; i < data->columnCount(); ++i)
                known << (data->columnName(i).isEmpty() ? data->columnTitle(i) : data->columnName(i));
            const QString key = c.field.isEmpty() ? QStringLiteral("Title") : QStringLiteral("Field");
            // The line reported is that of the key the binding used: Field if set, else Title.
            fail(source, source.line(section, key),
                 QStringLiteral("[%1] %2=%3 names no column of this report (its columns: %4)")
                     .arg(section.left(40), key, bound.left(40), known.join(QStringLiteral(", "))));
        }
        t.columns.push_back(std::move(c));
    }
    // Runs after all keys are read, because the margin test needs page size, orientation and all
    // four margins together.
    t.validate(sourceName);
    // Every layout has its columns: none at all is a file cut short, not a request for the
    // program's own layout.
    if (t.columns.empty())
        fail(sourceName, QStringLiteral("no [Column] section (is the file cut short?)"));
    return t;
}

void ReportTemplate::validate(const QString &source) const
{
    // isfinite is tested here too: validate also checks values set on the object directly, which
    // never passed the readers' checks.
    auto inRange = [&](double v, double lo, double hi, const QString &what) {
        if (!std::isfinite(v) || v < lo || v > hi)
            fail(source, QStringLiteral("%1 %2 is outside %3 to %4").arg(what).arg(v).arg(lo).arg(hi));
    };
    inRange(marginLeftMm, MinMarginMm, MaxMarginMm, QStringLiteral("left margin"));
    inRange(marginTopMm, MinMarginMm, MaxMarginMm, QStringLiteral("top margin"));
    inRange(marginRightMm, MinMarginMm, MaxMarginMm, QStringLiteral("right margin"));
    inRange(marginBottomMm, MinMarginMm, MaxMarginMm, QStringLiteral("bottom margin"));
    inRange(fontSizePt, MinFontPt, MaxFontPt, QStringLiteral("font size"));
    if (int(columns.size()) > MaxColumns)
        fail(source, QStringLiteral("more than %1 columns").arg(MaxColumns));
    for (const Column &c : columns)
        inRange(c.widthMm, MinWidthMm, MaxWidthMm, QStringLiteral("column width"));
    const QSizeF page = pageSizeMm();
    // Example: A4 portrait is 210 mm wide, so left and right margins of 20 mm each leave 170 mm.
    // The height must leave three times MinBodyMm.
    if (page.width() - marginLeftMm - marginRightMm < MinBodyMm
        || page.height() - marginTopMm - marginBottomMm < MinBodyMm * 3)
        fail(source, QStringLiteral("the margins leave no room to print on a %1 page").arg(pageSizeName(pageSize)));
}

QSizeF ReportTemplate::pageSizeMm() const
{
    // QPageSize gives the portrait size; landscape swaps it, so A4 210×297 mm becomes 297×210 mm.
    const QSizeF s = QPageSize(pageSize).size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

QByteArray ReportTemplate::serialize() const
{
    // The document is seeded by parsing a block of comment lines, ahead of every section set
    // below.
    IniDocument doc = IniDocument::parse("; Palvorin report template: page layout of one printed report.\n"
                                         "; Sizes in millimetres, font size in points. Texts may hold {title} {period}\n"
                                         "; {from} {to} {page} {pages} {pageof} {printed} {printdate} {supervisor}\n"
                                         "; {server} {database} {rows}. A column without Title prints the grid's title.\n");
    doc.setValue(kReport, QStringLiteral("Format"), QString::number(kFormatVersion));
    doc.setValue(kReport, QStringLiteral("Title"), title);
    doc.setValue(kReport, QStringLiteral("PageSize"), pageSizeName(pageSize));
    doc.setValue(kReport, QStringLiteral("Orientation"), nameOf(orientation, kOrientations));
    doc.setValue(kReport, QStringLiteral("MarginLeft"), num(marginLeftMm));
    doc.setValue(kReport, QStringLiteral("MarginTop"), num(marginTopMm));
    doc.setValue(kReport, QStringLiteral("MarginRight"), num(marginRightMm));
    doc.setValue(kReport, QStringLiteral("MarginBottom"), num(marginBottomMm));
    doc.setValue(kReport, QStringLiteral("FontSize"), num(fontSizePt));
    doc.setValue(kReport, QStringLiteral("Zebra"), zebra ? QStringLiteral("true") : QStringLiteral("false"));
    doc.setValue(kHeader, QStringLiteral("Title"), headerTitle);
    doc.setValue(kHeader, QStringLiteral("Left"), headerLeft);
    doc.setValue(kHeader, QStringLiteral("Right"), headerRight);
    doc.setValue(kFooter, QStringLiteral("Left"), footerLeft);
    doc.setValue(kFooter, QStringLiteral("Center"), footerCenter);
    doc.setValue(kFooter, QStringLiteral("Right"), footerRight);
    doc.setValue(kTotals, QStringLiteral("Show"), showTotals ? QStringLiteral("true") : QStringLiteral("false"));
    int n = 0;
    for (const Column &c : columns) {
        // Columns are renumbered in vector order, whatever their section names were when read.
        const QString section = kColumnPrefix + QString::number(++n);
        doc.setValue(section, QStringLiteral("Field"), c.field);
        // Title is written only when set, but Field always is. A column bound by its title alone
        // therefore saves an empty Field, which parse accepts because Title is present.
        if (!c.title.isEmpty())
            doc.setValue(section, QStringLiteral("Title"), c.title);
        doc.setValue(section, QStringLiteral("Width"), num(c.widthMm));
        doc.setValue(section, QStringLiteral("Align"), alignName(c.align));
        doc.setValue(section, QStringLiteral("Format"), formatName(c.format));
        doc.setValue(section, QStringLiteral("Total"), totalName(c.total));
        doc.setValue(section, QStringLiteral("Visible"), c.visible ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return doc.serialize();
}

// Validates before opening, so an invalid template leaves the existing file untouched. QSaveFile
// writes a temporary file and replaces the target only on commit, so a short write or failed
// commit throws and keeps the old file.
void ReportTemplate::save(const QString &path) const
{
    validate(QFileInfo(path).fileName());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TemplateError(QStringLiteral("Cannot write the report template \"%1\": %2").arg(path, file.errorString()));
    const QByteArray bytes = serialize();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw TemplateError(QStringLiteral("Cannot write the report template \"%1\": %2").arg(path, file.errorString()));
}
