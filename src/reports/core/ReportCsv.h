#pragma once

#include <QString>

class ReportModel;

// The grid's rows as CSV: UTF-8, a header row of the column titles, the texts the grid
// shows, fields quoted when they hold a separator, a quote or a line break.
namespace ReportCsv {
QString field(const QString &text);
// Throws std::runtime_error when the file cannot be written.
void write(const ReportModel &model, const QString &path);
}
