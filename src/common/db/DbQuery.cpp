/*
 * Runs one SQL text through DbConnection::run and buffers the whole result in memory, as column
 * names plus rows of QVariant with a cursor index into them. open() and execSql() close first, so
 * old rows never survive a new run; setSql() closes too. The as... readers find a column without
 * regard to case, read the current row and convert through the static to... helpers, which DbTable
 * also calls. Past the last row every value is null, which the helpers turn into "", 0, false or
 * an invalid QDateTime.
 */
#include "DbQuery.h"

#include "DbConnection.h"
#include "DbError.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

DbQuery::DbQuery(DbConnection &connection)
    : m_connection{connection}
{
}

void DbQuery::setSql(const QString &sql)
{
    close();
    m_sql = sql;
}

void DbQuery::setParam(const QString &name, const QVariant &value)
{
    // A leading ':' is dropped so "id" and ":id" set the same entry; run() looks names up without
    // the colon.
    m_params.insert(name.startsWith(QLatin1Char(':')) ? name.mid(1) : name, value);
}

void DbQuery::clearParams()
{
    m_params.clear();
}

void DbQuery::open()
{
    close();
    QSqlQuery query = m_connection.run(m_sql, m_params);
    // All rows are copied out here; the QSqlQuery is released when open() returns.
    readAll(query, m_columns, m_rows);
    m_pos = 0;
    m_open = true;
}

int DbQuery::execSql()
{
    // Any rows buffered by an earlier open() are cleared before the statement runs.
    close();
    return m_connection.run(m_sql, m_params).numRowsAffected();
}

void DbQuery::close()
{
    m_open = false;
    m_columns.clear();
    m_rows.clear();
    m_pos = 0;
}

void DbQuery::readAll(QSqlQuery &query, QStringList &columns, std::vector<std::vector<QVariant>> &rows)
{
    columns.clear();
    rows.clear();
    const QSqlRecord record = query.record();
    const int count = record.count();
    // The declared boolean columns are found once from the record, so each row only checks a flag.
    std::vector<bool> boolean(static_cast<size_t>(count), false);
    for (int i = 0; i < count; ++i) {
        columns << record.fieldName(i);
        boolean[size_t(i)] = record.field(i).metaType().id() == QMetaType::Bool;
    }
    while (query.next()) {
        std::vector<QVariant> row(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // In a boolean column 1 becomes true and 0 false; NULL stays null.
            QVariant v = query.value(i);
            // SQLite hands booleans back as integers.
            if (boolean[size_t(i)] && !v.isNull() && v.metaType().id() != QMetaType::Bool)
                v = QVariant(v.toLongLong() != 0);
            row[size_t(i)] = std::move(v);
        }
        rows.push_back(std::move(row));
    }
}

int DbQuery::columnIndex(const QString &column) const
{
    // A linear scan: with two names that differ only by case, the first one wins.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int DbQuery::checkedIndex(const QString &column) const
{
    if (!m_open)
        throw DbError(QStringLiteral("The query is not open"));
    const int index = columnIndex(column);
    if (index < 0)
        throw DbError(QStringLiteral("Column '%1' not found").arg(column));
    return index;
}

QVariant DbQuery::value(const QString &column) const
{
    return value(checkedIndex(column));
}

QVariant DbQuery::value(int column) const
{
    // Checked again because this overload is also called directly, not only through
    // checkedIndex().
    if (!m_open)
        throw DbError(QStringLiteral("The query is not open"));
    if (column < 0 || column >= m_columns.size())
        throw DbError(QStringLiteral("Column %1 not found").arg(column));
    // After next() has moved past the end, eof() holds and values read as null instead of
    // throwing.
    if (eof())
        return {};
    return m_rows[size_t(m_pos)][size_t(column)];
}

QString DbQuery::asString(const QString &column) const
{
    return toText(value(column));
}

int DbQuery::asInteger(const QString &column) const
{
    return toInteger(value(column), column);
}

bool DbQuery::asBoolean(const QString &column) const
{
    return toBoolean(value(column), column);
}

double DbQuery::asFloat(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? 0.0 : v.toDouble();
}

QDateTime DbQuery::asDateTime(const QString &column) const
{
    return toDateTime(value(column));
}

QString DbQuery::toText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        // Milliseconds are dropped, giving the form SQLite stores for whole seconds.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    default:
        return value.toString();
    }
}

int DbQuery::toInteger(const QVariant &value, const QString &column)
{
    if (value.isNull())
        return 0;
    // Booleans give 0 or 1, and floating values are rounded half away from zero: 2.5 gives 3, -2.5
    // gives -3.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float:
        return int(qRound64(value.toDouble()));
    default:
        break;
    }
    bool ok = false;
    // Integers and integer text such as "42" succeed here.
    const qlonglong n = value.toLongLong(&ok);
    if (ok)
        return int(n);
    // Other text is read as a decimal and rounded, so "3.7" gives 4; blank text gives 0 and "abc"
    // throws.
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return 0;
    const double d = text.toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' is not a valid integer value for column '%2'").arg(text, column));
    return int(qRound64(d));
}

bool DbQuery::toBoolean(const QVariant &value, const QString &column)
{
    if (value.isNull())
        return false;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed().toLower();
        // "-1" also counts as true, besides the usual true spellings.
        if (text == u"t" || text == u"true" || text == u"1" || text == u"y" || text == u"yes" || text == u"-1")
            return true;
        if (text.isEmpty() || text == u"f" || text == u"false" || text == u"0" || text == u"n" || text == u"no")
            return false;
        throw DbError(QStringLiteral("'%1' is not a valid boolean value for column '%2'").arg(text, column));
    }
    default:
        // Numbers are true when not zero: 2 gives true, 0.0 gives false.
        return value.toDouble() != 0.0;
    }
}

QDateTime DbQuery::toDateTime(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    default:
        break;
    }
    QString text = value.toString().trimmed();
    // The blank form SQLite stores gets a 'T' at index 10 so the ISO parser takes it: "...
    // 12:30:00" becomes "...T12:30:00".
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        // Text holding only a date gives midnight of that day; anything else stays an invalid
        // QDateTime.
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}
