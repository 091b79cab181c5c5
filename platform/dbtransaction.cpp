/*
 * Ties an explicit transaction to a scope: the constructor starts it and the destructor rolls it
 * back unless commit or rollback already ended it.
 */
#include "platform/dbtransaction.h"

#include "platform/dbconnection.h"
#include "platform/dberror.h"

namespace db {

Transaction::Transaction(Connection &connection, int lockTimeoutSeconds, TransactionMode mode)
    : m_connection(connection)
{
    m_connection.startTransaction(lockTimeoutSeconds, mode);
    m_active = true;
}

Transaction::~Transaction()
{
    if (m_active)
        m_connection.rollback();
}

void Transaction::commit()
{
    if (!m_active)
        throw Error(QStringLiteral("Nincs folyamatban tranzakció."));
    // m_active is cleared only after commit returns, so a commit that throws leaves the guard
    // active and its destructor rolls back.
    m_connection.commit();
    m_active = false;
}

void Transaction::rollback()
{
    if (m_active)
        m_connection.rollback();
    m_active = false;
}
} // namespace db
