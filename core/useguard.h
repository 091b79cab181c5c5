#pragma once

// Rules about a thing's use (a place's kind while stock lies there or the
// settings name it, a partner's kind while items or receipts name it, a
// collector's make-up while its boxes hold kits or a work sheet its
// components, an item's group function while it is a component) have two
// sides that may break them: the master-data change, and the work that
// creates the use. The two can never both commit, in either order, and
// neither waits for the other on the server:
//  - the change asks its question first, holding nothing; then, in one short
//    UseGuardTransaction, it first writes or locks the row of what it changes
//    (the place, the partner, the group, the collector...) and only then
//    reads the uses. Its reads fail at once on any use in flight on the rows
//    they visit (that place's stock rows, that partner's items...);
//  - the work that creates the use, after its own first write of the use,
//    reads what it relies on (the place's kind, the partner's kind, the
//    make-up) in a CheckingRead, which fails at once while a change of it is
//    in flight.
// Whichever side comes second sees the other's work: committed, it refuses;
// in flight, it rolls back and runs again after a short pause
// (useguard::Run, engine::RunMovementTransaction) until the other has ended.
// Work that no rule guards (a rename, a phone number) reads no uses and so
// meets nobody's work but on its own row.

#include "platform/database.h"

#include <functional>

class TDM;

// The transaction of a guarded master-data change: read committed without
// record versions, waiting for nothing (db::TransactionMode::Checking).
class UseGuardTransaction : public db::Transaction {
public:
    explicit UseGuardTransaction(TDM &dm);
    explicit UseGuardTransaction(db::Connection &connection);
};

// A read of what a use relies on, beside the work's own transaction: the
// statements run meanwhile see the last committed master data and fail at
// once on a change of it in flight. Commit it when the read is done.
class CheckingRead : public db::SideTransaction {
public:
    explicit CheckingRead(db::Connection &connection);
};

namespace useguard {

// Runs `work` in a UseGuardTransaction on the data module's connection and
// commits it. When it meets other users' work in flight (a conflict), it is
// rolled back and run again after a short pause, within the master-data lock
// timeout in all; past it the last conflict goes on (someone else is working).
// `work` must start from the same inputs each time; it must not ask anything.
void Run(TDM &dm, const std::function<void()> &work);
void Run(db::Connection &connection, const std::function<void()> &work);

} // namespace useguard
