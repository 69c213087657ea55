#pragma once

#include "RowCursor.h"

#include <QSqlQuery>

// A report statement read through the Qt driver (SQL Server, or a connection whose driver
// gives no native handle): one QVariant per cell.
class QueryCursor final : public RowCursor
{
public:
    explicit QueryCursor(QSqlQuery query);

    QStringList columnNames() const override { return m_names; }
    int fetch(ReportResult &rows, int maxRows) override;
    bool atEnd() const override { return m_done; }

private:
    QSqlQuery m_query;
    QStringList m_names;
    bool m_done{false};
};
