/*
 * Writes the grid as CSV: a header line of column titles, then one line per shown row of the texts
 * cellText gives, each line ending in CR LF.
 */
#include "ReportCsv.h"

#include "ReportModel.h"

#include <QSaveFile>

#include <stdexcept>

QString ReportCsv::field(const QString &text)
{
    // Only a comma, a quote, LF or CR force quoting; inner quotes are doubled, so a"b becomes
    // "a""b".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void ReportCsv::write(const ReportModel &model, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a throw leaves any
    // existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
    const int columns = model.columnCount();
    QString line;
    const auto flush = [&] {
        line += QStringLiteral("\r\n");
        file.write(line.toUtf8());
        line.clear();
    };
    for (int c = 0; c < columns; ++c)
        line += (c ? QStringLiteral(",") : QString()) + field(model.columns().at(c).title);
    flush();
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < columns; ++c)
            line += (c ? QStringLiteral(",") : QString()) + field(model.cellText(r, c));
        flush();
    }
    if (!file.commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
}
