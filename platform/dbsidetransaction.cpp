/*
 * Ties a connection's side transaction to a scope: it starts on construction, commit() commits it,
 * and otherwise the destructor rolls it back.
 */
#include "platform/dbsidetransaction.h"

namespace db {

SideTransaction::SideTransaction(Connection &connection, TransactionMode mode, int lockTimeoutSeconds)
    : m_connection(connection)
{
    m_connection.startSideTransaction(mode, lockTimeoutSeconds);
    m_active = true;
}

SideTransaction::~SideTransaction()
{
    if (m_active)
        m_connection.rollbackSideTransaction();
}

void SideTransaction::commit()
{
    m_connection.commitSideTransaction();
    m_active = false;
}

} // namespace db
