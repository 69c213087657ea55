#pragma once

#include "ReportRender.h"

class QPrinter;
class QWidget;
class ReportDocument;

// The preview's entry points, on the headless renderer (ReportRender.h: exportPdf and the
// template names). Failures throw std::runtime_error with a message fit to show the user.

// Opens the modal preview window (TFrmPreview) over data and returns when it closes. The
// window offers zoom, page navigation, printing, PDF and the layout designer (BtnDesign),
// which saves the template. For a preview embedded in a window use ReportPreviewWidget.
void previewReport(QWidget *parent, const QString &templateName, const ReportData &data,
                   const ReportHeader &header);

// Prints pages from..to (0: all) of document on a printer set up by the caller (page size
// and orientation are set from the template).
void printReport(const ReportDocument &document, QPrinter &printer, int fromPage = 0, int toPage = 0);
