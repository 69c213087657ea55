#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <vector>

class DbConnection;
class QSqlQuery;

// A statement run on the program's connection: set the SQL text, bind named parameters
// (":name"), open (rows buffered) or execute (affected rows). A query on a closed
// connection opens it. Column names match without regard to case.
class DbQuery
{
public:
    explicit DbQuery(DbConnection &connection);

    void setSql(const QString &sql);          // closes the query
    const QString &sql() const { return m_sql; }
    void setParam(const QString &name, const QVariant &value); // name without ':'
    void clearParams();

    void open();                 // statement with rows
    int execSql();               // statement without rows; affected rows
    void close();
    bool isOpen() const { return m_open; }

    int recordCount() const { return int(m_rows.size()); }
    void first() { m_pos = 0; }
    void next() { if (m_pos < recordCount()) ++m_pos; }
    bool eof() const { return m_pos >= recordCount(); }
    const QStringList &columnNames() const { return m_columns; }
    bool hasColumn(const QString &column) const { return columnIndex(column) >= 0; }

    // Throw DbError when the query is not open or the column unknown; past the last row
    // every column reads as null.
    QVariant value(const QString &column) const;   // null when SQL NULL; throws on unknown column
    QVariant value(int column) const;
    bool isNull(const QString &column) const { return value(column).isNull(); }
    QString asString(const QString &column) const; // null -> ""; timestamps "yyyy-MM-dd HH:mm:ss"
    int asInteger(const QString &column) const;    // null -> 0; throws on text that is no number
    bool asBoolean(const QString &column) const;   // accepts bool, 0/1, "t"/"f", "true"/"false"
    double asFloat(const QString &column) const;   // null -> 0
    // Timestamps stored as QDateTime or as text ('YYYY-MM-DD HH:MM:SS', ISO with 'T').
    QDateTime asDateTime(const QString &column) const;

    // Shared with DbTable: column names and rows of an executed query (booleans as bool).
    static void readAll(QSqlQuery &query, QStringList &columns, std::vector<std::vector<QVariant>> &rows);
    static QString toText(const QVariant &value);
    static int toInteger(const QVariant &value, const QString &column);
    static bool toBoolean(const QVariant &value, const QString &column);
    static QDateTime toDateTime(const QVariant &value);

private:
    int columnIndex(const QString &column) const;
    int checkedIndex(const QString &column) const;

    DbConnection &m_connection;
    QString m_sql;
    QVariantMap m_params;
    QStringList m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    int m_pos{0};
    bool m_open{false};
};
