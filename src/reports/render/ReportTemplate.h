#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

class ReportData;

// Raised for a template that cannot be read or is not a valid template.
class TemplateError : public std::runtime_error
{
public:
    explicit TemplateError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The page layout of one printed report, kept in a ".rtm" text file (INI: a [Report]
// section, [Header], [Footer], [Totals] and one [ColumnN] section per column, in order).
// Header and footer texts may hold fields: {title} {period} {from} {to} {page} {pages}
// {pageof} {printed} {printdate} {supervisor} {server} {database} {rows}.
class ReportTemplate
{
public:
    enum class Align { Left, Center, Right };
    // How a column's text reads for totals: Number sums integers, Duration sums hh:mm:ss.
    enum class Format { Text, Number, Duration, Date, Time };
    enum class Total { None, Count, Sum };

    struct Column
    {
        QString field;          // data column it shows (name, else title)
        QString title;          // printed title; empty: the data's column title
        double widthMm{30.0};
        Align align{Align::Left};
        Format format{Format::Text};
        Total total{Total::None};
        bool visible{true};

        bool operator==(const Column &other) const = default;
    };

    // Bounds that keep a hostile file from costing much and a layout printable.
    static constexpr qint64 MaxFileBytes{256 * 1024};
    static constexpr int MaxColumns{64};
    static constexpr double MinMarginMm{0.0};
    static constexpr double MaxMarginMm{100.0};
    static constexpr double MinWidthMm{1.0};
    static constexpr double MaxWidthMm{1000.0};
    static constexpr double MinFontPt{4.0};
    static constexpr double MaxFontPt{72.0};
    static constexpr double MinBodyMm{20.0};        // printable height left by the margins
    static constexpr int MaxTextLength{1000};

    QString title;                                  // empty: the title the program gives
    QPageSize::PageSizeId pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation{QPageLayout::Portrait};
    double marginLeftMm{15.0}, marginTopMm{12.0}, marginRightMm{15.0}, marginBottomMm{12.0};
    double fontSizePt{9.0};
    bool zebra{true};                               // shade every other row

    QString headerTitle{QStringLiteral("{title}")};
    QString headerLeft{QStringLiteral("{period}")};
    QString headerRight{QStringLiteral("{printed}")};
    QString footerLeft{QStringLiteral("{server} - {database}")};
    QString footerCenter;
    QString footerRight{QStringLiteral("{pageof}")};
    bool showTotals{true};

    std::vector<Column> columns;

    // Throw TemplateError naming the file (or "template" for bytes), the line where there is
    // one, and what is wrong: a bad value, a line that is no section, key or comment, an
    // unclosed or repeated section, a repeated key, no column at all (a file cut short), and,
    // given the report's data, a column whose Field names none of its columns.
    static ReportTemplate load(const QString &path, const ReportData *data = nullptr);
    static ReportTemplate parse(const QByteArray &bytes, const QString &sourceName = QStringLiteral("template"),
                                const ReportData *data = nullptr);
    QByteArray serialize() const;
    void save(const QString &path) const;     // atomic replace; TemplateError on failure

    // Checks the bounds above and that the margins leave room to print; throws TemplateError.
    void validate(const QString &sourceName = QStringLiteral("template")) const;

    QSizeF pageSizeMm() const;                // oriented
    bool operator==(const ReportTemplate &other) const = default;

    static QString pageSizeName(QPageSize::PageSizeId id);
    static QStringList pageSizeNames();
    static std::optional<QPageSize::PageSizeId> pageSizeFromName(const QString &name);
    static QString alignName(Align align);
    static QString formatName(Format format);
    static QString totalName(Total total);
};
