#pragma once

#include "ReportData.h"
#include "ReportHeader.h"

#include <QString>

class QWidget;

// The report engine's entry points. templateName is a catalogue name ("url_00.rtm", the
// ".rtm" may be left out), looked up in <program folder>/reports/templates/, or a path
// (absolute or containing '/'). Failures (unreadable or bad template, PDF not writable)
// throw std::runtime_error with a message fit to show the user.

// Opens the modal preview window (TFrmPreview) over data and returns when it closes. The
// window offers zoom, page navigation, printing, PDF and the layout designer (BtnDesign),
// which saves the template. For a preview embedded in a window use ReportPreviewWidget.
void previewReport(QWidget *parent, const QString &templateName, const ReportData &data,
                   const ReportHeader &header);

// Renders every page of the report into a PDF file (replaced when it exists).
void exportPdf(const QString &file, const QString &templateName, const ReportData &data,
               const ReportHeader &header);

// The file a template name refers to.
QString reportTemplatePath(const QString &templateName);
