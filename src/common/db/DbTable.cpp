/*
 * Loads a whole table into memory, ordered by its key column, and lets callers move a cursor over
 * it, locate rows and change them through an edit buffer. edit() or insert() fills m_buffer and
 * m_changed, setValue() writes there, and post() sends only the changed columns as UPDATE or
 * INSERT, reads the row back by key and puts it into the cached rows; cancel() drops the buffer. A
 * table opened without a key column is read-only. value() reads the buffer while editing and the
 * cached row otherwise.
 */
#include "DbTable.h"

#include "DbConnection.h"
#include "DbError.h"
#include "DbQuery.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Bool counts as a number, so true matches 1 when rows are compared.
bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Null matches only null; two numbers compare as doubles, so 1 matches 1.0; a number and a
// parsable text compare numerically, so "7" matches 7; everything else compares as text, with case
// as the flag says.
bool sameValue(const QVariant &cell, const QVariant &value, bool caseInsensitive)
{
    if (cell.isNull() || value.isNull())
        return cell.isNull() && value.isNull();
    if (isNumber(cell) && isNumber(value))
        return cell.toDouble() == value.toDouble();
    if (isNumber(cell) || isNumber(value)) {
        bool ok1 = false;
        bool ok2 = false;
        const double a = cell.toDouble(&ok1);
        const double b = value.toDouble(&ok2);
        if (ok1 && ok2)
            return a == b;
    }
    return DbQuery::toText(cell).compare(DbQuery::toText(value),
                                         caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

} // namespace

DbTable::DbTable(DbConnection &connection, QString tableName, QString keyColumn)
    : m_connection{connection}, m_table{std::move(tableName)}, m_key{std::move(keyColumn)}
{
}

void DbTable::open()
{
    close();
    // Ordering by key lets post() put new rows at the first larger key and keep that order.
    QString sql = QStringLiteral("SELECT * FROM ") + m_table;
    if (!m_key.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + m_key;
    QSqlQuery query = m_connection.run(sql);
    // The record is taken before readAll() walks the query; its types let setValue() turn values
    // into booleans.
    const QSqlRecord record = query.record();
    DbQuery::readAll(query, m_columns, m_rows);
    m_types.clear();
    for (int i = 0; i < record.count(); ++i)
        m_types.push_back(record.field(i).metaType());
    m_keyIndex = m_key.isEmpty() ? -1 : columnIndex(m_key);
    // An unknown key column throws after the rows are loaded, with m_open still false, so the
    // table stays unusable.
    if (!m_key.isEmpty() && m_keyIndex < 0)
        throw DbError(QStringLiteral("Table '%1' has no key column '%2'").arg(m_table, m_key));
    m_pos = 0;
    m_open = true;
}

void DbTable::close()
{
    m_open = false;
    m_mode = Mode::Browse;
    m_columns.clear();
    m_types.clear();
    m_rows.clear();
    m_buffer.clear();
    m_changed.clear();
    m_pos = 0;
}

void DbTable::refresh()
{
    // The key of the current row is kept so refresh() can return to the same record after
    // reloading.
    const QVariant key = (m_open && m_keyIndex >= 0 && !eof()) ? m_rows[size_t(m_pos)][size_t(m_keyIndex)] : QVariant();
    const int oldPos = m_pos;
    open();
    const int found = key.isNull() ? -1 : findKey(key);
    // When the key is gone the old position is used, capped at rowCount(): position 5 in a
    // reloaded table of 3 rows becomes 3, which is eof().
    m_pos = found >= 0 ? found : std::min(oldPos, rowCount());
}

bool DbTable::hasColumn(const QString &column) const
{
    return columnIndex(column) >= 0;
}

int DbTable::columnIndex(const QString &column) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int DbTable::checkedIndex(const QString &column) const
{
    if (!m_open)
        throw DbError(QStringLiteral("Table '%1' is not open").arg(m_table));
    const int index = columnIndex(column);
    if (index < 0)
        throw DbError(QStringLiteral("Table '%1' has no column '%2'").arg(m_table, column));
    return index;
}

void DbTable::requireWritable(const char *operation) const
{
    if (!m_open)
        throw DbError(QStringLiteral("Table '%1' is not open").arg(m_table));
    // Without a key column no row can be addressed in UPDATE or DELETE.
    if (m_key.isEmpty())
        throw DbError(QStringLiteral("Table '%1' is read-only: cannot %2").arg(m_table, QLatin1String(operation)));
}

// The first matching row from the top becomes current; with no match the cursor stays where it
// was.
bool DbTable::locate(const QString &column, const QVariant &value, bool caseInsensitive)
{
    const int index = checkedIndex(column);
    for (int row = 0; row < rowCount(); ++row) {
        if (sameValue(m_rows[size_t(row)][size_t(index)], value, caseInsensitive)) {
            m_pos = row;
            return true;
        }
    }
    return false;
}

QVariant DbTable::value(const QString &column) const
{
    const int index = checkedIndex(column);
    // In edit or insert mode the buffer is read, so values set but not yet posted are visible.
    if (m_mode != Mode::Browse)
        return m_buffer[size_t(index)];
    if (eof())
        return {};
    return m_rows[size_t(m_pos)][size_t(index)];
}

void DbTable::edit()
{
    requireWritable("edit");
    // A second edit() keeps the buffer and its changes.
    if (m_mode != Mode::Browse)
        return;
    if (eof())
        throw DbError(QStringLiteral("Table '%1' has no current row to edit").arg(m_table));
    m_buffer = m_rows[size_t(m_pos)];
    m_changed.assign(m_buffer.size(), false);
    m_mode = Mode::Edit;
}

void DbTable::insert()
{
    requireWritable("insert");
    // The new row is all nulls with nothing marked changed, so post() sends only the columns set
    // and the database fills the rest; any edit in progress is discarded.
    m_buffer.assign(size_t(m_columns.size()), QVariant());
    m_changed.assign(m_buffer.size(), false);
    m_mode = Mode::Insert;
}

void DbTable::setValue(const QString &column, const QVariant &value)
{
    const int index = checkedIndex(column);
    if (m_mode == Mode::Browse)
        throw DbError(QStringLiteral("Table '%1' is not in edit or insert mode").arg(m_table));
    QVariant v = value;
    // Booleans go in as booleans whatever the caller passed (PostgreSQL takes no 0/1).
    if (!v.isNull() && m_types[size_t(index)].id() == QMetaType::Bool && v.metaType().id() != QMetaType::Bool)
        v = QVariant(DbQuery::toBoolean(v, column));
    m_buffer[size_t(index)] = v;
    m_changed[size_t(index)] = true;
}

QString DbTable::qualifiedColumn(int index) const
{
    // Column names go into SQL through the dialect's quoting.
    return m_connection.dialect().quoteIdentifier(m_columns.at(index));
}

std::vector<QVariant> DbTable::readRow(const QVariant &key)
{
    // Reading the row back picks up defaults and values the database computed.
    QSqlQuery query = m_connection.run(QStringLiteral("SELECT * FROM ") + m_table + QStringLiteral(" WHERE ")
                                           + qualifiedColumn(m_keyIndex) + QStringLiteral(" = :k"),
                                       {{QStringLiteral("k"), key}});
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;
    DbQuery::readAll(query, columns, rows);
    // An empty result means post() keeps its buffer as the row; it also happens when the columns
    // no longer match the cached ones.
    if (rows.empty() || columns != m_columns)
        return {};
    return rows.front();
}

int DbTable::findKey(const QVariant &key) const
{
    for (int row = 0; row < rowCount(); ++row) {
        // Keys compare with case, so "a" and "A" are different rows.
        if (sameValue(m_rows[size_t(row)][size_t(m_keyIndex)], key, false))
            return row;
    }
    return -1;
}

void DbTable::post()
{
    if (m_mode == Mode::Browse)
        return;
    QStringList columns;
    QStringList placeholders;
    QVariantMap params;
    for (int i = 0; i < m_columns.size(); ++i) {
        // Columns not set since edit() or insert() stay out of the statement.
        if (!m_changed[size_t(i)])
            continue;
        // Placeholders are named by column index ("v0", "v1", ...), so any column name works
        // whatever characters it holds.
        const QString name = QStringLiteral("v%1").arg(i);
        columns << qualifiedColumn(i);
        placeholders << QLatin1Char(':') + name;
        params.insert(name, m_buffer[size_t(i)]);
    }

    QVariant key;
    if (m_mode == Mode::Edit) {
        key = m_rows[size_t(m_pos)][size_t(m_keyIndex)];
        // When nothing changed no UPDATE is sent, but the row is still read back below.
        if (!columns.isEmpty()) {
            QStringList sets;
            for (int i = 0; i < columns.size(); ++i)
                sets << columns.at(i) + QStringLiteral(" = ") + placeholders.at(i);
            params.insert(QStringLiteral("k"), key);
            m_connection.execute(QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ")
                                     + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                                     + qualifiedColumn(m_keyIndex) + QStringLiteral(" = :k"),
                                 params);
            // The key itself may have been changed.
            if (m_changed[size_t(m_keyIndex)])
                key = m_buffer[size_t(m_keyIndex)];
        }
    } else {
        const SqlDialect &dialect = m_connection.dialect();
        const QString keyName = qualifiedColumn(m_keyIndex);
        // The new key comes from RETURNING when available, else from lastInsertId(), else from a
        // key the caller set.
        if (m_connection.supportsReturning()) {
            QSqlQuery query = m_connection.run(dialect.insertReturning(m_table, columns, placeholders, keyName), params);
            if (query.next())
                key = query.value(0);
        } else {
            QString sql = QStringLiteral("INSERT INTO ") + m_table;
            // With no column set, the row is inserted with only the database's defaults.
            sql += columns.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                                     : QStringLiteral(" (") + columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
                                           + placeholders.join(QLatin1Char(',')) + QLatin1Char(')');
            key = m_connection.run(sql, params).lastInsertId();
        }
        if (key.isNull() && m_changed[size_t(m_keyIndex)])
            key = m_buffer[size_t(m_keyIndex)];
    }

    // Without a key the row cannot be read back, so the buffer stands in for it.
    std::vector<QVariant> row = key.isNull() ? std::vector<QVariant>() : readRow(key);
    if (row.empty())
        row = m_buffer;
    if (m_mode == Mode::Edit) {
        m_rows[size_t(m_pos)] = std::move(row);
    } else {
        // Keep the key order of the table.
        int at = rowCount();
        // A numeric key is placed before the first row with a larger key: with keys 1, 4, 9 a new
        // key 5 goes to index 2; a non-numeric key is appended at the end.
        const QVariant newKey = row[size_t(m_keyIndex)];
        bool ok = false;
        const double k = newKey.toDouble(&ok);
        if (ok) {
            for (int r = 0; r < rowCount(); ++r) {
                // A key that does not read as a number compares as 0 here.
                if (m_rows[size_t(r)][size_t(m_keyIndex)].toDouble() > k) {
                    at = r;
                    break;
                }
            }
        }
        m_rows.insert(m_rows.begin() + at, std::move(row));
        m_pos = at;
    }
    // Back to browsing with the posted row as the current row.
    m_mode = Mode::Browse;
    m_buffer.clear();
    m_changed.clear();
}

void DbTable::cancel()
{
    m_mode = Mode::Browse;
    m_buffer.clear();
    m_changed.clear();
}

void DbTable::deleteRow()
{
    requireWritable("delete");
    // A pending edit or insert is discarded before the delete.
    cancel();
    if (eof())
        throw DbError(QStringLiteral("Table '%1' has no current row to delete").arg(m_table));
    const QVariant key = m_rows[size_t(m_pos)][size_t(m_keyIndex)];
    m_connection.execute(QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE ")
                             + qualifiedColumn(m_keyIndex) + QStringLiteral(" = :k"),
                         {{QStringLiteral("k"), key}});
    // The cursor keeps its index, which now points at the next row, or at eof() after the last
    // one.
    m_rows.erase(m_rows.begin() + m_pos);
    if (m_pos > rowCount())
        m_pos = rowCount();
}
