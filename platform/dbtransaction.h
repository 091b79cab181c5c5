/*
 * Declares a scope guard for a connection's explicit transaction, with a lock timeout and mode
 * passed through to startTransaction; rollback() can be called any number of times.
 */
#pragma once

#include "platform/dbconnection.h"

namespace db {

// RAII guard for the connection's explicit transaction.
class Transaction {
public:
    explicit Transaction(Connection &connection, int lockTimeoutSeconds = 0,
                         TransactionMode mode = TransactionMode::Waiting);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();
    void rollback();
    bool isActive() const { return m_active; }
private:
    Connection &m_connection;
    bool m_active = false;
};

} // namespace db
