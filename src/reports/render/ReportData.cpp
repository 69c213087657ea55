/*
 * Gives ReportData its defaults: an empty column name, so binding falls through to titles, and
 * bind(), which tries a field's alternatives in order against every column's name and then every
 * column's title.
 */
#include "ReportData.h"

#include <QStringList>

ReportData::~ReportData() = default;

QString ReportData::columnName(int) const
{
    return {};
}

int ReportData::bind(const QString &field) const
{
    const int n = columnCount();
    // For "FECHA|Date", a column named FECHA wins over any column titled Date, and the first
    // alternative that matches anything decides.
    for (const QString &alt : field.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString name = alt.trimmed();
        for (int c = 0; c < n; ++c)
            if (columnName(c).compare(name, Qt::CaseInsensitive) == 0)
                return c;
        for (int c = 0; c < n; ++c)
            if (columnTitle(c).compare(name, Qt::CaseInsensitive) == 0)
                return c;
    }
    return -1;
}
