#pragma once

class DbConnection;

// One transaction on a connection, held for a scope: commit() makes it final; leaving the
// scope without commit() (an exception on its way out) rolls it back. A failing rollback is
// logged and dropped, so the error that aborted the work is the one that reaches the caller.
class DbTransaction
{
public:
    explicit DbTransaction(DbConnection &connection);   // begins; throws DbError
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    void commit();   // throws DbError; the transaction is then rolled back on scope exit

private:
    DbConnection &m_connection;
    bool m_open{true};
};
