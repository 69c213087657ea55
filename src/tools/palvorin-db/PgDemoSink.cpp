/*
 * Loads rows into PostgreSQL by gathering each column's values as array-literal text and inserting
 * them with one INSERT ... SELECT * FROM unnest(...) per flush. startTable reads the column types
 * and drops the table's indexes that no constraint names. addRow appends elements and flushes at
 * 5000 rows or 4 MiB. endTable flushes and recreates the dropped indexes, and commit calls it
 * before committing, so the indexes return inside the transaction.
 */
#include "PgDemoSink.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbLog.h"

#include <QHash>

PgDemoSink::PgDemoSink(DbConnection &connection) : m_connection{connection}
{
}

PgDemoSink::~PgDemoSink()
{
    // m_inTransaction is cleared only after a commit succeeds, so a failed commit also leads to
    // this rollback.
    if (m_inTransaction) {
        try {
            m_connection.rollback();
        } catch (const DbError &error) {
            // The connection is gone; the server drops the transaction itself.
            qCInfo(lcDb).noquote() << "no rollback on a lost connection:" << error.message();
        }
    }
}

void PgDemoSink::begin()
{
    m_connection.beginTransaction();
    m_inTransaction = true;
}

void PgDemoSink::commit()
{
    endTable();
    m_connection.commit();
    m_inTransaction = false;
}

void PgDemoSink::appendLiteral(QByteArray &sql, const DemoValue &value)
{
    switch (value.kind) {
    case DemoValue::Kind::Null:
        sql += "NULL";
        return;
    case DemoValue::Kind::Integer:
        sql += QByteArray::number(value.number);
        return;
    case DemoValue::Kind::Boolean:
        // An untyped literal converts to boolean and to integer columns alike.
        sql += value.number ? "'1'" : "'0'";
        return;
    case DemoValue::Kind::Text:
        break;
    }
    const QByteArrayView text(value.text, value.size);
    // E'' reads backslashes the same whatever standard_conforming_strings says.
    const bool escaped = text.contains('\\');
    // Example: it's becomes 'it''s', and a\b becomes E'a\\b'; backslashes are doubled only in the
    // E'' form.
    sql += escaped ? "E'" : "'";
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'' || (escaped && c == '\\')) {
            sql.append(text.sliced(from, i - from));
            sql += c;
            sql += c;
            from = i + 1;
        }
    }
    sql.append(text.sliced(from));
    sql += '\'';
}

void PgDemoSink::appendElement(QByteArray &array, const DemoValue &value)
{
    switch (value.kind) {
    case DemoValue::Kind::Null:
        array += "NULL";
        return;
    case DemoValue::Kind::Integer:
        array += QByteArray::number(value.number);
        return;
    case DemoValue::Kind::Boolean:
        array += value.number ? '1' : '0';
        return;
    case DemoValue::Kind::Text:
        break;
    }
    // Inside an array literal: double-quoted, with '"' and '\' escaped by a backslash.
    const QByteArrayView text(value.text, value.size);
    // Text is always quoted, so a text value "NULL" stays text while the Null kind becomes a null
    // element; a"b becomes "a\"b".
    array += '"';
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\\') {
            array.append(text.sliced(from, i - from));
            array += '\\';
            array += c;
            from = i + 1;
        }
    }
    array.append(text.sliced(from));
    array += '"';
}

QSqlQuery PgDemoSink::exec(const QByteArray &sql)
{
    QSqlQuery query(m_connection.database());
    query.setForwardOnly(true);
    if (!query.exec(QString::fromUtf8(sql)))
        throw DbError(DbConnection::errorText(query.lastError()));
    return query;
}

qint64 PgDemoSink::insertReturningKey(const QByteArray &table, const QList<QByteArray> &columns,
                                      const DemoValue *values, const QByteArray &keyColumn)
{
    // One statement with literal values, for a row whose generated key the caller needs; values
    // must hold one entry per column.
    QByteArray sql = "INSERT INTO " + table + " (" + columns.join(", ") + ") VALUES (";
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i)
            sql += ", ";
        appendLiteral(sql, values[i]);
    }
    sql += ") RETURNING " + keyColumn;
    QSqlQuery query = exec(sql);
    if (!query.next())
        throw DbError(QStringLiteral("No key returned by ") + QString::fromUtf8(sql));
    return query.value(0).toLongLong();
}

