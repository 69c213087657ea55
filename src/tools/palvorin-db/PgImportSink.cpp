/*
 * Buffers imported rows column by column and writes them into PostgreSQL through QtSql, next to
 * one position row per source in positionTable. prepare must run first: it makes sure the position
 * table exists, checks each requested column against the table's declared types, and builds the
 * INSERT head and one array buffer per column. addRow appends each value to its column's array
 * text and calls flush once enough rows or bytes are pending. savePosition and commit flush first,
 * so rows reach the server before the position that covers them and before the transaction ends.
 */
#include "PgImportSink.h"
#include "PgDemoSink.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbLog.h"

#include <QDateTime>
#include <QHash>

PgImportSink::PgImportSink(DbConnection &connection) : m_connection{connection}
{
}

PgImportSink::~PgImportSink()
{
    // begin sets m_inTransaction and only a successful commit clears it, so a sink destroyed
    // mid-batch rolls the batch back; the DbError is caught because a destructor must not throw.
    if (m_inTransaction) {
        try {
            m_connection.rollback();
        } catch (const DbError &error) {
            // The connection is gone; the server drops the transaction itself.
            qCInfo(lcDb).noquote() << "no rollback on a lost connection:" << error.message();
        }
    }
}

QSqlQuery PgImportSink::exec(const QByteArray &sql)
{
    // Results are only ever read once, front to back, so a forward-only query is enough; a failed
    // statement becomes a DbError, so callers never check a return value.
    QSqlQuery query(m_connection.database());
    query.setForwardOnly(true);
    if (!query.exec(QString::fromUtf8(sql)))
        throw DbError(DbConnection::errorText(query.lastError()));
    return query;
}

QByteArray PgImportSink::literal(const QByteArray &text)
{
    QByteArray sql;
    // Quotes the text by the same rules the demo load uses, so it can be spliced into statement
    // text.
    PgDemoSink::appendLiteral(sql, DemoValue::utf8(text));
    return sql;
}

void PgImportSink::prepare(const QByteArray &table, const QList<QByteArray> &columns)
{
    // to_regclass gives NULL for a missing relation, so the CREATE runs only when the position
    // table is absent.
    QSqlQuery exists = exec(QByteArray("SELECT to_regclass(") + literal(positionTable) + ") IS NOT NULL");
    if (!exists.next() || !exists.value(0).toBool()) {
        exec(QByteArray("CREATE TABLE IF NOT EXISTS ") + positionTable
             + " (source text PRIMARY KEY, inode bigint, device bigint, byte_offset bigint, "
               "line_number bigint, head text, pending text, updated timestamp)");
    }

    QHash<QByteArray, QByteArray> types;
    // attnum > 0 skips system columns and attisdropped skips dropped ones; format_type gives the
    // full declared type, such as character varying(64). Names are lowercased on both sides, so a
    // requested Host matches the column host.
    QSqlQuery query = exec("SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                           "WHERE a.attrelid = to_regclass(" + literal(table) + ") AND a.attnum > 0 "
                           "AND NOT a.attisdropped");
    while (query.next())
        types.insert(query.value(0).toString().toLower().toUtf8(), query.value(1).toString().toUtf8());
    m_arrayTypes.clear();
    for (const QByteArray &column : columns) {
        const QByteArray type = types.value(column.toLower());
        if (type.isEmpty())
            throw DbError(QStringLiteral("The table %1 has no column %2")
                              .arg(QString::fromUtf8(table), QString::fromUtf8(column)));
        // Each array is cast to its column's type, e.g. ::bigint[] for a bigint column, so unnest
        // yields typed values rather than text.
        m_arrayTypes << "::" + type + "[]";
    }
    // unnest over several arrays yields one row per index, pairing the i-th element of every
    // column's array; flush appends the arrays and the closing parenthesis.
    m_head = "INSERT INTO " + table + " (" + columns.join(", ") + ") SELECT * FROM unnest(";
    m_arrays.assign(std::size_t(columns.size()), QByteArray());
}

std::optional<ImportPosition> PgImportSink::loadPosition(const QByteArray &source)
{
    QSqlQuery query = exec(QByteArray("SELECT inode, device, byte_offset, line_number, head, pending FROM ")
                           + positionTable + " WHERE source = " + literal(source));
    if (!query.next())
        return std::nullopt;
    ImportPosition position;
    position.source = source;
    position.inode = query.value(0).toLongLong();
    position.device = query.value(1).toLongLong();
    position.offset = query.value(2).toLongLong();
    position.line = query.value(3).toLongLong();
    position.head = query.value(4).toString().toUtf8();
    position.pending = query.value(5).toString().toUtf8();
    return position;
}

