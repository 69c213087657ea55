/*
 * Saves and restores the column widths and one sort mark of header views in an ini section named
 * after the component plus "0". read and write deal only with the ini keys. The LeerColumnas and
 * GuardarColumnas overloads take the component name from a tree view or a header and pass it to
 * the three-argument forms, which apply or collect a Layout. The sort mark is kept as two dynamic
 * properties on the header, so at most one column has it; setSortMark and clearSortMarks change
 * both together and repaint.
 */
#include "ListColumns.h"

#include "config/IniDocument.h"
#include "config/IniFile.h"

#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace {

// One marked column per header, kept on the header itself.
constexpr const char *MarkedColumnProperty{"palvorin_sortColumn"};
// The picture number is kept apart from the column it belongs to; sortMark reads it only when the
// other property names the asked column.
constexpr const char *MarkProperty{"palvorin_sortMark"};

// Column 3 gives the key "Width3".
QString widthKey(int column)
{
    return QStringLiteral("Width") + QString::number(column);
}

} // namespace

ListColumns::Layout ListColumns::read(const IniFile &ini, const QString &componentName, int columnCount)
{
    const IniDocument doc = ini.read();
    const QString section = sectionName(componentName);
    Layout layout;
    // Only columnCount keys are read, so stored widths for extra columns are ignored; each width
    // defaults to 50 and is clamped, so -20 becomes 0 and 25000 becomes 10000.
    for (int column = 0; column < columnCount; ++column)
        layout.widths << std::clamp(doc.intValue(section, widthKey(column), DefaultWidth), 0, MaxWidth);
    // A missing "ColumnSort" gives column 0, but "Sort" then defaults to NoMark, so applying the
    // layout marks nothing.
    layout.columnSort = doc.intValue(section, QStringLiteral("ColumnSort"), 0);
    layout.sort = doc.intValue(section, QStringLiteral("Sort"), NoMark);
    return layout;
}

void ListColumns::write(IniFile &ini, const QString &componentName, const QList<int> &widths, int markedColumn,
                        int mark)
{
    const QString section = sectionName(componentName);
    ini.update([&](IniDocument &doc) {
        for (int column = 0; column < widths.size(); ++column)
            doc.setValue(section, widthKey(column), QString::number(widths.at(column)));
        // With no marked column the stored sort keys are left alone, so saving an unmarked header
        // keeps the previous mark in the file.
        if (markedColumn >= 0) {
            doc.setValue(section, QStringLiteral("ColumnSort"), QString::number(markedColumn));
            doc.setValue(section, QStringLiteral("Sort"), QString::number(mark));
        }
    });
}

void ListColumns::LeerColumnas(const IniFile &ini, QTreeView *list)
{
    LeerColumnas(ini, list->header(), list->objectName());
}

void ListColumns::GuardarColumnas(IniFile &ini, const QTreeView *list)
{
    GuardarColumnas(ini, list->header(), list->objectName());
}

void ListColumns::LeerColumnas(const IniFile &ini, QHeaderView *header)
{
    LeerColumnas(ini, header, header->objectName());
}

void ListColumns::GuardarColumnas(IniFile &ini, const QHeaderView *header)
{
    GuardarColumnas(ini, header, header->objectName());
}

void ListColumns::LeerColumnas(const IniFile &ini, QHeaderView *header, const QString &componentName)
{
    // The layout is read for the header's current column count, so it holds exactly one width per
    // section.
    const Layout layout = read(ini, componentName, header->count());
    for (int column = 0; column < layout.widths.size(); ++column)
        header->resizeSection(column, layout.widths.at(column));
    // The stored column gets the stored mark, every other column none; a column index past
    // the header's columns marks nothing.
    if (layout.columnSort >= 0 && layout.columnSort < header->count())
        setSortMark(header, layout.columnSort, layout.sort);
    else
        clearSortMarks(header);
}

void ListColumns::GuardarColumnas(IniFile &ini, const QHeaderView *header, const QString &componentName)
{
    QList<int> widths;
    for (int column = 0; column < header->count(); ++column)
        widths << header->sectionSize(column);
    int marked = -1;
    // The loop stops at the first marked column; because the mark is a single pair of properties,
    // no later column could match anyway.
    for (int column = 0; column < header->count() && marked < 0; ++column)
        if (sortMark(header, column) != NoMark)
            marked = column;
    write(ini, componentName, widths, marked, marked >= 0 ? sortMark(header, marked) : NoMark);
}

int ListColumns::sortMark(const QHeaderView *header, int column)
{
    // With the marked-column property set to 2, column 2 returns the stored picture number and
    // column 1 returns NoMark.
    const QVariant marked = header->property(MarkedColumnProperty);
    if (!marked.isValid() || marked.toInt() != column)
        return NoMark;
    return header->property(MarkProperty).toInt();
}

void ListColumns::setSortMark(QHeaderView *header, int column, int mark)
{
    // NoMark is never stored as a mark; it removes both properties instead.
    if (mark == NoMark) {
        clearSortMarks(header);
        return;
    }
    header->setProperty(MarkedColumnProperty, column);
    header->setProperty(MarkProperty, mark);
    // The viewport is repainted so the header is drawn with the new mark.
    header->viewport()->update();
}

void ListColumns::clearSortMarks(QHeaderView *header)
{
    // Setting an invalid QVariant removes a dynamic property, so the isValid check in sortMark
    // fails afterwards.
    header->setProperty(MarkedColumnProperty, QVariant());
    header->setProperty(MarkProperty, QVariant());
    header->viewport()->update();
}
