#include "DbTransaction.h"

#include "DbConnection.h"
#include "DbError.h"
#include "DbLog.h"

DbTransaction::DbTransaction(DbConnection &connection)
    : m_connection{connection}
{
    m_connection.beginTransaction();
}

DbTransaction::~DbTransaction()
{
    if (!m_open)
        return;
    try {
        m_connection.rollback();
    } catch (const DbError &e) {
        // The failure that ended the transaction is the one worth reporting.
        qCWarning(lcDb) << "rollback failed:" << e.message();
    }
}

void DbTransaction::commit()
{
    m_connection.commit();
    m_open = false;
}
