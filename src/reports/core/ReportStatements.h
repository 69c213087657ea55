#pragma once

#include "FilterStore.h"

#include <QString>
#include <QStringList>

class SqlDialect;

// The statement of each report, with the backend's pieces (seconds between timestamps, the
// period as a half-open range on the date column, "ends with") and the exclusion clauses.
// The period is bound as :p1 = periodStart(first day) and :p2 = periodEnd(last day).
// No widgets.
class ReportStatements
{
public:
    // order: S (a column of the report's rows, checked by isOrderColumn), direction D:
    // " ASC", " DESC" or empty. Rankings always order by their measure in D.
    static QString build(int report, const SqlDialect &dialect, const QString &order, const QString &direction,
                         const FilterClauses &clauses = {});
    // X of report 3: the URL ends with one of the download extensions.
    static QString downloadClause(const SqlDialect &dialect);
    // Column names the report's rows may be ordered by (statement columns, or the in-memory
    // columns of a ranking), case ignored.
    static bool isOrderColumn(int report, const QString &column);
    static QStringList orderColumns(int report);
};
