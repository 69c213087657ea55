#pragma once

#include "ReportData.h"
#include "ReportHeader.h"

#include <QString>

// The headless renderer's entry points: no window, no printer, Qt Gui only, so that the
// command-line export writes a PDF without linking the preview. templateName is a catalogue
// name ("url_00.rtm", the ".rtm" may be left out), looked up in
// <program folder>/reports/templates/, or a path (absolute or containing '/'). Failures
// (unreadable or bad template, PDF not writable) throw std::runtime_error with a message fit
// to show the user.

// Renders every page of the report into a PDF file (replaced when it exists).
void exportPdf(const QString &file, const QString &templateName, const ReportData &data,
               const ReportHeader &header);

// The file a template name refers to.
QString reportTemplatePath(const QString &templateName);
