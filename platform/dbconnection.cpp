/*
 * Implements Connection's public calls as thin steps over Impl, which holds the handles and flags
 * they share. Opening or creating first closes any previous attachment and clears a previous stop,
 * then stores the parameters that later reattaches reuse. Transaction calls check the stop state
 * and the lost-transaction flag before touching a handle. Only cancelOperation and stopWork go to
 * workStop from another thread.
 */
#include "platform/dbconnection.h"

#include "platform/dbconnectionimpl.h"
#include "platform/dbstatus.h"
#include "platform/latin2.h"

#include <QScopedValueRollback>

namespace db {

using namespace status;

Connection::Connection() : m_impl(std::make_unique<Impl>()) {}

Connection::~Connection()
{
    close();
}

void Connection::open(const ConnectionParams &params)
{
    // Closing first rolls back and detaches the old attachment and clears its lost flags, and the
    // reset lifts an earlier stopWork so statements can run again.
    close();
    m_impl->workStop.reset();
    m_impl->attach(params);
    // Stored only after the attach succeeded, so a failed open keeps the old parameters;
    // ensureAttached reattaches with these.
    m_impl->params = params;
}

void Connection::createDatabase(const ConnectionParams &params, int pageSize)
{
    close();
    m_impl->workStop.reset();
    m_impl->create(params, pageSize);
    m_impl->params = params;
}

void Connection::dropDatabase()
{
    // Cleared so nothing attaches again after the drop, which leaves the connection closed whether
    // it succeeds or not.
    m_impl->lost = false;
    m_impl->trLost = false;
    if (!m_impl->db)
        throwNotConnected();
    m_impl->rollbackTr(m_impl->tr);
    isc_db_handle handle = m_impl->db;
    m_impl->workStop.withdraw();   // a cancel must not meet the drop
    ISC_STATUS_ARRAY status;
    isc_drop_database(status, &handle);
    // A cancel that came after the statement it was meant for had ended
    // waits for the next request: this one. The drop is asked again.
    if (failed(status) && hasCode(status, {isc_cancelled}))
        isc_drop_database(status, &handle);
    if (failed(status)) {
        const Error e = errorFromStatus(status);
        // On failure the connection is detached anyway, so it ends closed in both cases.
        m_impl->detach();
        throw e;
    }
    // The drop already ended the attachment, so no detach is sent; this withdraws the handle from
    // the stop path and bumps the generation.
    m_impl->setAttachment(0);
}

void Connection::close()
{
    m_impl->lost = false;   // closed on purpose: no attaching again
    m_impl->trLost = false;
    if (m_impl->db)
        m_impl->detach();
}

// ---------------------------------------------------------------------------
// The stop path: the only calls on a connection another thread may make.

void Connection::cancelOperation()
{
    m_impl->workStop.cancel();
}

void Connection::stopWork(bool dropLink)
{
    m_impl->workStop.stop(dropLink);
}

// ---------------------------------------------------------------------------

bool Connection::isOpen() const
{
    return m_impl->db != 0;
}

bool Connection::isLost() const
{
    return m_impl->lost;
}

const ConnectionParams &Connection::params() const
{
    return m_impl->params;
}

void Connection::startTransaction(int lockTimeoutSeconds, TransactionMode mode)
{
    m_impl->ensureAttached();
    if (m_impl->tr)
        throw Error(QStringLiteral("Már folyamatban van egy tranzakció."));
    m_impl->startTr(m_impl->tr, lockTimeoutSeconds, mode);
    // trStarted only grows, so the first explicit transaction gets 1, the second 2, and no number
    // repeats on this connection.
    m_impl->trNumber = ++m_impl->trStarted;
}

void Connection::startSideTransaction(TransactionMode mode, int lockTimeoutSeconds)
{
    m_impl->ensureAttached();
    if (m_impl->side)
        throw Error(QStringLiteral("Már folyamatban van egy tranzakció."));
    m_impl->startTr(m_impl->side, lockTimeoutSeconds, mode);
}

void Connection::commitSideTransaction()
{
    if (m_impl->workStop.stopped())
        throwStopped();
    if (!m_impl->side)
        throw Error(QStringLiteral("Nincs folyamatban tranzakció."));
    // Passing true means a commit that loses the connection reports its outcome as unknown.
    m_impl->commitTr(m_impl->side, true);
}

void Connection::rollbackSideTransaction() noexcept
{
    m_impl->rollbackTr(m_impl->side);
}

void Connection::commit()
{
    if (m_impl->workStop.stopped())
        throwStopped();
    // After a loss tr is already 0, so trLost is tested first to keep the lost transaction failing
    // as a whole.
    if (m_impl->trLost)
        throw Error(m_impl->lostText(), 0, 0, true);   // the server has rolled it back
    if (!m_impl->tr)
        throw Error(QStringLiteral("Nincs folyamatban tranzakció."));
    m_impl->commitTr(m_impl->tr, true);
}

void Connection::rollback()
{
    m_impl->rollbackTr(m_impl->tr);
    // Clearing trLost lets ensureAttached attach again on the next use.
    m_impl->trLost = false;   // over: the next use may attach again
}

bool Connection::inTransaction() const
{
    // Stays true after a loss, so callers still see a transaction that needs a rollback.
    return m_impl->tr != 0 || m_impl->trLost;
}

quint64 Connection::transactionNumber() const
{
    return m_impl->tr != 0 ? m_impl->trNumber : 0;
}

int Connection::executeImmediate(const QString &sql)
{
    m_impl->ensureAttached();
    const auto text = latin2::encode(sql);
    if (!text)
        throw Error(QStringLiteral("Az SQL-szöveg nem írható le ISO-8859-2 karakterekkel."));
    // Taken before ownWrite is set; the scoped rollback restores ownWrite on every exit, a throw
    // included, so lostText reports a lost connection here as lost write work.
    const bool own = !m_impl->running();
    const QScopedValueRollback writing(m_impl->ownWrite, true);
    // A local copy: when no transaction runs it is started here and never becomes the connection's
    // tr or side.
    isc_tr_handle tr = m_impl->running();
    if (own)
        m_impl->startTr(tr);
    ISC_STATUS_ARRAY status;
    isc_dsql_execute_immediate(status, &m_impl->db, &tr, 0, text->constData(), ushort(m_impl->params.dialect),
                               nullptr);
    if (failed(status)) {
        // The own transaction is rolled back before fail throws.
        if (own)
            m_impl->rollbackTr(tr);
        m_impl->fail(status);
    }
    if (own)
        m_impl->commitTr(tr, true);
    return 0;
}

} // namespace db
