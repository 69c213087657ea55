#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The sixteen reports: what each reads, how its rows are shown and ordered. No widgets.
namespace ReportCatalog {

static constexpr int ReportCount = 16;
static constexpr int NoFilterKind = -1;

enum class Rows { Ranking, Log, LogCopiedForPrint };
// The cell rule that turns a raw value into its text (attached when a run has rows).
enum class CellRule { None, Duration, State, Event };
// What a ranking counts per row, and so the table it builds from the log.
enum class Ranking { None, Visits, Time, Sheets };

struct GridColumn
{
    QString titleKey;   // language string of the title
    int width{75};
    QString field;      // column of the result rows
};

struct OrderItem
{
    QString key;        // language string of the item
    QString column;     // the S it gives
};

struct Report
{
    int number{0};
    QString key;            // tree node text key
    int parent{-1};         // parent report number, -1 top level
    QString logTable;
    int filterKind{NoFilterKind};
    Rows rows{Rows::Log};
    QString templateFile;
    int columnSet{0};       // reports sharing a set keep the user's column widths
    std::vector<GridColumn> columns;
    std::vector<OrderItem> orderItems;
    int defaultItem{0};
    QString defaultDirection;   // " ASC" / " DESC"
    QString defaultOrder;       // default S
    QString titleKey;           // title line key (empty: the tree node text)
    CellRule rule{CellRule::None};
    int ruleColumn{-1};         // grid position of the rule's column
    int familyTop{0};           // the top report of its family (the filter dialog's tree root)
    Ranking ranking{Ranking::None};
    QString rankingMeasure;     // the measure a ranking orders by (VISITAS, SEGUNDOS, HOJAS)
    QString measureShownAs;     // grid column that shows the measure when it is not itself a column
    bool lastColumnVaries{false}; // the set's reports share widths but differ in the last column

    bool hasExclusionLists() const { return filterKind != NoFilterKind; }
};

const Report &report(int number);   // number must be 0..15
bool isRanking(int number);
// The measure a ranking orders its statement by (VISITAS, SEGUNDOS, HOJAS).
QString rankingMeasure(int number);

// Duration text: hours (at least two digits), minutes, seconds: 3725 -> "01:02:05".
QString durationText(qint64 seconds);

} // namespace ReportCatalog
