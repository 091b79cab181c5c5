#pragma once

// What the server holds for the program between the user's actions: after
// the login and after every action, the program's attachment has no
// transaction open besides an explicit one still in progress (a read left
// open would keep its transaction, and with it the server's oldest active
// transaction, until the program ends).

#include "platform/database.h"

class TestDatabase;

// The transactions the server lists for the connection's attachment
// (MON$TRANSACTIONS), looked at from a connection of its own.
int TransactionsOf(const TestDatabase &database, db::Connection &connection);

// No transaction held by the connection besides its explicit one; a closed
// connection holds none.
void ExpectNoTransactionHeld(const TestDatabase &database, db::Connection &connection);
