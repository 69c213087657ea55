#pragma once

#include "ConnectionParams.h"
#include "SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantMap>

// One program's database connection (the data module's ADOConnection). Never prompts;
// every failure throws DbError with the driver's own message.
class DbConnection
{
public:
    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    void setParams(const ConnectionParams &params);   // closes an open connection first
    const ConnectionParams &params() const { return m_params; }
    void setConnectionString(const QString &text) { setParams(ConnectionParams::fromText(text)); }
    QString connectionString() const { return m_params.toText(); }
    // SQLite: whether open() may create a missing database file (default true; the login
    // dialog turns it off so a mistyped path is reported instead of creating an empty file).
    void setCreateIfMissing(bool create) { m_createIfMissing = create; }

    void open();                 // no-op when open
    void close();
    bool isOpen() const;
    QSqlDatabase database();     // opens when closed
    const SqlDialect &dialect() const { return SqlDialect::forBackend(m_params.backend); }
    // INSERT ... RETURNING (or SQL Server's OUTPUT) is available on this connection.
    bool supportsReturning();

    // Statement without rows; returns the number of affected rows.
    int execute(const QString &sql, const QVariantMap &params = {});
    // Runs a statement with the named parameters (":name") it holds bound from params
    // (names matched without regard to case; a placeholder without a value is an error).
    // Opens the connection when closed. Throws DbError carrying the database's message.
    QSqlQuery run(const QString &sql, const QVariantMap &params = {});
    // The value bound to ":name" (exact name first, then without regard to case); throws
    // DbError when there is none.
    static const QVariant &parameterValue(const QVariantMap &params, const QString &name);
    void beginTransaction();
    void commit();
    void rollback();

    // The placeholder names of a statement, in order, each once; quoted text, quoted
    // names, comments and "::" casts are skipped.
    static QStringList placeholderNames(const QString &sql);
    // The database's text of an error, else the driver's.
    static QString errorText(const QSqlError &error);

private:
    QString m_name;
    ConnectionParams m_params;
    bool m_createIfMissing{true};
    int m_returning{-1};         // -1 unknown, else 0/1
};
