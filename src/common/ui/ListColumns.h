#pragma once

#include <QList>
#include <QString>

class IniFile;
class QHeaderView;
class QTreeView;

// Column widths and sort mark of a list or header control, kept in config.ini in the
// section <component name> + "0": "Width<i>" per column (read default 50), "ColumnSort"
// (the column carrying a sort mark) and "Sort" (that mark). A sort mark is a picture number
// whose meaning is the list's own (ascending/descending arrows); -1 means none. The marks
// are kept on the header view, so every list stores them the same way.
class ListColumns
{
public:
    static constexpr int DefaultWidth{50};
    static constexpr int NoMark{-1};
    // Bound against a hostile config.ini: widths are clamped into this range.
    static constexpr int MaxWidth{10000};

    struct Layout
    {
        QList<int> widths;
        int columnSort{0};
        int sort{NoMark};
    };

    static QString sectionName(const QString &componentName) { return componentName + QStringLiteral("0"); }

    // The stored layout of columnCount columns.
    static Layout read(const IniFile &ini, const QString &componentName, int columnCount);
    // Widths always; "ColumnSort"/"Sort" only when markedColumn >= 0, else the stored ones stay.
    static void write(IniFile &ini, const QString &componentName, const QList<int> &widths, int markedColumn,
                      int mark);

    // The list's header (section = the list's objectName + "0").
    static void LeerColumnas(const IniFile &ini, QTreeView *list);
    static void GuardarColumnas(IniFile &ini, const QTreeView *list);
    // A header control of its own (section = the header's objectName + "0").
    static void LeerColumnas(const IniFile &ini, QHeaderView *header);
    static void GuardarColumnas(IniFile &ini, const QHeaderView *header);

    static void LeerColumnas(const IniFile &ini, QHeaderView *header, const QString &componentName);
    static void GuardarColumnas(IniFile &ini, const QHeaderView *header, const QString &componentName);

    // Sort marks of a header's columns; columns without one have NoMark.
    static int sortMark(const QHeaderView *header, int column);
    // Gives column the mark and every other column none.
    static void setSortMark(QHeaderView *header, int column, int mark);
    static void clearSortMarks(QHeaderView *header);
};