void PgImportSink::begin()
{
    m_connection.beginTransaction();
    m_inTransaction = true;
}

void PgImportSink::addRow(const DemoValue *values)
{
    ++m_rowsAdded;
    for (std::size_t i = 0; i < m_arrays.size(); ++i) {
        QByteArray &array = m_arrays[i];
        const qsizetype before = array.size();
        // The first pending row opens each array with a brace and later rows add a comma; flush
        // adds the closing brace.
        array += m_pendingRows == 0 ? '{' : ',';
        PgDemoSink::appendElement(array, values[i]);
        m_pendingBytes += array.size() - before;
    }
    // Whichever limit is reached first triggers the flush: 5000 rows, or 4 << 20 = 4 MiB of array
    // text, which keeps statements bounded when rows are wide.
    if (++m_pendingRows >= rowsPerStatement || m_pendingBytes >= bytesPerStatement)
        flush();
}

void PgImportSink::flush()
{
    if (m_pendingRows == 0)
        return;
    QByteArray sql;
    // Reserves room for the array text plus an eighth more plus 1024 bytes; for 4 MiB pending that
    // is about 4.5 MiB.
    sql.reserve(m_pendingBytes + m_pendingBytes / 8 + 1024);
    sql += m_head;
    for (std::size_t i = 0; i < m_arrays.size(); ++i) {
        if (i)
            sql += ", ";
        m_arrays[i] += '}';
        // The closed array is itself quoted as one string literal, then cast by its m_arrayTypes
        // entry.
        PgDemoSink::appendLiteral(sql, DemoValue::utf8(m_arrays[i]));
        sql += m_arrayTypes[qsizetype(i)];
        m_arrays[i].truncate(0);
    }
    sql += ')';
    // Buffers and counters are cleared before exec, so the rows of a statement that throws are not
    // kept for another attempt.
    m_pendingRows = 0;
    m_pendingBytes = 0;
    exec(sql);
}

void PgImportSink::savePosition(const ImportPosition &p)
{
    flush();
    // ON CONFLICT on the primary key makes this insert-or-update, so each source keeps a single
    // position row; localtimestamp(0) drops fractional seconds.
    exec(QByteArray("INSERT INTO ") + positionTable
         + " (source, inode, device, byte_offset, line_number, head, pending, updated) VALUES ("
         + literal(p.source) + ", " + QByteArray::number(p.inode) + ", " + QByteArray::number(p.device)
         + ", " + QByteArray::number(p.offset) + ", " + QByteArray::number(p.line) + ", "
         + literal(p.head) + ", " + literal(p.pending)
         + ", localtimestamp(0)) ON CONFLICT (source) DO UPDATE SET inode = excluded.inode, "
           "device = excluded.device, byte_offset = excluded.byte_offset, line_number = excluded.line_number, "
           "head = excluded.head, pending = excluded.pending, updated = excluded.updated");
}

void PgImportSink::commit()
{
    flush();
    m_connection.commit();
    m_inTransaction = false;
}

std::vector<std::pair<QByteArray, QByteArray>> PgImportSink::workstations()
{
    QSqlQuery query = exec("SELECT trim(ip), host::text FROM puestos WHERE ip IS NOT NULL AND trim(ip) <> '' "
                           "AND host IS NOT NULL");
    std::vector<std::pair<QByteArray, QByteArray>> found;
    while (query.next())
        found.emplace_back(query.value(0).toString().toUtf8(), query.value(1).toString().toUtf8());
    return found;
}

std::vector<ImportSink::Session> PgImportSink::sessionsAfter(const QByteArray &after)
{
    // to_char turns TIME_START into fixed-format text; the after value is cast to timestamp for
    // the comparison.
    QSqlQuery query = exec("SELECT EQUIPO, to_char(TIME_START, 'YYYY-MM-DD HH24:MI:SS'), USUARIO FROM log_sessions "
                           "WHERE TIME_START > " + literal(after) + "::timestamp AND EQUIPO IS NOT NULL "
                           "AND USUARIO IS NOT NULL AND USUARIO <> '' ORDER BY TIME_START");
    std::vector<Session> found;
    while (query.next())
        found.push_back({query.value(0).toString().toUtf8(), query.value(1).toString().toUtf8(),
                         query.value(2).toString().toUtf8()});
    return found;
}
