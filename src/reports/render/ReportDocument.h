#pragma once

#include "ReportData.h"
#include "ReportHeader.h"
#include "ReportTemplate.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QPainter;

// A report laid out on pages: template + data + header. Rows have one height (long texts
// are cut with an ellipsis), so page breaks are arithmetic: nothing is laid out in advance
// and a page is drawn only when it is asked for. Layout units are points (1/72 inch) and
// do not depend on the device, so screen, printer and PDF break pages alike.
class ReportDocument
{
public:
    ReportDocument(ReportTemplate layout, const ReportData &data, ReportHeader header);

    const ReportTemplate &layoutTemplate() const { return m_template; }
    void setLayoutTemplate(ReportTemplate layout);   // the designer's changes
    const ReportHeader &header() const { return m_header; }

    // Visible columns as printed: the template's columns bound to data columns (by field
    // name, else title; "A|B" tries A then B); when none of them binds, every data column.
    struct PrintColumn
    {
        int dataColumn{-1};         // -1: bound to nothing, prints empty cells
        QString title;
        double x{0}, width{0};      // points, from the left margin
        ReportTemplate::Align align{ReportTemplate::Align::Left};
        ReportTemplate::Format format{ReportTemplate::Format::Text};
        ReportTemplate::Total total{ReportTemplate::Total::None};
    };
    const std::vector<PrintColumn> &columns() const { return m_columns; }

    QSizeF pageSizePt() const { return m_pageSize; }
    int rowsPerPage() const { return m_rowsPerPage; }
    int pageCount() const;
    int firstRowOfPage(int page) const;      // pages count from 1
    int rowCountOfPage(int page) const;
    bool totalsOnPage(int page) const;

    // A header or footer text with its fields filled for a page.
    QString expand(const QString &pattern, int page) const;
    // Totals, one per printed column (empty where the column has none), and the band's label.
    QStringList totals() const;
    QString totalsLabel() const;
    QString label(const QString &key) const;  // printed labels in the report's language

    // Draws page (from 1) with the painter's origin at the paper's top-left corner and
    // pixelsPerPoint device pixels to a point.
    void paintPage(QPainter &painter, int page, double pixelsPerPoint) const;
    QImage renderPage(int page, double pixelsPerPoint) const;
    void writePdf(const QString &file) const;

    static QString durationText(qint64 seconds);
    static std::optional<qint64> parseDuration(const QString &text);

private:
    void computeLayout();
    void computeTotals() const;
    QFont font(double scale, bool bold = false) const;
    void paintCells(QPainter &painter, double y, double height, const QStringList &texts, double ppp) const;

    ReportTemplate m_template;
    const ReportData &m_data;
    ReportHeader m_header;
    int m_language{1};
    QStringList m_labels;                    // indexed by the label keys in the .cpp

    std::vector<PrintColumn> m_columns;
    QSizeF m_pageSize;
    QRectF m_content;                        // inside the margins
    double m_rowHeight{0}, m_titleHeight{0}, m_lineHeight{0};
    double m_bodyTop{0}, m_bodyBottom{0};
    int m_rowsPerPage{1};
    int m_totalsLines{0};
    bool m_labelOwnLine{false};

    mutable bool m_totalsReady{false};
    mutable QStringList m_totals;
};
