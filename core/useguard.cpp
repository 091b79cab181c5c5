/*
 * Opens the Checking-mode transactions and runs guarded work in a loop that retries on conflict.
 * Each attempt gets a new transaction, committed when the work returns; a conflict on a live
 * connection pauses and retries while ConflictRetry allows.
 */
#include "core/useguard.h"

#include "core/conflictretry.h"
#include "core/datamodule.h"
#include "core/masterdatalock.h"

UseGuardTransaction::UseGuardTransaction(TDM &dm) : UseGuardTransaction(dm.conDB) {}

UseGuardTransaction::UseGuardTransaction(db::Connection &connection)
    : db::Transaction(connection, 0, db::TransactionMode::Checking)
{
}

CheckingRead::CheckingRead(db::Connection &connection)
    : db::SideTransaction(connection, db::TransactionMode::Checking)
{
}

namespace useguard {

void Run(TDM &dm, const std::function<void()> &work)
{
    Run(dm.conDB, work);
}

void Run(db::Connection &connection, const std::function<void()> &work)
{
    ConflictRetry retry(MasterDataLockTimeout());
    for (;;) {
        try {
            // A transaction left by an exception is rolled back, so the next attempt starts from
            // nothing.
            UseGuardTransaction transaction(connection);
            work();
            transaction.commit();
            return;
        } catch (const db::Error &e) {   // rolled back
            // A non-conflict error or a lost connection is rethrown at once; a false pause() means
            // the timeout is spent.
            if (!e.conflict() || e.connectionLost() || !retry.pause())
                throw;
        }
    }
}

} // namespace useguard
