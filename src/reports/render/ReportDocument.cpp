/*
 * Lays out and paints a paged table report from a template and a ReportData source, both as images
 * for the preview and as a PDF. The constructor loads the translated printed labels, then calls
 * computeLayout, which turns the template's millimetres into points, picks the printed columns,
 * shrinks them to the content width and works out row heights, rows per page and the lines the
 * totals band needs; setLayoutTemplate reruns it and drops cached totals. paintPage draws one page
 * in points scaled by ppp (device pixels per point), reading only that page's rows, and fills the
 * {name} placeholders of header and footer texts through expand. Totals are summed over all rows
 * once, on first use, and kept in mutable members.
 */
#include "ReportDocument.h"

#include "config/IniDocument.h"
#include "config/ProgramFolder.h"
#include "config/ProgramSettings.h"
#include "lang/LanguageFile.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Millimetres to points: 72 points per inch over 25.4 mm per inch, so a 210 mm width is about
// 595.3 points.
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kPad = 2.5;                 // points between a cell's border and its text
constexpr double kGap = 4.0;                 // points between bands
constexpr QRgb kZebra = qRgb(241, 241, 243); // the grid's alternate row colour
constexpr QRgb kTitleBand = qRgb(222, 226, 232);
constexpr QRgb kRule = qRgb(110, 110, 120);

// Printed labels: key in FrmPreview.sil [Strings], built-in (Spanish) text.
enum Label { PeriodLabel, PageLabel, PrintedLabel, TotalLabel, LabelCount };
// Entry i of both arrays belongs to Label i, so their order must follow the enum.
constexpr const char *kLabelKeys[LabelCount] = {"PeriodoTexto", "PaginaTexto", "ImpresoTexto", "TotalTexto"};
const char *const kLabelDefaults[LabelCount] = {"Periodo: %1 - %2", "Página %1 de %2", "Impreso: %1", "Total: %1 filas"};

// Language numbers start at 1; a setting of 0 or less falls back to language 1.
int activeLanguage()
{
    return std::max(1, ProgramSettings().language());
}

