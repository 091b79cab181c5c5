/*
 * Builds the attach and transaction parameter buffers, attaches or creates the database, and keeps
 * the handle and its generation through setAttachment. Failures go through check and fail: a
 * connection loss, seen in the status or by a failed ping, leads to dropLost, which marks the
 * explicit transaction lost, aborts, detaches and sets lost. ensureAttached then reattaches on the
 * next use, unless stopped or still inside the lost transaction.
 */
#include "platform/dbconnectionimpl.h"

#include "platform/dbstatus.h"
#include "platform/latin2.h"

#include <limits>

namespace db {

using namespace status;

namespace {

// A function-local static, so the callback exists before its first use; setAfterAttach replaces it
// and attach and create call it when set.
std::function<void()> &afterAttach()
{
    static std::function<void()> callback;
    return callback;
}

// Read committed, record version, wait on locks.
const char kWaitingTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                            isc_tpb_wait};
// Read committed without record versions, no waiting.
const char kCheckingTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_no_rec_version,
                             isc_tpb_nowait};

QByteArray dpbFor(const ConnectionParams &params, int pageSize = 0)
{
    // Layout: a version byte, then for each item a tag, a one-byte length and the value.
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    auto add = [&dpb](char tag, const QByteArray &value) {
        dpb.append(tag);
        dpb.append(char(value.size()));
        dpb.append(value);
    };
    // Cut to 255 bytes because the length travels in one byte; a 300-byte user name is sent as its
    // first 255 bytes.
    auto enc = [](const QString &s) { return latin2::encodeLossy(s).left(255); };
    if (!params.userName.isEmpty())
        add(isc_dpb_user_name, enc(params.userName));
    if (!params.password.isEmpty())
        add(isc_dpb_password, enc(params.password));
    if (!params.role.isEmpty())
        add(isc_dpb_sql_role_name, enc(params.role));
    // Character set NONE: the server passes text bytes through unconverted.
    add(isc_dpb_lc_ctype, QByteArrayLiteral("NONE"));
    auto addInt = [&dpb](char tag, qint32 value) {
        dpb.append(tag);
        dpb.append(char(4));
        dpb.append(reinterpret_cast<const char *>(&value), 4); // little-endian, as the DPB wants
    };
    // On create this also sets the new database's dialect.
    addInt(isc_dpb_sql_dialect, params.dialect);
    if (pageSize > 0)
        addInt(isc_dpb_page_size, pageSize);
    // The file name goes as UTF-8, the file system's encoding.
    dpb.append(char(isc_dpb_utf8_filename));
    // A tag with zero length: a switch without a value.
    dpb.append(char(0));
    return dpb;
}

// "host:/path" or "/path" as the client wants it with isc_dpb_utf8_filename.
QByteArray fileNameBytes(const QString &database)
{
    const QByteArray bytes = database.toUtf8();
    // The attach call takes the name's length as a short, so at most 32767 bytes pass.
    if (bytes.size() > std::numeric_limits<short>::max())
        throw Error(QStringLiteral("Az adatbázis neve túl hosszú: %1").arg(database));
    return bytes;
}

} // namespace

void setAfterAttach(std::function<void()> callback)
{
    afterAttach() = std::move(callback);
}

void Connection::Impl::attach(const ConnectionParams &p)
{
    const QByteArray path = fileNameBytes(p.database);
    const QByteArray dpb = dpbFor(p);
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    isc_attach_database(status, short(path.size()), path.constData(), &handle, short(dpb.size()), dpb.constData());
    // A database another program holds open gets its own message, keeping the server's SQL code
    // and that error code.
    if (failed(status) && hasCode(status, {isc_already_opened}))
        throw Error(QStringLiteral("Az adatbázist egy másik program már használja: %1\n"
                                   "Kiszolgáló nélkül egy adatbázist egyszerre csak egy program nyithat meg. Ha "
                                   "többen dolgoznak vele, Firebird-kiszolgálón keresztül érjék el (például "
                                   "localhost:%1).")
                        .arg(p.database),
                    int(isc_sqlcode(status)), long(isc_already_opened));
    // db is still 0 here, so fail skips its loss handling and throws the server's error.
    check(status);
    setAttachment(handle);
    // Cleared only after a successful attach; a failed reattach leaves lost set, so the next use
    // tries again.
    lost = false;
    if (afterAttach())
        afterAttach()();
}

void Connection::Impl::create(const ConnectionParams &p, int pageSize)
{
    const QByteArray path = fileNameBytes(p.database);
    const QByteArray dpb = dpbFor(p, pageSize);
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    isc_create_database(status, short(path.size()), path.constData(), &handle, short(dpb.size()), dpb.constData(), 0);
    check(status);
    setAttachment(handle);
    if (afterAttach())
        afterAttach()();
}

