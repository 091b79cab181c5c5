#pragma once

#include "platform/dbconnection.h"

namespace db {

// RAII guard for a side transaction (Connection::startSideTransaction): while
// it lives, the statements on the connection run in it instead of the
// explicit transaction; it rolls back in its destructor unless committed.
// Close the statements it ran before it ends.
class SideTransaction {
public:
    SideTransaction(Connection &connection, TransactionMode mode, int lockTimeoutSeconds = 0);
    ~SideTransaction();
    SideTransaction(const SideTransaction &) = delete;
    SideTransaction &operator=(const SideTransaction &) = delete;
    void commit();

private:
    Connection &m_connection;
    bool m_active = false;
};

} // namespace db