qint64 PgDemoSink::count(const QByteArray &sql)
{
    QSqlQuery query = exec(sql);
    // The first column of the first row, or 0 when the query returns no row.
    return query.next() ? query.value(0).toLongLong() : 0;
}

void PgDemoSink::startTable(const QByteArray &table, const QList<QByteArray> &columns)
{
    // Flushes the previous table and restores its indexes first, which also leaves
    // m_droppedIndexes empty before it is filled again.
    endTable();
    QByteArray name;
    // The table name as a quoted literal for to_regclass; an unknown table yields no attributes,
    // so the first column then fails below.
    appendLiteral(name, DemoValue::utf8(table));

    // The array types come from the table itself, whatever the creation script chose.
    QHash<QByteArray, QByteArray> types;
    QSqlQuery query = exec("SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                           "WHERE a.attrelid = to_regclass(" + name + ") AND a.attnum > 0 AND NOT a.attisdropped");
    while (query.next())
        types.insert(query.value(0).toString().toLower().toUtf8(), query.value(1).toString().toUtf8());
    m_arrayTypes.clear();
    for (const QByteArray &column : columns) {
        // Column names match case-insensitively; an integer column, for example, gives
        // "::integer[]" for its array cast.
        const QByteArray type = types.value(column.toLower());
        if (type.isEmpty())
            throw DbError(QStringLiteral("The table %1 has no column %2")
                              .arg(QString::fromUtf8(table), QString::fromUtf8(column)));
        m_arrayTypes << "::" + type + "[]";
    }

    // Indexes named by any constraint's conindid are kept; the others are remembered by qualified
    // name together with their CREATE statement.
    query = exec("SELECT format('%I.%I', n.nspname, i.relname), pg_get_indexdef(i.oid) FROM pg_index x "
                 "JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_namespace n ON n.oid = i.relnamespace "
                 "WHERE x.indrelid = to_regclass(" + name + ") "
                 "AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = x.indexrelid)");
    while (query.next())
        m_droppedIndexes.emplace_back(query.value(0).toString().toUtf8(), query.value(1).toString().toUtf8());
    // Releases the catalog query's result before the DROP statements run.
    query = QSqlQuery();
    for (const auto &index : m_droppedIndexes)
        exec("DROP INDEX " + index.first);

    m_head = "INSERT INTO " + table + " (" + columns.join(", ") + ") SELECT * FROM unnest(";
    m_arrays.assign(std::size_t(columns.size()), QByteArray());
    m_pendingRows = 0;
    m_pendingBytes = 0;
}

void PgDemoSink::addRow(const DemoValue *values)
{
    for (std::size_t i = 0; i < m_arrays.size(); ++i) {
        QByteArray &array = m_arrays[i];
        const qsizetype before = array.size();
        // Each column array opens with '{' on the first pending row and takes ',' before later
        // elements; m_pendingBytes counts what every row adds.
        array += m_pendingRows == 0 ? '{' : ',';
        appendElement(array, values[i]);
        m_pendingBytes += array.size() - before;
    }
    if (++m_pendingRows >= rowsPerStatement || m_pendingBytes >= bytesPerStatement)
        flush();
}

void PgDemoSink::flush()
{
    if (m_pendingRows == 0)
        return;
    QByteArray sql;
    sql.reserve(m_pendingBytes + m_pendingBytes / 8 + 1024);
    sql += m_head;
    for (std::size_t i = 0; i < m_arrays.size(); ++i) {
        if (i)
            sql += ", ";
        // Example: two integer rows in one column give the text {1,2}, which becomes
        // '{1,2}'::integer[] after appendLiteral and the cast.
        m_arrays[i] += '}';
        appendLiteral(sql, DemoValue::utf8(m_arrays[i]));
        sql += m_arrayTypes[qsizetype(i)];
        m_arrays[i].truncate(0);     // keeps the buffer
    }
    sql += ')';
    m_pendingRows = 0;
    m_pendingBytes = 0;
    exec(sql);
}

void PgDemoSink::endTable()
{
    flush();
    for (const auto &index : m_droppedIndexes)
        exec(index.second);
    m_droppedIndexes.clear();
}