void Connection::Impl::setAttachment(isc_db_handle handle) noexcept
{
    // The stop path can cancel only on a published handle; generation changes on every attach,
    // create and detach.
    if (handle)
        workStop.publish(handle);
    else
        workStop.withdraw();
    db = handle;
    ++generation;
}

void Connection::Impl::detach() noexcept
{
    // Both transactions end before the detach; the detach runs on a local copy because db is
    // already 0, and its status is ignored.
    rollbackTr(side);
    rollbackTr(tr);   // the stop path may still cut it short
    const isc_db_handle handle = db;
    setAttachment(0);
    ISC_STATUS_ARRAY status;
    isc_db_handle detached = handle;
    isc_detach_database(status, &detached);
}

const QString &Connection::Impl::lostText() const
{
    // Explicit-transaction work, its lost flag or an own write gives the message for lost writes;
    // anything else gives the one for a failed read.
    return tr || trLost || ownWrite ? kConnectionLost : kConnectionLostReading;
}

void Connection::Impl::fail(const ISC_STATUS *status)
{
    // Only an attached connection is checked for loss; any other failure pings once through alive.
    if (db && (isConnectionLoss(status) || !alive())) {
        dropLost();
        throw Error(lostText(), int(isc_sqlcode(status)), long(status[1]), true);
    }
    throwStatus(status);
}

void Connection::Impl::check(const ISC_STATUS *status)
{
    if (failed(status))
        fail(status);
}

bool Connection::Impl::alive() noexcept
{
    ISC_STATUS_ARRAY status;
    fb_ping(status, &db);
    // Only a ping that fails as a connection loss counts as dead; any other ping error counts as
    // alive.
    return !(failed(status) && isConnectionLoss(status));
}

void Connection::Impl::dropLost() noexcept
{
    // Only the explicit transaction is marked lost; a side transaction just ends with the
    // attachment.
    if (tr)
        trLost = true;
    // Close our side of the dead attachment first: the server may never
    // answer a rollback or detach sent over it, and it rolls the
    // transaction back by itself.
    if (db) {
        ISC_STATUS_ARRAY status;
        fb_cancel_operation(status, &db, fb_cancel_abort);
    }
    detach();
    lost = true;
}

void Connection::Impl::ensureAttached()
{
    if (workStop.stopped())
        throwStopped();
    if (trLost)
        throw Error(lostText(), 0, 0, true);
    if (db)
        return;
    // Never opened, or closed on purpose: nothing to reattach to.
    if (!lost)
        throwNotConnected();
    try {
        attach(params);
    } catch (const Error &e) {
        // A failed reattach keeps the server's codes but gets the reconnect-failed text.
        throw Error(reconnectFailedText(e), e.sqlCode(), e.gdsCode(), true);
    }
}

void Connection::Impl::startTr(isc_tr_handle &handle, int lockTimeoutSeconds, TransactionMode mode)
{
    const bool waits = mode == TransactionMode::Waiting;
    QByteArray tpb = waits ? QByteArray(kWaitingTpb, int(sizeof kWaitingTpb))
                           : QByteArray(kCheckingTpb, int(sizeof kCheckingTpb));
    // The transaction's own limit, else the connection's; 0 waits without limit.
    const int limit = lockTimeoutSeconds > 0 ? lockTimeoutSeconds : params.lockTimeout;
    // Only a waiting transaction takes a lock timeout. With lockTimeoutSeconds 0 and a connection
    // timeout of 10, the bytes 10, 0, 0, 0 follow the tag and length 4.
    if (waits && limit > 0) {   // tag, length, little-endian value
        const quint32 seconds = quint32(limit);
        tpb += char(isc_tpb_lock_timeout);
        tpb += char(4);
        for (int i = 0; i < 4; ++i)
            tpb += char((seconds >> (8 * i)) & 0xff);
    }
    ISC_STATUS_ARRAY status;
    isc_start_transaction(status, &handle, 1, &db, short(tpb.size()), tpb.constData());
    check(status);
}

void Connection::Impl::commitTr(isc_tr_handle &handle, bool wrote)
{
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &handle);
    if (!failed(status))
        return;
    // Only a transaction that wrote, on a live handle, losing the connection gets the
    // unknown-outcome error; every other failure goes through fail.
    if (wrote && db && isConnectionLoss(status)) {
        dropLost();
        throw Error(kCommitOutcomeUnknown, int(isc_sqlcode(status)), long(status[1]), true)
            .setOutcomeUnknown();
    }
    fail(status);
}

void Connection::Impl::rollbackTr(isc_tr_handle &handle) noexcept
{
    if (!handle)
        return;
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &handle);
    // Zeroed even when the rollback failed, so the handle is never used again; errors are ignored.
    handle = 0;
}

} // namespace db