// Horizontal alignment from the template, always centred vertically; Left and any value outside
// the enum take the left default.
Qt::Alignment qtAlign(ReportTemplate::Align a)
{
    switch (a) {
    case ReportTemplate::Align::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case ReportTemplate::Align::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ReportTemplate::Align::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// The integer a grid text shows ("1234", "-5", "1.234"); nullopt for anything else.
std::optional<qint64> parseNumber(const QString &text)
{
    // Dots, commas, non-breaking and plain spaces go first, so "1.234", "1,234" and "1 234" all
    // give 1234; text that is then not a whole number, such as "", "12:00:05" or "abc", gives
    // nullopt.
    QString t = text.trimmed();
    t.remove(QLatin1Char('.')).remove(QLatin1Char(',')).remove(QChar(0x00A0)).remove(QLatin1Char(' '));
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

} // namespace

ReportDocument::ReportDocument(ReportTemplate layout, const ReportData &data, ReportHeader header)
    : m_template(std::move(layout)), m_data(data), m_header(std::move(header))
{
    // A header without a print time gets the moment of construction, so every page and the PDF
    // show the same time.
    if (!m_header.printed.isValid())
        m_header.printed = QDateTime::currentDateTime();
    // A positive language in the header wins over the program setting.
    m_language = m_header.language > 0 ? m_header.language : activeLanguage();
    const LanguageFile file = LanguageFile::load(ProgramFolder::languageFile(QStringLiteral("FrmPreview")));
    for (int i = 0; i < LabelCount; ++i) {
        const QString key = QLatin1String(kLabelKeys[i]);
        QString text = file.text(LanguageFile::Section::Strings, key, m_language);
        // Falls back to the language-1 text when the active language has no entry.
        if (text.isEmpty())
            text = file.text(LanguageFile::Section::Strings, key, 1);
        // A translation must keep its placeholders, or the label would lose its numbers.
        const QString builtin = QString::fromUtf8(kLabelDefaults[i]);
        // With "Página %1 de %2" as the built-in text, a translation without %2 is replaced by it;
        // any translation without %1 is replaced for every label.
        if (text.isEmpty() || (builtin.contains(QLatin1String("%2")) && !text.contains(QLatin1String("%2")))
            || !text.contains(QLatin1String("%1")))
            text = builtin;
        // m_labels ends with LabelCount entries in enum order, which the m_labels[...] lookups
        // depend on.
        m_labels << text;
    }
    // Layout comes after the labels because the totals band measures the translated total label.
    computeLayout();
}

void ReportDocument::setLayoutTemplate(ReportTemplate layout)
{
    // The template is validated before it is used, unlike the one passed to the constructor.
    layout.validate();
    m_template = std::move(layout);
    // Cached totals belong to the old columns and aggregates, so they must be recomputed on next
    // use.
    m_totalsReady = false;
    computeLayout();
}

QString ReportDocument::label(const QString &key) const
{
    // Looks a label up by its language-file key, ignoring case; an unknown key comes back
    // unchanged.
    for (int i = 0; i < LabelCount; ++i)
        if (key.compare(QLatin1String(kLabelKeys[i]), Qt::CaseInsensitive) == 0)
            return m_labels.value(i);
    return key;
}

void ReportDocument::computeLayout()
{
    // m_content is the page minus its margins, in points from the page's top-left corner; e.g. a
    // 210 x 297 mm page with 15 mm margins gives 180 x 267 mm, about 510.2 x 756.9 points.
    const QSizeF mm = m_template.pageSizeMm();
    m_pageSize = mm * kPointsPerMm;
    m_content = QRectF(m_template.marginLeftMm * kPointsPerMm, m_template.marginTopMm * kPointsPerMm,
                       (mm.width() - m_template.marginLeftMm - m_template.marginRightMm) * kPointsPerMm,
                       (mm.height() - m_template.marginTopMm - m_template.marginBottomMm) * kPointsPerMm);

    // Columns: the template's visible ones that bind, else every data column.
    m_columns.clear();
    bool anyBound = false;
    for (const ReportTemplate::Column &c : m_template.columns) {
        if (!c.visible)
            continue;
        PrintColumn p;
        // An empty field binds by the title instead; a column whose names match nothing keeps
        // dataColumn -1 and prints empty cells, unless no column binds at all.
        p.dataColumn = m_data.bind(c.field.isEmpty() ? c.title : c.field);
        anyBound = anyBound || p.dataColumn >= 0;
        // Title order: the template's own title, else the bound data column's title, else the
        // field's first '|' alternative, e.g. "POS" for "POS|NUM".
        p.title = !c.title.isEmpty() ? c.title
                  : p.dataColumn >= 0 ? m_data.columnTitle(p.dataColumn)
                                      : c.field.section(QLatin1Char('|'), 0, 0);
        p.width = c.widthMm * kPointsPerMm;
        p.align = c.align;
        p.format = c.format;
        p.total = c.total;
        m_columns.push_back(std::move(p));
    }
    // Used when no visible column binds, including a template with no columns: up to MaxColumns
    // data columns share the content width equally, with PrintColumn's default alignment, format
    // and total.
    if (!anyBound) {
        m_columns.clear();
        const int n = std::min(m_data.columnCount(), ReportTemplate::MaxColumns);
        for (int c = 0; c < n; ++c) {
            PrintColumn p;
            p.dataColumn = c;
            p.title = m_data.columnTitle(c);
            p.width = m_content.width() / n;
            m_columns.push_back(std::move(p));
        }
    }
    double total = 0;
    for (const PrintColumn &c : m_columns)
        total += c.width;
    // Columns never grow; when together they are too wide they all shrink by one factor, e.g. 600
    // points of columns in 500 points of content scale by 5/6. x is each column's offset from the
    // content's left edge.
    const double shrink = total > m_content.width() ? m_content.width() / total : 1.0;
    double x = 0;
    for (PrintColumn &c : m_columns) {
        c.width *= shrink;
        c.x = x;
        x += c.width;
    }

    // Heights follow the font size: at 9 pt a line is 13.05, a row 14.85 and the title 22.185
    // points.
    const double pt = m_template.fontSizePt;
    m_lineHeight = pt * 1.45;
    m_rowHeight = pt * 1.65;
    m_titleHeight = pt * 1.7 * 1.45;
    // The body starts below the title, the header line, the rule gap and the column-title band of
    // 1.2 rows as paintPage draws it, and ends one gap and one footer line above the content
    // bottom.
    m_bodyTop = m_content.top() + m_titleHeight + m_lineHeight + kGap + m_rowHeight * 1.2;
    m_bodyBottom = m_content.bottom() - kGap - m_lineHeight;
    // At least one row per page even when the margins leave no room; the 1e-9 keeps a body exactly
    // n rows high from rounding down to n-1.
    m_rowsPerPage = std::max(1, int(std::floor((m_bodyBottom - m_bodyTop) / m_rowHeight + 1e-9)));

    // Totals band: the label on the aggregates' line when it fits left of the first one.
    m_totalsLines = 0;
    m_labelOwnLine = false;
    if (m_template.showTotals && !m_columns.empty()) {
        // span is how far the label may run: up to the first aggregated column's x, or the full
        // width when no column has a total.
        double span = m_content.width();
        for (const PrintColumn &c : m_columns)
            if (c.total != ReportTemplate::Total::None) {
                span = c.x;
                break;
            }
        QFont f;
        // Measured at ten times the size and divided back, with hinting off, for a finer width
        // than the rounded pixel size would give.
        f.setPixelSize(std::max(1, qRound(pt * 10)));
        f.setBold(true);
        f.setHintingPreference(QFont::PreferNoHinting);
        const double labelWidth = QFontMetricsF(f).horizontalAdvance(totalsLabel()) / 10.0 + 2 * kPad;
        // E.g. a label 80 points wide with the first aggregated column at x = 60 needs its own
        // line, so the band takes two rows.
        m_labelOwnLine = labelWidth > span;
        m_totalsLines = m_labelOwnLine ? 2 : 1;
        // The band never asks for more lines than a page holds, so pageCount adds at most one page
        // for it.
        m_totalsLines = std::min(m_totalsLines, m_rowsPerPage);
    }
}

int ReportDocument::pageCount() const
{
    // Rows fill whole pages and the totals band goes after the last row, so a page is added when
    // the last page lacks the band's lines: at 40 rows per page, 80 rows leave no room and give 3
    // pages, 75 rows leave 5 and stay at 2. No rows still gives one page.
    const qint64 rows = std::max(0, m_data.rowCount());
    const qint64 dataPages = (rows + m_rowsPerPage - 1) / m_rowsPerPage;
    const qint64 room = dataPages * m_rowsPerPage - rows;   // free lines on the last page
    qint64 pages = dataPages;
    if (m_totalsLines > 0 && room < m_totalsLines)
        ++pages;
    return int(std::clamp<qint64>(pages, 1, std::numeric_limits<int>::max()));
}

int ReportDocument::firstRowOfPage(int page) const
{
    // Pages count from 1; page 0 or less is taken as page 1, a page past the end starts at
    // rowCount and so has no rows, and the product is formed in 64 bits.
    return int(std::min<qint64>(qint64(std::max(page, 1) - 1) * m_rowsPerPage, std::max(0, m_data.rowCount())));
}

int ReportDocument::rowCountOfPage(int page) const
{
    const int first = firstRowOfPage(page);
    // The rows left from first, at most a page: page 3 of 100 rows at 40 per page has 20.
    return std::clamp(std::max(0, m_data.rowCount()) - first, 0, m_rowsPerPage);
}

bool ReportDocument::totalsOnPage(int page) const
{
    // Totals print only on the last page, which pageCount has made room for.
    return m_totalsLines > 0 && page == pageCount();
}

QString ReportDocument::expand(const QString &pattern, int page) const
{
    // Matches {name} made of letters in any case; an unknown name such as {foo} is kept verbatim,
    // braces included. With the built-in labels, "{pageof}" on page 2 of 5 becomes "Página 2 de
    // 5".
    static const QRegularExpression field(QStringLiteral("\\{([a-z]+)\\}"), QRegularExpression::CaseInsensitiveOption);
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    const QString printed = m_header.printed.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    auto value = [&](const QString &name) -> std::optional<QString> {
        const QString n = name.toLower();
        if (n == QLatin1String("title"))
            return m_template.title.isEmpty() ? m_header.title : m_template.title;
        if (n == QLatin1String("from"))
            return m_header.from.toString(dateFormat);
        if (n == QLatin1String("to"))
            return m_header.to.toString(dateFormat);
        // The period shows when either date is set; an invalid date prints as empty text.
        if (n == QLatin1String("period"))
            return m_header.from.isValid() || m_header.to.isValid()
                       ? m_labels[PeriodLabel].arg(m_header.from.toString(dateFormat), m_header.to.toString(dateFormat))
                       : QString();
        if (n == QLatin1String("page"))
            return QString::number(page);
        if (n == QLatin1String("pages"))
            return QString::number(pageCount());
        if (n == QLatin1String("pageof"))
            return m_labels[PageLabel].arg(page).arg(pageCount());
        if (n == QLatin1String("printed"))
            return m_labels[PrintedLabel].arg(printed);
        if (n == QLatin1String("printdate"))
            return printed;
        if (n == QLatin1String("supervisor"))
            return m_header.supervisor;
        if (n == QLatin1String("server"))
            return m_header.server;
        if (n == QLatin1String("database"))
            return m_header.database;
        if (n == QLatin1String("rows"))
            return QString::number(std::max(0, m_data.rowCount()));
        return std::nullopt;
    };
    // One pass: values are never expanded again, so a "{" in a title stays as it is.
    QString out;
    qsizetype at = 0;
    for (auto it = field.globalMatch(pattern); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the literal text before each match, and after the last one below.
        out += QStringView(pattern).mid(at, m.capturedStart() - at);
        const std::optional<QString> v = value(m.captured(1));
        out += v ? *v : m.captured(0);
        at = m.capturedEnd();
    }
    out += QStringView(pattern).mid(at);
    return out;
}

QString ReportDocument::totalsLabel() const
{
    // The total label with the row count, e.g. "Total: 120 filas" with the built-in text.
    return m_labels[TotalLabel].arg(std::max(0, m_data.rowCount()));
}

QStringList ReportDocument::totals() const
{
    computeTotals();
    return m_totals;
}

void ReportDocument::computeTotals() const
{
    // Cached through the mutable m_totals and m_totalsReady; the first call reads every row of
    // each aggregated column.
    if (m_totalsReady)
        return;
    m_totals.clear();
    const int rows = std::max(0, m_data.rowCount());
    for (const PrintColumn &c : m_columns) {
        if (c.total == ReportTemplate::Total::None || c.dataColumn < 0) {
            // One entry per printed column, in order, so paintCells lines them up: empty for no
            // total, "0" for a column with a total but no bound data.
            m_totals << (c.total == ReportTemplate::Total::None ? QString() : QStringLiteral("0"));
            continue;
        }
        qint64 count = 0, sum = 0;
        for (int r = 0; r < rows; ++r) {
            const QString t = m_data.text(r, c.dataColumn);
            // Count counts non-blank cells; any other total sums Duration cells as seconds and the
            // rest as integers, with unreadable cells adding 0.
            if (c.total == ReportTemplate::Total::Count) {
                count += t.trimmed().isEmpty() ? 0 : 1;
            } else if (c.format == ReportTemplate::Format::Duration) {
                sum += parseDuration(t).value_or(0);
            } else {
                sum += parseNumber(t).value_or(0);
            }
        }
        if (c.total == ReportTemplate::Total::Count)
            m_totals << QString::number(count);
        else if (c.format == ReportTemplate::Format::Duration)
            m_totals << durationText(sum);
        else
            m_totals << QString::number(sum);
    }
    m_totalsReady = true;
}

QString ReportDocument::durationText(qint64 seconds)
{
    // Negative sums print as 00:00:00; hours do not wrap at 24, so 90061 seconds gives "25:01:01".
    seconds = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> ReportDocument::parseDuration(const QString &text)
{
    // Accepts h:m:s with surrounding blanks and up to 12 hour digits, e.g. " 1:02:03 " gives 3723;
    // minutes and seconds above 59 are added as they are, so "0:75:00" gives 4500.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,12}):(\\d{1,2}):(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLongLong() * 3600 + m.captured(2).toLongLong() * 60 + m.captured(3).toLongLong();
}

QFont ReportDocument::font(double scale, bool bold) const
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    // The size is in device pixels: template points times scale, where callers pass ppp (times 1.7
    // for the title), so one layout point spans ppp pixels.
    f.setPixelSize(std::max(1, qRound(m_template.fontSizePt * scale)));
    f.setBold(bold);
    // Outline metrics: the same text fits the same cell at every zoom and on paper.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void ReportDocument::paintCells(QPainter &painter, double y, double height, const QStringList &texts, double ppp) const
{
    // Metrics for the painter's device, so elision matches what drawText renders there.
    const QFontMetricsF fm(painter.font(), painter.device());
    for (size_t i = 0; i < m_columns.size() && i < size_t(texts.size()); ++i) {
        const PrintColumn &c = m_columns[i];
        // Cells are inset kPad on each side; layout values stay in points and are multiplied by
        // ppp only here.
        const QRectF cell((m_content.left() + c.x + kPad) * ppp, y * ppp, (c.width - 2 * kPad) * ppp, height * ppp);
        // A column no wider than 2*kPad, or an empty text, draws nothing; only as many cells as
        // both lists hold are drawn.
        if (cell.width() <= 0 || texts[int(i)].isEmpty())
            continue;
        const QString t = fm.elidedText(texts[int(i)], Qt::ElideRight, cell.width());
        painter.drawText(cell, int(qtAlign(c.align) | Qt::TextSingleLine), t);
    }
}

void ReportDocument::paintPage(QPainter &painter, int page, double ppp) const
{
    // Saved and restored around the whole page so writePdf can reuse one painter for every page.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    auto rect = [ppp](double x, double y, double w, double h) { return QRectF(x * ppp, y * ppp, w * ppp, h * ppp); };
    const double left = m_content.left(), width = m_content.width();
    QPen rule{QColor(kRule)};
    // Rules stay at least 0.5 device pixels wide at small zooms.
    rule.setWidthF(std::max(0.5, 0.6 * ppp));
    const int pages = pageCount();
    // An out-of-range page number draws the nearest existing page.
    page = std::clamp(page, 1, pages);

    // Page header: title, then period and the right-hand text, then a rule.
    double y = m_content.top();
    QFont titleFont = font(ppp * 1.7, true);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    const QRectF titleRect = rect(left, y, width, m_titleHeight);
    painter.drawText(titleRect, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                     QFontMetricsF(titleFont, painter.device())
                         .elidedText(expand(m_template.headerTitle, page), Qt::ElideRight, titleRect.width()));
    y += m_titleHeight;
    const QFont body = font(ppp);
    painter.setFont(body);
    const QFontMetricsF fm(body, painter.device());
    const QString right = expand(m_template.headerRight, page);
    // The right header text takes its natural width plus kPad, capped at half the content; the
    // left text gets the rest and is elided to it.
    const double rightWidth = std::min(fm.horizontalAdvance(right) / ppp + kPad, width / 2);
    painter.drawText(rect(left, y, width - rightWidth, m_lineHeight), int(Qt::AlignLeft | Qt::AlignVCenter),
                     fm.elidedText(expand(m_template.headerLeft, page), Qt::ElideRight, (width - rightWidth - kPad) * ppp));
    painter.drawText(rect(left + width - rightWidth, y, rightWidth, m_lineHeight), int(Qt::AlignRight | Qt::AlignVCenter),
                     fm.elidedText(right, Qt::ElideRight, rightWidth * ppp));
    y += m_lineHeight + kGap / 2;
    painter.setPen(rule);
    painter.drawLine(QPointF(left * ppp, y * ppp), QPointF((left + width) * ppp, y * ppp));
    y += kGap / 2;

    // Column titles on a shaded band, repeated on every page.
    const double titleRow = m_rowHeight * 1.2;
    painter.fillRect(rect(left, y, width, titleRow), QColor(kTitleBand));
    painter.setPen(Qt::black);
    painter.setFont(font(ppp, true));
    QStringList titles;
    for (const PrintColumn &c : m_columns)
        titles << c.title;
    paintCells(painter, y, titleRow, titles, ppp);
    // Jumps to m_bodyTop rather than the running y, so rows start where computeLayout's row count
    // assumed.
    y = m_bodyTop;

    // Rows of this page only.
    painter.setFont(body);
    const int first = firstRowOfPage(page);
    const int count = rowCountOfPage(page);
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        const int row = first + i;
        // Shading follows the absolute row index, so the pattern carries on across pages.
        if (m_template.zebra && row % 2 == 1)
            painter.fillRect(rect(left, y, width, m_rowHeight), QColor(kZebra));
        texts.clear();
        for (const PrintColumn &c : m_columns)
            texts << (c.dataColumn >= 0 ? m_data.text(row, c.dataColumn) : QString());
        paintCells(painter, y, m_rowHeight, texts, ppp);
        y += m_rowHeight;
    }
    painter.setPen(rule);
    // Closing rule under the last row of the page.
    painter.drawLine(QPointF(left * ppp, y * ppp), QPointF((left + width) * ppp, y * ppp));

    // Totals after the last row.
    if (totalsOnPage(page)) {
        painter.setPen(Qt::black);
        painter.setFont(font(ppp, true));
        const QFontMetricsF bold(painter.font(), painter.device());
        // Two-row band: the label on its own row, then the aggregates one row lower; otherwise
        // both share a row with the label left of the first aggregated column.
        if (m_labelOwnLine) {
            painter.drawText(rect(left + kPad, y, width - 2 * kPad, m_rowHeight), int(Qt::AlignLeft | Qt::AlignVCenter),
                             bold.elidedText(totalsLabel(), Qt::ElideRight, (width - 2 * kPad) * ppp));
            y += m_rowHeight;
        } else {
            // The same span computeLayout used to decide the label fits.
            const double span = [this] {
                for (const PrintColumn &c : m_columns)
                    if (c.total != ReportTemplate::Total::None)
                        return c.x;
                return m_content.width();
            }();
            painter.drawText(rect(left + kPad, y, span - kPad, m_rowHeight), int(Qt::AlignLeft | Qt::AlignVCenter),
                             totalsLabel());
        }
        // totals() sums all rows on its first call and reuses the cache after.
        paintCells(painter, y, m_rowHeight, totals(), ppp);
    }

    // Footer: rule, then left, centre and right texts.
    const double fy = m_content.bottom() - m_lineHeight;
    painter.setPen(rule);
    painter.drawLine(QPointF(left * ppp, (fy - kGap / 2) * ppp), QPointF((left + width) * ppp, (fy - kGap / 2) * ppp));
    painter.setPen(Qt::black);
    painter.setFont(body);
    // Three equal thirds, each text elided to its own third.
    const double third = width / 3;
    painter.drawText(rect(left, fy, third, m_lineHeight), int(Qt::AlignLeft | Qt::AlignVCenter),
                     fm.elidedText(expand(m_template.footerLeft, page), Qt::ElideRight, third * ppp));
    painter.drawText(rect(left + third, fy, third, m_lineHeight), int(Qt::AlignHCenter | Qt::AlignVCenter),
                     fm.elidedText(expand(m_template.footerCenter, page), Qt::ElideRight, third * ppp));
    painter.drawText(rect(left + 2 * third, fy, third, m_lineHeight), int(Qt::AlignRight | Qt::AlignVCenter),
                     fm.elidedText(expand(m_template.footerRight, page), Qt::ElideRight, third * ppp));
    painter.restore();
}

QImage ReportDocument::renderPage(int page, double ppp) const
{
    // The whole page at ppp pixels per point on white; e.g. a 210 x 297 mm page at ppp 2 is 1191 x
    // 1684 pixels.
    const QSize size(std::max(1, qRound(m_pageSize.width() * ppp)), std::max(1, qRound(m_pageSize.height() * ppp)));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, ppp);
    return image;
}

void ReportDocument::writePdf(const QString &file) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves any existing file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Cannot write the PDF file \"%1\": %2").arg(file, out.errorString()).toStdString());
    {
        QPdfWriter writer(&out);
        writer.setCreator(QStringLiteral("Palvorin"));
        writer.setTitle(expand(m_template.headerTitle, 1));
        // At 300 dpi ppp is 300/72, about 4.17 pixels per point; the page layout has no margins
        // because m_content already holds the template's.
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(m_template.pageSize), m_template.orientation, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error(QStringLiteral("Cannot write the PDF file \"%1\".").arg(file).toStdString());
        const double ppp = writer.resolution() / 72.0;
        const int pages = pageCount();
        // Every page but the first starts with newPage, so the PDF has exactly pageCount pages.
        for (int p = 1; p <= pages; ++p) {
            if (p > 1)
                writer.newPage();
            paintPage(painter, p, ppp);
        }
        painter.end();
    }
    // Failures surface as std::runtime_error naming the file, which the caller must catch.
    if (!out.commit())
        throw std::runtime_error(QStringLiteral("Cannot write the PDF file \"%1\": %2").arg(file, out.errorString()).toStdString());
}
