/*
 * Presents a ReportResult as a table model under a column set. bindFields maps each grid column to
 * a result column by field, and cellText turns a cell into its text: the cell rule for the rule
 * column, a date or time for timestamps, else the stored text. Rows are announced by insert and
 * remove signals rather than resets, so view widths survive. present sets rule texts, columns,
 * rows and rule in that order.
 */
#include "ReportModel.h"

ReportModel::ReportModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ReportModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    bindFields();
    endResetModel();
}

void ReportModel::replaceColumn(int position, const Column &column)
{
    // Out-of-range positions are ignored; the width stays, so only title and field change.
    if (position < 0 || position >= m_columns.size())
        return;
    m_columns[position].title = column.title;
    m_columns[position].field = column.field;
    bindFields();
    Q_EMIT headerDataChanged(Qt::Horizontal, position, position);
    if (m_shownRows > 0)
        Q_EMIT dataChanged(index(0, position), index(m_shownRows - 1, position));
}

void ReportModel::bindFields()
{
    // Every column starts unbound at -1 and stays so without rows or when columnIndex finds no
    // match; cellText shows unbound columns as empty.
    m_fieldIndex.assign(std::size_t(m_columns.size()), -1);
    if (!m_rows)
        return;
    for (int i = 0; i < m_columns.size(); ++i)
        m_fieldIndex[std::size_t(i)] = m_rows->columnIndex(m_columns[i].field);
}

void ReportModel::setRows(std::shared_ptr<const ReportResult> rows)
{
    // Rows go and come without a reset, so the view keeps the widths of the columns.
    if (m_shownRows > 0) {
        beginRemoveRows({}, 0, m_shownRows - 1);
        m_shownRows = 0;
        // The old rows are dropped inside the remove bracket, so the view never reads cells that
        // no longer exist.
        m_rows.reset();
        endRemoveRows();
    }
    m_rows = std::move(rows);
    bindFields();
    rowsGrew();
}

void ReportModel::rowsGrew()
{
    const int total = m_rows ? m_rows->rowCount() : 0;
    // Only growth is announced: a result that shrank or stayed the same changes nothing.
    if (total <= m_shownRows)
        return;
    beginInsertRows({}, m_shownRows, total - 1);
    m_shownRows = total;
    endInsertRows();
}

void ReportModel::setRule(ReportCatalog::CellRule rule, int column)
{
    m_rule = rule;
    m_ruleColumn = column;
    if (m_shownRows > 0 && column >= 0 && column < m_columns.size())
        Q_EMIT dataChanged(index(0, column), index(m_shownRows - 1, column));
}

QString ReportModel::cellText(int row, int column) const
{
    using ReportCatalog::CellRule;
    if (!m_rows || row < 0 || row >= m_shownRows || column < 0 || column >= int(m_fieldIndex.size()))
        return {};
    const int field = m_fieldIndex[std::size_t(column)];
    if (field < 0)
        return {};
    // The rule replaces the column's text. Duration shows null as empty, State shows any nonzero
    // value as blocked, and Event maps 0..3 to the four event texts, others to empty.
    if (m_rule != CellRule::None && column == m_ruleColumn) {
        const qint64 value = m_rows->integer(row, field);
        switch (m_rule) {
        case CellRule::Duration:
            return m_rows->isNull(row, field) ? QString() : ReportCatalog::durationText(value);
        case CellRule::State:
            return value != 0 ? m_ruleTexts.blocked : m_ruleTexts.allowed;
        case CellRule::Event:
            return value >= 0 && value <= 3 ? m_ruleTexts.events[std::size_t(value)] : QString();
        case CellRule::None:
            break;
        }
    }
    // Timestamps are integer seconds: the column whose field is FECHA, in any case, shows the
    // date, every other the time of day.
    if (m_rows->columnKind(field) == ReportResult::Kind::Timestamp) {
        const qint64 seconds = m_rows->integer(row, field);
        if (m_columns[column].field.compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0)
            return ReportResult::dateText(seconds);
        return ReportResult::timeText(seconds);
    }
    return m_rows->text(row, field);
}

int ReportModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shownRows;
}

int ReportModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReportModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const int field = m_rows ? m_fieldIndex[std::size_t(index.column())] : -1;
        // Integer columns align right, except the rule column, whose value is shown as text.
        if (field >= 0 && m_rows->columnKind(field) == ReportResult::Kind::Integer
            && !(m_rule != ReportCatalog::CellRule::None && index.column() == m_ruleColumn))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ReportModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_columns[section].title = value.toString();
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

QList<ReportModel::Column> ReportModel::columnSet(int report, const ReportTexts &texts)
{
    QList<Column> columns;
    for (const ReportCatalog::GridColumn &c : ReportCatalog::report(report).columns)
        columns.append({texts.text(c.titleKey), c.width, c.field});
    return columns;
}

ReportModel::RuleTexts ReportModel::ruleTextsOf(const ReportTexts &texts)
{
    RuleTexts rule;
    rule.allowed = texts.text(QStringLiteral("permitida"));
    rule.blocked = texts.text(QStringLiteral("bloqueada"));
    for (int i = 0; i < 4; ++i)
        rule.events[std::size_t(i)] = texts.text(QStringLiteral("str_%1").arg(6 + i));
    return rule;
}

void ReportModel::present(int report, std::shared_ptr<const ReportResult> rows, const ReportTexts &texts)
{
    const ReportCatalog::Report &r = ReportCatalog::report(report);
    // The rule is cleared before the columns change so that its column index never applies to the
    // new set; it is set again only once rows exist.
    setRuleTexts(ruleTextsOf(texts));
    setRule(ReportCatalog::CellRule::None, -1);
    setColumns(columnSet(report, texts));
    // Read before the move empties rows.
    const bool hasRows = rows && rows->rowCount() > 0;
    setRows(std::move(rows));
    if (hasRows)
        setRule(r.rule, r.ruleColumn);
}
