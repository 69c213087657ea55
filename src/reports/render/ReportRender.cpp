/*
 * Resolves a template name to its file and renders one report from it into a PDF; the template is
 * loaded against the data, so a column naming no data column throws before any page is drawn.
 */
#include "ReportRender.h"

#include "ReportDocument.h"
#include "ReportTemplate.h"

#include "config/ProgramFolder.h"

#include <QDir>

QString reportTemplatePath(const QString &templateName)
{
    const QString name = templateName.trimmed();
    if (name.isEmpty())
        throw TemplateError(QStringLiteral("No report template was named."));
    // A name holding '/' is used exactly as given, and no ".rtm" is added to it.
    if (QDir::isAbsolutePath(name) || name.contains(QLatin1Char('/')))
        return name;
    const QString file = name.endsWith(QLatin1String(".rtm"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".rtm");
    return ProgramFolder::file(QStringLiteral("reports/templates/") + file);
}

void exportPdf(const QString &file, const QString &templateName, const ReportData &data, const ReportHeader &header)
{
    const ReportDocument document(ReportTemplate::load(reportTemplatePath(templateName), &data), data, header);
    document.writePdf(file);
}
