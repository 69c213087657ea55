/*
 * Builds the grid model over the run's rows and texts, so the report engine reads them as the grid
 * shows them.
 */
#include "ReportGridData.h"

#ifdef PALVORIN_HAVE_REPORT_PREVIEW

ReportGridData::ReportGridData(int report, std::shared_ptr<const ReportResult> rows, const ReportTexts &texts)
{
    m_model.present(report, std::move(rows), texts);
}

#endif
