/*
 * Runs a report statement on the libpq connection beneath a Qt PostgreSQL database and hands its
 * rows out in batches. open rewrites the ":name" placeholders to "$n" through positional, sends
 * the statement with text parameters, switches to single-row mode and reads the first result to
 * learn the column names and types. From then on m_row holds one row at a time: fetch turns its
 * cells into ReportResult entries through appendCell, then calls next for the following row until
 * a result without rows ends the statement. finish runs at the end, on errors and from the
 * destructor; it cancels rows still coming and drains the connection so the driver can use it
 * again.
 */
#include "PgCursor.h"

#include "ReportResult.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/SqlPlaceholders.h"

#include <QDateTime>
#include <QSqlDriver>

#include <libpq-fe.h>

namespace {

// Type numbers of pg_type.
constexpr Oid boolOid = 16;
constexpr Oid int8Oid = 20;
constexpr Oid int2Oid = 21;
constexpr Oid int4Oid = 23;
constexpr Oid float4Oid = 700;
constexpr Oid float8Oid = 701;
constexpr Oid numericOid = 1700;

QString messageOf(const PGresult *result, PGconn *connection)
{
    QString text = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(connection)).trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    return text.isEmpty() ? QStringLiteral("Unknown database error") : text;
}

// Accepts only an optional minus and decimal digits, at most 18 of them, so n * 10 cannot overflow
// qint64. "-123" gives -123, while "", "-", "1e3" or a 19-digit value return false.
bool wholeNumber(QByteArrayView text, qint64 &out)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text.at(0) == '-';
    if (negative)
        ++i;
    if (i == text.size() || text.size() - i > 18)
        return false;
    qint64 n = 0;
    for (; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    out = negative ? -n : n;
    return true;
}

} // namespace

QString PgCursor::positional(const QString &sql, QStringList &names)
{
    // Each distinct name, compared without case, keeps the number of its first appearance: ":a =
    // :B or :A" becomes "$1 = $2 or $1" with names [a, B].
    names.clear();
    QString out;
    out.reserve(sql.size());
    qsizetype copied = 0;
    // PostgreSQL has no bracket-quoted names: "[" there indexes an array.
    for (const SqlPlaceholder &p : SqlPlaceholders::find(sql, false)) {
        qsizetype number = 0;
        while (number < names.size() && names.at(number).compare(p.name, Qt::CaseInsensitive) != 0)
            ++number;
        if (number == names.size())
            names << p.name;
        out += QStringView(sql).mid(copied, p.start - copied);
        out += QLatin1Char('$') + QString::number(number + 1);
        copied = p.end;
    }
    out += QStringView(sql).mid(copied);
    return out;
}

std::unique_ptr<PgCursor> PgCursor::open(const QSqlDatabase &db, const QString &sql, const QVariantMap &params)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The driver registers the handle under libpq's struct name.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    PGconn *connection = *static_cast<PGconn *const *>(handle.constData());
    // A statement of the driver's still being read keeps the connection: let the driver run this one.
    if (!connection || PQstatus(connection) != CONNECTION_OK || PQtransactionStatus(connection) == PQTRANS_ACTIVE
        || PQisBusy(connection))
        return nullptr;

    QStringList names;
    const QByteArray text = positional(sql, names).toUtf8();
    std::vector<QByteArray> values;
    std::vector<const char *> pointers;
    for (const QString &name : names) {
        const QVariant &value = DbConnection::parameterValue(params, name);
        // A null value of any type but QString stays a null QByteArray and is sent as SQL NULL
        // through a null pointer.
        if (value.isNull() && value.metaType().id() != QMetaType::QString) {
            values.emplace_back();
            continue;
        }
        // Dates and times as ISO text; the server reads them by the type of their place.
        switch (value.metaType().id()) {
        case QMetaType::QDate:
            values.push_back(value.toDate().toString(Qt::ISODate).toUtf8());
            break;
        case QMetaType::QDateTime:
            values.push_back(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8());
            break;
        case QMetaType::Bool:
            values.push_back(value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
            break;
        default:
            values.push_back(value.toString().toUtf8());
            break;
        }
    }
    // Pointers are taken only once values is complete, each into a buffer that values keeps alive
    // through the send below.
    for (const QByteArray &v : values)
        pointers.push_back(v.isNull() ? nullptr : v.constData());

    // The cursor exists before the send so that any throw from here on destroys it, and its
    // destructor drains the connection.
    std::unique_ptr<PgCursor> cursor(new PgCursor(connection));
    if (!PQsendQueryParams(connection, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr,
                           nullptr, 0))
        throw DbError(messageOf(nullptr, connection));
    // Single-row mode must be set right after the send, before any result is read. On refusal, the
    // statement is drained before the throw.
    if (!PQsetSingleRowMode(connection)) {
        cursor->finish();
        throw DbError(QStringLiteral("The database server refused to send the rows one by one"));
    }
    cursor->next();
    // The columns are known with the first row (or with the end of a result without rows).
    const int columns = cursor->m_row ? PQnfields(cursor->m_row) : 0;
    for (int i = 0; i < columns; ++i) {
        cursor->m_names << QString::fromUtf8(PQfname(cursor->m_row, i));
        cursor->m_types.push_back(PQftype(cursor->m_row, i));
    }
    // A first result with zero rows is already the end: the cursor is done at once, yet its
    // columns are known.
    if (cursor->m_row && PQntuples(cursor->m_row) == 0)
        cursor->finish();
    return cursor;
}

