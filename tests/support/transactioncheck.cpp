/*
 * Counts the server's transactions for a connection's attachment from a separate monitoring
 * connection.
 */
#include "transactioncheck.h"

#include "testdb.h"

#include <gtest/gtest.h>

int TransactionsOf(const TestDatabase &database, db::Connection &connection)
{
    const qint64 attachment = TestDatabase::attachmentId(connection);   // closed again at once
    // The monitor's own attachment differs, so its transactions are not counted.
    db::Connection monitor;
    database.connect(monitor);
    db::Statement q(monitor, QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = :A"));
    q.param(QStringLiteral("A")).setAsInteger(attachment);
    const db::StatementCloser closer(q);
    q.open();
    return q.field(0).asInteger();
}

void ExpectNoTransactionHeld(const TestDatabase &database, db::Connection &connection)
{
    if (!connection.isOpen())
        return;
    // An explicit transaction in progress must be the only one the server lists.
    EXPECT_EQ(TransactionsOf(database, connection), connection.inTransaction() ? 1 : 0)
        << "the program's attachment holds a transaction no action has open";
}
