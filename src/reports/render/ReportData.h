#pragma once

#include <QString>

// The rows a printed report draws from: a read-only table of display texts. The preview
// reads it lazily (only the rows of the pages it draws, and all rows once for totals), so
// the object must outlive the preview that shows it.
class ReportData
{
public:
    virtual ~ReportData();

    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnTitle(int column) const = 0;
    // Display text as the grid shows it (dates dd/mm/yyyy, times hh:nn:ss, durations, states).
    virtual QString text(int row, int column) const = 0;

    // The field a template column binds to ("POS", "VISITAS", "FECHA", "TIME_START"...),
    // compared without regard to case. The default (empty) makes templates bind by title.
    virtual QString columnName(int column) const;

    // The column a template field binds to: each of its '|'-separated names, first by column
    // name, then by title; -1 when none matches.
    int bind(const QString &field) const;
};
