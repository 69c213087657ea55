/*
 * Base defaults: a column has no field name unless a subclass overrides it.
 */
#include "ReportData.h"

ReportData::~ReportData() = default;

QString ReportData::columnName(int) const
{
    return {};
}
