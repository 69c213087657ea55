/*
 * Entry points for showing and printing a rendered report. previewReport runs the modal preview
 * over data the caller owns, and printReport paints a page range of a document onto a printer.
 */
#include "ReportPreview.h"

#include "ReportDocument.h"
#include "ReportPreviewWidget.h"
#include "TFrmPreview.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <stdexcept>

void previewReport(QWidget *parent, const QString &templateName, const ReportData &data, const ReportHeader &header)
{
    TFrmPreview window(parent);
    // The window lives only while this call runs, so borrowing the caller's data is safe.
    window.preview()->setReport(templateName, std::shared_ptr<const ReportData>(&data, [](const ReportData *) {}), header);
    window.exec();
}

void printReport(const ReportDocument &document, QPrinter &printer, int fromPage, int toPage)
{
    const ReportTemplate &layout = document.layoutTemplate();
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(layout.pageSize), layout.orientation, QMarginsF()));
    const int pages = document.pageCount();
    // A page number of 0 means the whole range. Other values are clamped, and to is never below
    // from: 3..99 on a 10-page document prints 3..10.
    const int from = fromPage > 0 ? std::clamp(fromPage, 1, pages) : 1;
    const int to = toPage > 0 ? std::clamp(toPage, from, pages) : pages;
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error(QStringLiteral("Cannot start printing on \"%1\".").arg(printer.printerName()).toStdString());
    // Device pixels per point at the printer's resolution, the same scale the screen viewer paints
    // with.
    const double ppp = printer.resolution() / 72.0;
    for (int p = from; p <= to; ++p) {
        // The first page is already open once painting begins; each later page needs newPage.
        if (p > from && !printer.newPage())
            throw std::runtime_error("The printer refused a new page.");
        document.paintPage(painter, p, ppp);
    }
    if (!painter.end())
        throw std::runtime_error("Printing failed.");
}
