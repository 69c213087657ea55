#pragma once

#ifdef PALVORIN_HAVE_REPORT_PREVIEW

#include "ReportData.h"
#include "ReportModel.h"

#include <memory>

// The rows of a run as the report engine reads them: the grid's columns and texts, over
// rows it keeps alive for as long as the preview shows them.
class ReportGridData : public ReportData
{
public:
    ReportGridData(int report, std::shared_ptr<const ReportResult> rows, const ReportTexts &texts);

    int rowCount() const override { return m_model.rowCount(); }
    int columnCount() const override { return m_model.columnCount(); }
    QString columnTitle(int column) const override { return m_model.columns().value(column).title; }
    QString text(int row, int column) const override { return m_model.cellText(row, column); }
    QString columnName(int column) const override { return m_model.fieldOf(column); }

private:
    ReportModel m_model;
};

#endif
