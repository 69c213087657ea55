#pragma once

#include "ReportCatalog.h"
#include "ReportResult.h"
#include "ReportTexts.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <array>
#include <memory>

// The report grid's rows: one column set over the rows of a run, with the texts the grid
// shows (dates dd/mm/yyyy, times hh:nn:ss, and the report's cell rule: durations, visit
// states, service events). Also the source of the CSV export and the print preview.
// No widgets.
class ReportModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString title;
        int width{75};
        QString field;
    };
    // The kept texts of the rules: "permitida", "bloqueada", "str_6".."str_9".
    struct RuleTexts
    {
        QString allowed;
        QString blocked;
        std::array<QString, 4> events;
    };

    explicit ReportModel(QObject *parent = nullptr);

    // The grid columns of a report (titles in the active language) and the kept rule texts.
    static QList<Column> columnSet(int report, const ReportTexts &texts);
    static RuleTexts ruleTextsOf(const ReportTexts &texts);
    // Columns, rows and rule of a finished or running run, as the grid shows them: the
    // report's rule only when the run has rows.
    void present(int report, std::shared_ptr<const ReportResult> rows, const ReportTexts &texts);

    void setRuleTexts(const RuleTexts &texts) { m_ruleTexts = texts; }
    // Replaces the column set (the view's column widths start again).
    void setColumns(const QList<Column> &columns);
    const QList<Column> &columns() const { return m_columns; }
    // Replaces one column's title and field, keeping the set (reports 13 and 14).
    void replaceColumn(int position, const Column &column);
    // Shows other rows under the same columns (widths kept); null shows none.
    void setRows(std::shared_ptr<const ReportResult> rows);
    const std::shared_ptr<const ReportResult> &rows() const { return m_rows; }
    const RuleTexts &ruleTexts() const { return m_ruleTexts; }
    // The rows object grew: announce the new rows.
    void rowsGrew();
    void setRule(ReportCatalog::CellRule rule, int column);
    ReportCatalog::CellRule rule() const { return m_rule; }
    int ruleColumn() const { return m_ruleColumn; }

    QString cellText(int row, int column) const;
    QString fieldOf(int column) const { return m_columns.value(column).field; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;

private:
    void bindFields();

    QList<Column> m_columns;
    std::vector<int> m_fieldIndex;
    std::shared_ptr<const ReportResult> m_rows;
    int m_shownRows{0};
    ReportCatalog::CellRule m_rule{ReportCatalog::CellRule::None};
    int m_ruleColumn{-1};
    RuleTexts m_ruleTexts;
};