PgCursor::~PgCursor()
{
    finish();
}

void PgCursor::next()
{
    if (m_row)
        PQclear(m_row);
    // A null result, meaning nothing more, counts as success and leaves m_row null, which fetch
    // takes as the end.
    m_row = PQgetResult(m_connection);
    const ExecStatusType status = m_row ? PQresultStatus(m_row) : PGRES_TUPLES_OK;
    if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK)
        return;
    // The message is read before finish frees m_row. Any other status, such as a command's, throws
    // too.
    const QString error = messageOf(m_row, m_connection);
    finish();
    throw DbError(error);
}

void PgCursor::finish()
{
    if (!m_done) {
        m_done = true;
        // Rows still coming: ask the server to stop, then read the connection free.
        if (m_row && PQresultStatus(m_row) == PGRES_SINGLE_TUPLE) {
            if (PGcancel *cancel = PQgetCancel(m_connection)) {
                char error[256];
                PQcancel(cancel, error, int(sizeof error));
                PQfreeCancel(cancel);
            }
        }
        if (m_row)
            PQclear(m_row);
        // Reads every remaining result until libpq gives null, leaving the connection idle.
        while ((m_row = PQgetResult(m_connection)) != nullptr)
            PQclear(m_row);
    }
    if (m_row)
        PQclear(m_row);
    m_row = nullptr;
}

void PgCursor::appendCell(ReportResult &rows, int column) const
{
    using Kind = ReportResult::Kind;
    // In single-row mode each result holds one row, so the row index is always 0.
    if (PQgetisnull(m_row, 0, column)) {
        rows.appendNull(column);
        return;
    }
    const QByteArrayView text(PQgetvalue(m_row, 0, column), PQgetlength(m_row, 0, column));
    const Oid type = m_types[std::size_t(column)];
    switch (rows.columnKind(column)) {
    case Kind::Text:
        // Text columns take the bytes as they are, except booleans and floating or numeric values,
        // which fall through to the driver-like conversion below.
        if (type != boolOid && type != float4Oid && type != float8Oid && type != numericOid) {
            rows.appendText(column, text);
            return;
        }
        break;
    case Kind::Integer:
        if (type == int2Oid || type == int4Oid || type == int8Oid) {
            qint64 n = 0;
            if (wholeNumber(text, n)) {
                rows.appendInteger(column, n);
                return;
            }
        }
        break;
    case Kind::Timestamp:
        rows.appendTimestampText(column, text);
        return;
    }
    // Other types take the driver's way: the value as the QPSQL driver gives it.
    switch (type) {
    case boolOid:
        rows.appendValue(column, QVariant(text == "t"));
        break;
    case float4Oid:
    case float8Oid:
    case numericOid:
        rows.appendValue(column, QVariant(QString::fromUtf8(text).toDouble()));
        break;
    default:
        rows.appendValue(column, QVariant(QString::fromUtf8(text)));
        break;
    }
}

int PgCursor::fetch(ReportResult &rows, int maxRows)
{
    int n = 0;
    const int columns = qMin(rows.columnCount(), int(m_names.size()));
    while (!m_done && n < maxRows) {
        // m_row holds the next row to append, read ahead by open or the previous pass; anything
        // else is the end.
        if (!m_row || PQresultStatus(m_row) != PGRES_SINGLE_TUPLE) {
            finish();
            break;
        }
        for (int i = 0; i < columns; ++i)
            appendCell(rows, i);
        for (int i = columns; i < rows.columnCount(); ++i)
            rows.appendNull(i);
        rows.endRow();
        ++n;
        // Reads ahead: with maxRows 2 over three rows, the third waits in m_row for the next
        // fetch.
        next();
    }
    return n;
}
