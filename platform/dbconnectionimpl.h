#pragma once

// The inside of a db::Connection, shared by the data layer's own files (the
// statements run on it). Every member but workStop belongs to the thread
// that uses the connection.

#include "platform/dbconnection.h"
#include "platform/dbworkstop.h"

#include <ibase.h>

namespace db {

struct Connection::Impl {
    isc_db_handle db = 0;   // other threads see it through workStop alone
    isc_tr_handle tr = 0;   // the explicit transaction
    isc_tr_handle side = 0; // a side transaction (Connection::startSideTransaction)
    ConnectionParams params;
    quint64 generation = 1; // changes whenever the attachment changes
    quint64 trNumber = 0;   // of the explicit transaction (see transactionNumber)
    quint64 trStarted = 0;  // explicit transactions started on this connection
    bool lost = false;      // the server dropped the attachment: attach again on the next use
    // The attachment went inside the explicit transaction: nothing runs on
    // this connection until that transaction is rolled back.
    bool trLost = false;
    // Connection::stopWork (from any thread) and the handle it cancels on.
    WorkStop workStop;
    // A statement that writes runs in a transaction of its own. Work in the
    // explicit transaction, or such a statement, is work that was to write:
    // a lost connection says it did not happen; any other read says that the
    // data could not be read and nothing changed.
    bool ownWrite = false;
    const QString &lostText() const;

    void attach(const ConnectionParams &p);
    void create(const ConnectionParams &p, int pageSize);
    // The attachment is ours now (attached or created), or gone (0).
    void setAttachment(isc_db_handle handle) noexcept;
    // Detaches (the explicit transaction rolled back first); the handle is
    // withdrawn from the stop path only once the detach has returned.
    void detach() noexcept;

    // Throws the status as an Error; a lost connection is dropped here and
    // reported in Hungarian.
    [[noreturn]] void fail(const ISC_STATUS *status);
    void check(const ISC_STATUS *status);

    // Whether the attachment still answers. Through the server an error of a
    // killed attachment may come back as another one (a cursor close sent
    // with the next request fails first), so every failure asks once.
    bool alive() noexcept;

    // Forgets the dead attachment; its statements re-prepare on the next attachment.
    void dropLost() noexcept;

    // Before every use: a lost connection attaches again with the same
    // parameters, but never inside the transaction that lost it (its first
    // statements are gone with the attachment; the rest must not run alone).
    void ensureAttached();

    // The transaction statements join: the side one while it is open, else
    // the explicit one (0: none, a statement runs in a transaction of its own).
    isc_tr_handle &running() { return side ? side : tr; }

    void startTr(isc_tr_handle &handle, int lockTimeoutSeconds = 0, TransactionMode mode = TransactionMode::Waiting);
    // A commit that loses the connection may have been carried out by the
    // server before it went: `wrote` says whether the transaction wrote
    // anything, and then the outcome is reported as unknown.
    void commitTr(isc_tr_handle &handle, bool wrote);
    void rollbackTr(isc_tr_handle &handle) noexcept;
};

} // namespace db
