/*
 * Reads a report statement straight from the SQLite connection behind a Qt connection. open()
 * takes the raw sqlite3 handle from the Qt driver, prepares the SQL and binds its named
 * parameters. fetch() then steps through rows in slices, writing each cell into ReportResult
 * according to that column's kind. The statement is finalised when rows run out, when a step
 * fails, or on destruction. After that atEnd() is true, and further fetch() calls return 0.
 */
#include "SqliteCursor.h"

#include "ReportResult.h"

#include "db/DbError.h"

#include <QDateTime>
#include <QSqlDriver>

#include <sqlite3.h>

namespace {

// Copies SQLite's message into a QString at once, because the buffer SQLite returns may be
// overwritten by later calls on the same connection.
QString errorOf(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

// Double quotes are stripped from each name, so a column reported as "FECHA" with its quotes
// becomes FECHA.
SqliteCursor::SqliteCursor(sqlite3 *db, sqlite3_stmt *statement)
    : m_db{db}, m_statement{statement}
{
    const int columns = sqlite3_column_count(statement);
    for (int i = 0; i < columns; ++i)
        m_names << QString::fromUtf8(sqlite3_column_name(statement, i)).remove(QLatin1Char('"'));
}

SqliteCursor::~SqliteCursor()
{
    finish();
}

// The driver's handle is a QVariant. Only a value whose type name is "sqlite3*" is accepted; any
// other backend yields null.
std::unique_ptr<SqliteCursor> SqliteCursor::open(const QSqlDatabase &db, const QString &sql, const QVariantMap &params)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant stores the sqlite3* pointer itself, so its data is read as a pointer to that
    // pointer.
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        return nullptr;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    // The SQL is passed with its explicit byte length. Only the first statement in the text is
    // compiled, because the tail pointer is ignored.
    if (sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        const QString error = errorOf(connection);
        // On failure SQLite leaves the statement null or unusable; finalising a null statement is
        // a harmless no-op.
        sqlite3_finalize(statement);
        throw DbError(error);
    }
    // The cursor owns the statement before bind() runs, so a DbError thrown from bind() destroys
    // the cursor and finalises the statement.
    std::unique_ptr<SqliteCursor> cursor(new SqliteCursor(connection, statement));
    cursor->bind(params);
    return cursor;
}

// Parameter indexes start at 1. SQLite returns each name with its prefix character, so rawName + 1
// turns ":p1" into "p1". An exact match is tried first, then a case-insensitive scan. Nameless "?"
// parameters and unmatched names throw.
void SqliteCursor::bind(const QVariantMap &params)
{
    const int count = sqlite3_bind_parameter_count(m_statement);
    for (int i = 1; i <= count; ++i) {
        const char *rawName = sqlite3_bind_parameter_name(m_statement, i);
        const QString name = rawName ? QString::fromUtf8(rawName + 1) : QString();
        auto it = params.constFind(name);
        if (it == params.constEnd()) {
            for (it = params.constBegin(); it != params.constEnd(); ++it) {
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    break;
            }
        }
        if (name.isEmpty() || it == params.constEnd())
            throw DbError(QStringLiteral("No value given for the parameter :%1").arg(name));
        const QVariant &value = it.value();
        int rc = SQLITE_OK;
        // Bools and integer types are bound as 64-bit integers (true becomes 1). Doubles are bound
        // as reals, and invalid or null variants as NULL.
        switch (value.metaType().id()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(m_statement, i);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_statement, i, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_statement, i, value.toDouble());
            break;
        default: {
            // Dates as the ISO text SQLite compares with its stored timestamps.
            QString text;
            if (value.metaType().id() == QMetaType::QDate)
                text = value.toDate().toString(Qt::ISODate);
            else if (value.metaType().id() == QMetaType::QDateTime)
                text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else
                text = value.toString();
            const QByteArray bytes = text.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because the local
            // QByteArray dies at the end of this block.
            rc = sqlite3_bind_text(m_statement, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            throw DbError(errorOf(m_db));
    }
}

// Clearing the pointer makes atEnd() true, turns a second call into a no-op, and stops fetch()'s
// loop.
void SqliteCursor::finish()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

// Fast path: when the stored class fits the column's kind, the cell goes in as raw UTF-8 bytes or
// an int64. Text accepts integers and blobs through SQLite's text conversion; for example, a
// stored 42 arrives as the bytes "42". Floats, and mismatches in Integer or Timestamp columns,
// take the QVariant path below.
void SqliteCursor::appendCell(ReportResult &rows, int column) const
{
    using Kind = ReportResult::Kind;
    const int type = sqlite3_column_type(m_statement, column);
    if (type == SQLITE_NULL) {
        rows.appendNull(column);
        return;
    }
    // sqlite3_column_text is called before sqlite3_column_bytes, the order SQLite requires for the
    // byte count to match the converted text.
    const auto bytes = [&] {
        const char *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return QByteArrayView(data, sqlite3_column_bytes(m_statement, column));
    };
    switch (rows.columnKind(column)) {
    case Kind::Text:
        if (type != SQLITE_FLOAT) {
            rows.appendText(column, bytes());
            return;
        }
        break;
    case Kind::Integer:
        if (type == SQLITE_INTEGER) {
            rows.appendInteger(column, sqlite3_column_int64(m_statement, column));
            return;
        }
        break;
    case Kind::Timestamp:
        if (type == SQLITE_TEXT) {
            rows.appendTimestampText(column, bytes());
            return;
        }
        break;
    }
    // Other storage classes take the driver's way: the value as the QSQLITE driver gives it.
    switch (type) {
    case SQLITE_INTEGER:
        rows.appendValue(column, QVariant(qlonglong(sqlite3_column_int64(m_statement, column))));
        break;
    case SQLITE_FLOAT:
        rows.appendValue(column, QVariant(sqlite3_column_double(m_statement, column)));
        break;
    default:
        rows.appendValue(column, QVariant(QString::fromUtf8(bytes())));
        break;
    }
}

// Columns are limited to the smaller of the result's and the statement's counts; any extra result
// columns are filled with nulls. For example, a 5-column result fed from a 4-column statement gets
// a null in column 4 of each row.
int SqliteCursor::fetch(ReportResult &rows, int maxRows)
{
    int n = 0;
    const int columns = qMin(rows.columnCount(), int(m_names.size()));
    while (m_statement && n < maxRows) {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_DONE) {
            finish();
            break;
        }
        if (rc != SQLITE_ROW) {
            const QString error = errorOf(m_db);
            // The statement is finalised before throwing, so a cursor whose step failed reports
            // atEnd() and cannot be stepped again.
            finish();
            throw DbError(error);
        }
        for (int i = 0; i < columns; ++i)
            appendCell(rows, i);
        for (int i = columns; i < rows.columnCount(); ++i)
            rows.appendNull(i);
        rows.endRow();
        ++n;
    }
    return n;
}
