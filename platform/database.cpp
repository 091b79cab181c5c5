/*
 * Wraps the Firebird client API in Error, Connection, Transaction, Field and Statement.
 * Connection::Impl owns the attachment and the explicit transaction, plus a generation number that
 * changes on every attach, create, close and drop. A statement keeps the generation it was
 * prepared on and treats its handle as gone when the two differ. It prepares on first use, runs in
 * the explicit transaction or one of its own, binds parameters through buffers it owns and decodes
 * fetched rows into Fields. A lost attachment is dropped so that the next use attaches again,
 * except inside the transaction that lost it.
 */
#include "platform/database.h"

#include "platform/singleprecision.h"

#include "platform/clock.h"
#include "platform/latin2.h"

#include <QScopedValueRollback>
#include <QStringDecoder>

#include <ibase.h>

#include <atomic>
#include <cmath>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace db {

// ---------------------------------------------------------------------------
// Errors

Error::Error(const QString &message, int sqlCode, long gdsCode, bool connectionLost)
    : std::runtime_error(message.toStdString()),
      m_message(message),
      m_sqlCode(sqlCode),
      m_gdsCode(gdsCode),
      m_connectionLost(connectionLost)
{
}

namespace {

// An error vector starts with 1 (isc_arg_gds) followed by a nonzero code; 1 followed by 0 means
// success.
bool failed(const ISC_STATUS *status)
{
    return status[0] == 1 && status[1] != 0;
}

// One part of an engine text: the engine's own words and the database's
// texts are ISO-8859-2, while what the operating system adds (its reason for
// a failed file operation, a file name) comes in the system's encoding, UTF-8.
// A part that is valid UTF-8 is read as such, any other as ISO-8859-2 (a
// Hungarian word in ISO-8859-2 is practically never valid UTF-8).
QString decodeEnginePart(const char *bytes, int length)
{
    // A pure-ASCII part skips the UTF-8 try, since ISO-8859-2 reads it the same. The decoder is
    // stateless, so hasError() concerns this part alone.
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i)
        ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(QByteArrayView(bytes, length));
        if (!utf8.hasError())
            return text;
    }
    return latin2::decode(bytes, length);
}

// The engine's message, one line per part, each part decoded on its own.
QString statusText(const ISC_STATUS *status)
{
    QString text;
    const ISC_STATUS *pv = status;
    char buf[1024];
    // Each call to fb_interpret() writes one message into buf and moves pv on to the next; it
    // returns 0 once the vector is used up.
    while (fb_interpret(buf, sizeof buf, &pv)) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += decodeEnginePart(buf, int(std::strlen(buf)));
    }
    return text;
}

// Whether one of the codes appears anywhere in the status vector:
// (isc_arg_gds code | isc_arg_* value)... isc_arg_end.
bool hasCode(const ISC_STATUS *status, std::initializer_list<ISC_STATUS> codes)
{
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = p[0];
        if (kind == isc_arg_gds)
            for (const ISC_STATUS code : codes)
                if (p[1] == code)
                    return true;
        // A cstring argument takes three slots (kind, length, pointer) and any other kind takes
        // two. So {gds, X, string, P, end} visits gds and string, compares only X, and stops at
        // end.
        p += kind == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

// The text arguments of the status vector (constraint and table names, ...).
QStringList statusNames(const ISC_STATUS *status)
{
    QStringList names;
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = p[0];
        // isc_arg_string has a zero-terminated text in the next slot; isc_arg_cstring has a length
        // and then a pointer.
        if (kind == isc_arg_string) {
            const char *text = reinterpret_cast<const char *>(p[1]);
            if (text)
                names << decodeEnginePart(text, int(std::strlen(text)));
        } else if (kind == isc_arg_cstring) {
            const char *text = reinterpret_cast<const char *>(p[2]);
            if (text)
                names << decodeEnginePart(text, int(p[1]));
        }
        p += kind == isc_arg_cstring ? 3 : 2;
    }
    return names;
}

[[noreturn]] void throwStatus(const ISC_STATUS *status)
{
    throw errorFromStatus(status);
}

// Whether the status says the attachment is gone: the network or the server
// went away, or the attachment was shut down or killed.
bool isConnectionLoss(const ISC_STATUS *status)
{
    // Any of these codes anywhere in the vector counts, not only the first.
    return hasCode(status, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_conn_lost,
                            isc_lost_db_connection, isc_att_shutdown, isc_shutdown, isc_bad_db_handle});
}

// lostText() picks this text for work in the explicit transaction, in a lost one, or in a
// statement that was to write.
const QString kConnectionLost = QStringLiteral(
    "Megszakadt a kapcsolat az adatbázissal (a kiszolgáló vagy a hálózat nem érhető el). A művelet nem történt "
    "meg, semmi sem került félig az adatbázisba. A következő művelet újra kapcsolódik.");

// The same when the work that went with the connection was a read of its own.
const QString kConnectionLostReading = QStringLiteral(
    "Megszakadt a kapcsolat az adatbázissal (a kiszolgáló vagy a hálózat nem érhető el): az adatokat nem sikerült "
    "beolvasni. Ez semmit sem változtatott az adatbázisban. A következő művelet újra kapcsolódik.");

// The connection went while the server was committing: it may have committed.
const QString kCommitOutcomeUnknown = QStringLiteral(
    "Megszakadt a kapcsolat az adatbázissal (a kiszolgáló vagy a hálózat nem érhető el) a művelet véglegesítése "
    "közben. Nem tudható, hogy a művelet bekerült-e az adatbázisba: mielőtt megismételné, ellenőrizze, hogy "
    "megtörtént-e! A következő művelet újra kapcsolódik.");

// Attaching again failed (the server is still down): our words first, the
// server's own text at most as a second, labelled line.
QString reconnectFailedText(const Error &e)
{
    QString text = QStringLiteral("Az adatbázis-kapcsolat nem állt helyre, próbálja újra később.");
    // A gds code of 0 marks an Error this file made itself, and isc_already_opened comes with
    // attach()'s own message, so both are appended as they are. A server text is first simplified
    // to one line and labelled.
    if (e.gdsCode() == 0 || e.gdsCode() == long(isc_already_opened))
        return text + QLatin1Char('\n') + e.message();   // already ours
    QString server = e.message().simplified();
    if (!server.isEmpty())
        text += QStringLiteral("\nA kiszolgáló üzenete: ") + server;
    return text;
}

std::function<void()> &afterAttach()
{
    // One callback serves the whole process. It runs after each successful attach or create,
    // including the automatic attach after a loss.
    static std::function<void()> callback;
    return callback;
}

void check(const ISC_STATUS *status)
{
    if (failed(status))
        throwStatus(status);
}

[[noreturn]] void throwNotConnected()
{
    throw Error(QStringLiteral("Nincs kapcsolat az adatbázissal."));
}

// The work on the connection was ended (Connection::stopWork).
[[noreturn]] void throwStopped()
{
    // The gds code isc_cancelled lets callers tell this stop apart from other errors.
    throw Error(QStringLiteral("A műveletet a program leállítása megszakította."), 0, long(isc_cancelled));
}

// Read committed, record version, wait on locks.
const char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                     isc_tpb_wait};

// Modified Julian day of 17 November 1858, Firebird's day zero.
constexpr qint64 kFirebirdEpochJd = 2400001;

ISC_TIMESTAMP toIscTimestamp(const QDateTime &dt)
{
    ISC_TIMESTAMP ts;
    // Firebird counts days from its epoch: a date of Julian day 2400001 is stored as 0, and Julian
    // day 2460372 as 60371.
    ts.timestamp_date = ISC_DATE(dt.date().toJulianDay() - kFirebirdEpochJd);
    const QTime t = dt.time();
    // Firebird times are in tenths of a millisecond: 09:30:15 is 34215000 ms and goes as
    // 342150000.
    ts.timestamp_time = ISC_TIME((qint64(t.msecsSinceStartOfDay())) * 10);
    return ts;
}

QDate fromIscDate(ISC_DATE d)
{
    return QDate::fromJulianDay(qint64(d) + kFirebirdEpochJd);
}

QTime fromIscTime(ISC_TIME t)
{
    // The integer division drops the tenth of a millisecond, which a QTime cannot hold.
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

} // namespace

Error errorFromStatus(const std::intptr_t *status)
{
    // The gds code kept is the vector's first one, status[1].
    Error e(statusText(status), int(isc_sqlcode(status)), long(status[1]));
    // These flags look at every code in the vector, so a conflict reported under a more general
    // first code still counts.
    e.m_conflict = hasCode(status, {isc_deadlock, isc_update_conflict, isc_lock_conflict, isc_lock_timeout});
    e.m_duplicateKey = hasCode(status, {isc_unique_key_violation, isc_no_dup});
    e.m_names = statusNames(status);
    return e;
}

// ---------------------------------------------------------------------------
// Connection

struct Connection::Impl {
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;   // the explicit transaction
    ConnectionParams params;
    quint64 generation = 1; // changes whenever the attachment changes
    quint64 trNumber = 0;   // of the explicit transaction (see transactionNumber)
    quint64 trStarted = 0;  // explicit transactions started on this connection
    bool lost = false;      // the server dropped the attachment: attach again on the next use
    // The attachment went inside the explicit transaction: nothing runs on
    // this connection until that transaction is rolled back.
    bool trLost = false;
    // Connection::stopWork was called (from any thread): nothing more runs.
    std::atomic<bool> stopped{false};
    // A statement that writes runs in a transaction of its own. Work in the
    // explicit transaction, or such a statement, is work that was to write:
    // a lost connection says it did not happen; any other read says that the
    // data could not be read and nothing changed.
    bool ownWrite = false;
    // A lost transaction counts like a live one here, so work begun in it is still reported as not
    // carried out after the drop.
    const QString &lostText() const { return tr || trLost || ownWrite ? kConnectionLost : kConnectionLostReading; }

    void attach(const ConnectionParams &p);

    // Throws the status as an Error; a lost connection is dropped here and
    // reported in Hungarian.
    [[noreturn]] void fail(const ISC_STATUS *status)
    {
        // A failure counts as a lost connection when its codes say so, or when a ping now fails
        // with a loss. Either way the attachment is dropped and the error carries connectionLost.
        // Without an attachment, or with one that still answers, the engine's own error is thrown.
        if (db && (isConnectionLoss(status) || !alive())) {
            dropLost();
            throw Error(lostText(), int(isc_sqlcode(status)), long(status[1]), true);
        }
        throwStatus(status);
    }
    void check(const ISC_STATUS *status)
    {
        if (failed(status))
            fail(status);
    }

    // Whether the attachment still answers. Through the server an error of a
    // killed attachment may come back as another one (a cursor close sent
    // with the next request fails first), so every failure asks once.
    bool alive() noexcept
    {
        // A ping that fails for any other reason still counts as alive, so only a clear loss drops
        // the attachment.
        ISC_STATUS_ARRAY status;
        fb_ping(status, &db);
        return !(failed(status) && isConnectionLoss(status));
    }

    // Forgets the dead attachment; its statements re-prepare on the next attachment.
    void dropLost() noexcept
    {
        // The transaction is marked lost before rollbackTr() clears its handle. ensureAttached()
        // and commit() then refuse to run until rollback().
        if (tr)
            trLost = true;
        // Close our side of the dead attachment first: the server may never
        // answer a rollback or detach sent over it, and it rolls the
        // transaction back by itself.
        if (db) {
            ISC_STATUS_ARRAY status;
            fb_cancel_operation(status, &db, fb_cancel_abort);
        }
        // The results of the rollback and the detach are ignored, since the attachment is gone
        // either way. The generation bump makes every statement of the old attachment prepare
        // again.
        rollbackTr(tr);
        ISC_STATUS_ARRAY status;
        isc_detach_database(status, &db);
        db = 0;
        tr = 0;
        lost = true;
        ++generation;
    }

    // Before every use: a lost connection attaches again with the same
    // parameters, but never inside the transaction that lost it (its first
    // statements are gone with the attachment; the rest must not run alone).
    void ensureAttached()
    {
        // The order matters: a stop always wins, then a lost transaction, then a live attachment
        // returns at once. Without an attachment, only a lost one is attached again; a connection
        // never opened, or closed on purpose, throws.
        if (stopped)
            throwStopped();
        if (trLost)
            throw Error(lostText(), 0, 0, true);
        if (db)
            return;
        if (!lost)
            throwNotConnected();
        try {
            attach(params);
        } catch (const Error &e) {
            // A failed reconnect is itself marked as connection lost, with our text first and the
            // server's text second.
            throw Error(reconnectFailedText(e), e.sqlCode(), e.gdsCode(), true);
        }
    }

    void startTr(isc_tr_handle &handle, int lockTimeoutSeconds = 0, const QStringList &protectedReads = {})
    {
        QByteArray tpb(kTpb, int(sizeof kTpb));
        // Each table reserved for protected read: tag, length, name, mode.
        for (const QString &table : protectedReads) {
            // Each table adds tag, length byte, name and mode: "orders" becomes isc_tpb_lock_read,
            // 6, "ORDERS", isc_tpb_protected. The one-byte length and the 31-byte check bound the
            // name, and an empty name is refused.
            const QByteArray name = table.toUpper().toLatin1();
            if (name.isEmpty() || name.size() > 31)
                throw Error(QStringLiteral("Érvénytelen táblanév a tranzakció foglalásában: %1").arg(table));
            tpb += char(isc_tpb_lock_read);
            tpb += char(name.size());
            tpb += name;
            tpb += char(isc_tpb_protected);
        }
        // The transaction's own limit, else the connection's; 0 waits without limit.
        const int limit = lockTimeoutSeconds > 0 ? lockTimeoutSeconds : params.lockTimeout;
        // For 30 seconds the tail is isc_tpb_lock_timeout, 4, 30, 0, 0, 0.
        if (limit > 0) {   // tag, length, little-endian value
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
    // A commit that loses the connection may have been carried out by the
    // server before it went: `wrote` says whether the transaction wrote
    // anything, and then the outcome is reported as unknown.
    void commitTr(isc_tr_handle &handle, bool wrote)
    {
        ISC_STATUS_ARRAY status;
        isc_commit_transaction(status, &handle);
        if (!failed(status))
            return;
        // Only a transaction that wrote can end with an unknown outcome. Otherwise fail() decides
        // between a lost connection, dropped as usual, and the engine's own error.
        if (wrote && db && isConnectionLoss(status)) {
            dropLost();
            throw Error(kCommitOutcomeUnknown, int(isc_sqlcode(status)), long(status[1]), true)
                .setOutcomeUnknown();
        }
        fail(status);
    }
    void rollbackTr(isc_tr_handle &handle) noexcept
    {
        if (!handle)
            return;
        ISC_STATUS_ARRAY status;
        isc_rollback_transaction(status, &handle);
        // The handle is cleared even when the rollback fails, so no later call uses a dead
        // transaction.
        handle = 0;
    }
};

namespace {

QByteArray dpbFor(const ConnectionParams &params, int pageSize = 0)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    // Each text item is a tag, a length byte and the value. enc() converts the value with
    // latin2::encodeLossy() and keeps at most 255 bytes, so that the length fits its byte.
    auto add = [&dpb](char tag, const QByteArray &value) {
        dpb.append(tag);
        dpb.append(char(value.size()));
        dpb.append(value);
    };
    auto enc = [](const QString &s) { return latin2::encodeLossy(s).left(255); };
    if (!params.userName.isEmpty())
        add(isc_dpb_user_name, enc(params.userName));
    if (!params.password.isEmpty())
        add(isc_dpb_password, enc(params.password));
    if (!params.role.isEmpty())
        add(isc_dpb_sql_role_name, enc(params.role));
    // With character set NONE the server passes bytes through unconverted; this file encodes and
    // decodes ISO-8859-2 itself.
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
    // This item has zero length: it only marks the file name as UTF-8.
    dpb.append(char(0));
    return dpb;
}

// "host:/path" or "/path" as the client wants it with isc_dpb_utf8_filename.
QByteArray fileNameBytes(const QString &database)
{
    const QByteArray bytes = database.toUtf8();
    // The length goes to the client as a short, so a longer name is refused here.
    if (bytes.size() > std::numeric_limits<short>::max())
        throw Error(QStringLiteral("Az adatbázis neve túl hosszú: %1").arg(database));
    return bytes;
}

} // namespace

Connection::Connection() : m_impl(std::make_unique<Impl>()) {}

Connection::~Connection()
{
    // Closing rolls back any explicit transaction still open.
    close();
}

void Connection::Impl::attach(const ConnectionParams &p)
{
    const QByteArray path = fileNameBytes(p.database);
    const QByteArray dpb = dpbFor(p);
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    isc_attach_database(status, short(path.size()), path.constData(), &handle, short(dpb.size()), dpb.constData());
    // A file already opened by another program gets its own message, naming the file and pointing
    // to access through a server, with isc_already_opened as its gds code.
    if (failed(status) && hasCode(status, {isc_already_opened}))
        throw Error(QStringLiteral("Az adatbázist egy másik program már használja: %1\n"
                                   "Kiszolgáló nélkül egy adatbázist egyszerre csak egy program nyithat meg. Ha "
                                   "többen dolgoznak vele, Firebird-kiszolgálón keresztül érjék el (például "
                                   "localhost:%1).")
                        .arg(p.database),
                    int(isc_sqlcode(status)), long(isc_already_opened));
    check(status);
    // Only a successful attach stores the handle, clears lost and bumps the generation; the
    // after-attach callback runs last.
    db = handle;
    lost = false;
    ++generation;
    if (afterAttach())
        afterAttach()();
}

void Connection::open(const ConnectionParams &params)
{
    close();
    // A stopped connection can be opened again. The parameters are stored only after the attach
    // succeeds.
    m_impl->stopped = false;
    m_impl->attach(params);
    m_impl->params = params;
}

void Connection::createDatabase(const ConnectionParams &params, int pageSize)
{
    close();
    m_impl->stopped = false;
    const QByteArray path = fileNameBytes(params.database);
    const QByteArray dpb = dpbFor(params, pageSize);
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    // The dialect argument is 0, since the DPB from dpbFor() carries the dialect.
    isc_create_database(status, short(path.size()), path.constData(), &handle, short(dpb.size()), dpb.constData(), 0);
    check(status);
    m_impl->db = handle;
    m_impl->params = params;
    ++m_impl->generation;
    if (afterAttach())
        afterAttach()();
}

void Connection::close()
{
    m_impl->lost = false;   // closed on purpose: no attaching again
    m_impl->trLost = false;
    if (!m_impl->db)
        return;
    // The explicit transaction is rolled back before detaching, and the result of the detach is
    // ignored.
    m_impl->rollbackTr(m_impl->tr);
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &m_impl->db);
    m_impl->db = 0;
    ++m_impl->generation;
}

void Connection::cancelOperation()
{
    // fb_cancel_raise makes the call now running fail with a cancel error, while the attachment
    // stays.
    ISC_STATUS_ARRAY status;
    if (m_impl->db)
        fb_cancel_operation(status, &m_impl->db, fb_cancel_raise);
}

void Connection::stopWork(bool dropLink)
{
    // stopped is set first, so the owning thread's next ensureAttached(), commit() or fetch in
    // next() throws. With dropLink, fb_cancel_abort also ends the attachment; otherwise only the
    // running call is cancelled.
    m_impl->stopped = true;
    // Read while the owning thread may be using it: the client library
    // answers a handle whose attachment has just gone with an error.
    isc_db_handle handle = std::atomic_ref<isc_db_handle>(m_impl->db).load();
    if (!handle)
        return;
    ISC_STATUS_ARRAY status;
    fb_cancel_operation(status, &handle, dropLink ? fb_cancel_abort : fb_cancel_raise);
}

bool Connection::isOpen() const
{
    return m_impl->db != 0;
}

bool Connection::isLost() const
{
    return m_impl->lost;
}

void setAfterAttach(std::function<void()> callback)
{
    afterAttach() = std::move(callback);
}

const ConnectionParams &Connection::params() const
{
    return m_impl->params;
}

void Connection::startTransaction(int lockTimeoutSeconds, const QStringList &protectedReads)
{
    m_impl->ensureAttached();
    if (m_impl->tr)
        throw Error(QStringLiteral("Már folyamatban van egy tranzakció."));
    m_impl->startTr(m_impl->tr, lockTimeoutSeconds, protectedReads);
    // The counter only grows: the first explicit transaction is number 1, and 0 stays free to mean
    // none.
    m_impl->trNumber = ++m_impl->trStarted;
}

void Connection::commit()
{
    if (m_impl->stopped)
        throwStopped();
    if (m_impl->trLost)
        throw Error(m_impl->lostText(), 0, 0, true);   // the server has rolled it back
    if (!m_impl->tr)
        throw Error(QStringLiteral("Nincs folyamatban tranzakció."));
    // A commit of the explicit transaction always counts as having written, so losing the
    // connection during it gives an unknown outcome.
    m_impl->commitTr(m_impl->tr, true);
}

void Connection::rollback()
{
    m_impl->rollbackTr(m_impl->tr);
    m_impl->trLost = false;   // over: the next use may attach again
}

bool Connection::inTransaction() const
{
    // A lost transaction still counts until rollback(), so callers keep treating their work as one
    // unit and roll it back.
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
    // Without an explicit transaction the statement runs in one of its own. ownWrite stays true
    // until return, so a lost connection is reported as work not carried out.
    const bool own = !m_impl->tr;
    const QScopedValueRollback writing(m_impl->ownWrite, true);
    isc_tr_handle tr = m_impl->tr;
    if (own)
        m_impl->startTr(tr);
    ISC_STATUS_ARRAY status;
    isc_dsql_execute_immediate(status, &m_impl->db, &tr, 0, text->constData(), ushort(m_impl->params.dialect),
                               nullptr);
    if (failed(status)) {
        // The own transaction is rolled back before fail() throws.
        if (own)
            m_impl->rollbackTr(tr);
        m_impl->fail(status);
    }
    if (own)
        m_impl->commitTr(tr, true);
    return 0;
}

// ---------------------------------------------------------------------------
// Transaction

Transaction::Transaction(Connection &connection, int lockTimeoutSeconds, const QStringList &protectedReads)
    : m_connection(connection)
{
    m_connection.startTransaction(lockTimeoutSeconds, protectedReads);
    // m_active is set only after the start succeeded, so the destructor rolls back only a
    // transaction that exists and is still uncommitted.
    m_active = true;
}

Transaction::~Transaction()
{
    if (m_active)
        m_connection.rollback();
}

void Transaction::commit()
{
    if (!m_active)
        throw Error(QStringLiteral("Nincs folyamatban tranzakció."));
    // m_active clears only after a successful commit, so after a failed one the destructor still
    // rolls back.
    m_connection.commit();
    m_active = false;
}

void Transaction::rollback()
{
    if (m_active)
        m_connection.rollback();
    m_active = false;
}

// ---------------------------------------------------------------------------
// Fields

QString Field::asString() const
{
    if (m_null)
        return QString();
    switch (m_type) {
    case FieldType::Float:
        // With 15 significant digits, 0.1 reads back as "0.1" rather than its binary tail.
        return QString::number(m_value.toDouble(), 'g', 15);
    case FieldType::Blob:
        return latin2::decode(m_value.toByteArray());
    case FieldType::Timestamp:
        // Timestamps use the program's shared date-time text; dates use the locale's short format.
        return applocale::dateTimeText(m_value.toDateTime());
    case FieldType::Date:
        return applocale::locale().toString(m_value.toDate(), QLocale::ShortFormat);
    default:
        return m_value.toString();
    }
}

qint32 Field::asInteger() const
{
    if (m_null)
        return 0;
    double v = 0;
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::Boolean:
        // Every type is first brought to a double and range-checked once: 2147483647.6 rounds to
        // 2147483648 and is refused.
        v = double(m_value.toLongLong());
        break;
    case FieldType::Float:
        // std::round rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        v = std::round(m_value.toDouble());
        break;
    default: {
        bool ok = false;
        // Any other type is parsed as trimmed text; a text that is no whole number, such as "1.5",
        // throws.
        const qint64 i = m_value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw Error(QStringLiteral("A(z) „%1” mező értéke nem egész szám: „%2”").arg(m_name, m_value.toString()));
        v = double(i);
    }
    }
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        throw Error(QStringLiteral("A(z) „%1” mező értéke nem fér el egész számként.").arg(m_name));
    return qint32(v);
}

double Field::asFloat() const
{
    // Null reads as 0, as in asInteger().
    if (m_null)
        return 0;
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Boolean:
        return m_value.toDouble();
    default: {
        bool ok = false;
        const double d = m_value.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw Error(QStringLiteral("A(z) „%1” mező értéke nem szám: „%2”").arg(m_name, m_value.toString()));
        return d;
    }
    }
}

QDateTime Field::asDateTime() const
{
    if (m_null)
        return QDateTime();
    // A date alone becomes midnight of that day; a time alone is placed on 30 December 1899.
    if (m_type == FieldType::Date)
        return QDateTime(m_value.toDate(), QTime(0, 0));
    if (m_type == FieldType::Time)
        return QDateTime(QDate(1899, 12, 30), m_value.toTime());
    return m_value.toDateTime();
}

QByteArray Field::asBlob() const
{
    if (m_null)
        return QByteArray();
    if (m_type == FieldType::Blob)
        return m_value.toByteArray();
    // A non-blob value becomes its display text, encoded with latin2::encodeLossy().
    return latin2::encodeLossy(asString());
}

// ---------------------------------------------------------------------------
// Named parameters

ParsedSql parseNamedParams(const QString &sql)
{
    ParsedSql out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    auto isNameStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    // The text is copied unchanged, except that each :name outside quotes and comments becomes ?,
    // and its upper-cased name is added to names. "where a = :id and b = ':x'" gives "where a = ?
    // and b = ':x'" with names ["ID"]. A name used twice is listed twice.
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                // A doubled quote inside a quoted text belongs to it. An unterminated quote runs
                // to the end of the text.
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.sql += sql.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // A -- comment runs up to the newline, which the next step copies.
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            out.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += QLatin1Char('?');
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Statements

namespace {

struct SqldaDeleter {
    // XSQLDA blocks come from calloc, so they are freed with free().
    void operator()(XSQLDA *p) const { std::free(p); }
};
using SqldaPtr = std::unique_ptr<XSQLDA, SqldaDeleter>;

SqldaPtr makeSqlda(int n)
{
    // An n below 1 still gets one slot. calloc zeroes every field before version and sqln are set.
    const int count = n < 1 ? 1 : n;
    auto *p = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(count)));
    p->version = SQLDA_VERSION1;
    p->sqln = short(count);
    return SqldaPtr(p);
}

struct VarBuffer {
    QByteArray data;
    short ind = 0;
};

FieldType fieldTypeOf(const XSQLVAR &v)
{
    // The low bit of sqltype only marks a nullable column, so it is masked off.
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
    case SQL_VARYING:
        return FieldType::Text;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Scaled integers, such as NUMERIC(15,2), read as Float.
        return v.sqlscale < 0 ? FieldType::Float : FieldType::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Float;
    case SQL_TIMESTAMP:
        return FieldType::Timestamp;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_BLOB:
        return FieldType::Blob;
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    default:
        return FieldType::Unknown;
    }
}

ParamType paramTypeOf(const XSQLVAR &v)
{
    // Dates bind as timestamps; Time and Unknown fall back to Text.
    switch (fieldTypeOf(v)) {
    case FieldType::Integer:
    case FieldType::Boolean:
        return ParamType::Integer;
    case FieldType::Float:
        return ParamType::Float;
    case FieldType::Timestamp:
    case FieldType::Date:
        return ParamType::Timestamp;
    case FieldType::Blob:
        return ParamType::Blob;
    default:
        return ParamType::Text;
    }
}

// Parameter and field names are SQL identifiers: compare them without regard
// to case, quickly, since every parameter set and field read looks one up.
bool sameName(const QString &a, const QString &b)
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const QChar *pa = a.constData();
    const QChar *pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        // Equal code units pass at once, and ASCII letters are compared upper-cased. The first
        // difference involving a non-ASCII character hands the rest of both names to Qt's
        // case-insensitive comparison. "id" and "ID" match without leaving the loop.
        char16_t x = pa[i].unicode(), y = pb[i].unicode();
        if (x == y)
            continue;
        if (x >= 'a' && x <= 'z')
            x = char16_t(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char16_t(y - 32);
        if (x != y && (x > 127 || y > 127))
            return QStringView(pa + i, n - i).compare(QStringView(pb + i, n - i), Qt::CaseInsensitive) == 0;
        if (x != y)
            return false;
    }
    return true;
}

bool isTextVar(const XSQLVAR &v)
{
    const int t = v.sqltype & ~1;
    return t == SQL_TEXT || t == SQL_VARYING;
}

} // namespace

struct Statement::Impl {
    isc_stmt_handle handle = 0;
    // The attachment generation the handle was prepared on; 0 until the first prepare.
    quint64 generation = 0;
    int type = 0;
    SqldaPtr in;
    SqldaPtr out;
    std::vector<VarBuffer> inBuf;
    std::vector<VarBuffer> outBuf;
    std::vector<ISC_QUAD> blobIds;
    struct Described {
        short type;
        short length;
    };
    std::vector<Described> described; // input types as the server described them
    // The transaction of the current run when there is no explicit one.
    isc_tr_handle ownTr = 0;
    // Points either to ownTr or to the connection's explicit transaction.
    isc_tr_handle *tr = nullptr;   // the transaction the current run uses
    bool cursorOpen = false;
    bool singleton = false;        // INSERT ... RETURNING / EXECUTE PROCEDURE: one row from execute2
    bool singletonRead = false;
};

Statement::Statement(Connection &connection, QString sql, std::vector<ParamDecl> decls)
    : m_connection(connection), m_sql(std::move(sql)), m_decls(std::move(decls)), m_impl(std::make_unique<Impl>())
{
    // Each distinct name gets one Param, and each placeholder an index into m_params: "a = :x or b
    // = :x" gives one param X with positions [0, 0]. A name missing from the declarations starts
    // as Text with a null value.
    const ParsedSql parsed = parseNamedParams(m_sql);
    for (const QString &name : parsed.names) {
        int index = -1;
        for (int i = 0; i < int(m_params.size()); ++i)
            if (m_params[i].name() == name)
                index = i;
        if (index < 0) {
            ParamType type = ParamType::Text;
            bool declared = false;
            for (const auto &d : m_decls)
                if (sameName(d.name, name)) {
                    type = d.type;
                    declared = true;
                }
            m_params.emplace_back(name, type);
            if (!declared)
                m_params.back().setValue(QVariant()); // type settled at prepare
            index = int(m_params.size()) - 1;
        }
        m_positions.push_back(index);
    }
}

Statement::~Statement()
{
    auto &ci = m_connection.impl();
    // The statement is freed only on the attachment it was prepared on. A handle from an earlier
    // attachment went with it and is not sent.
    if (m_impl->handle && ci.db && m_impl->generation == ci.generation) {
        ISC_STATUS_ARRAY status;
        if (m_impl->cursorOpen)
            isc_dsql_free_statement(status, &m_impl->handle, DSQL_close);
        isc_dsql_free_statement(status, &m_impl->handle, DSQL_drop);
    }
    if (m_impl->ownTr && ci.db && m_impl->generation == ci.generation)
        ci.rollbackTr(m_impl->ownTr);
}

void Statement::prepare()
{
    ensurePrepared();
}

void Statement::ensurePrepared()
{
    auto &ci = m_connection.impl();
    ci.ensureAttached();
    // A handle from the current generation is reused as it is.
    if (m_impl->handle && m_impl->generation == ci.generation)
        return;
    // Any handle of an earlier attachment is gone with it.
    m_impl->handle = 0;
    m_impl->cursorOpen = false;
    m_impl->ownTr = 0;

    const ParsedSql parsed = parseNamedParams(m_sql);
    const auto text = latin2::encode(parsed.sql);
    if (!text)
        throw Error(QStringLiteral("Az SQL-szöveg nem írható le ISO-8859-2 karakterekkel."));

    ISC_STATUS_ARRAY status;
    isc_stmt_handle h = 0;
    isc_dsql_allocate_statement(status, &ci.db, &h);
    ci.check(status);

    // Preparing needs a transaction: the explicit one, or one of its own that is committed as
    // having written nothing.
    isc_tr_handle tr = ci.tr;
    const bool own = !tr;
    if (own)
        ci.startTr(tr);
    auto out = makeSqlda(1);
    isc_dsql_prepare(status, &tr, &h, 0, text->constData(), ushort(ci.params.dialect), out.get());
    if (failed(status)) {
        ISC_STATUS_ARRAY s2;
        isc_dsql_free_statement(s2, &h, DSQL_drop);
        if (own)
            ci.rollbackTr(tr);
        ci.fail(status);
    }
    if (own)
        ci.commitTr(tr, false);

    // From here on, a failure must also drop the statement handle before throwing.
    auto fail = [&](const ISC_STATUS *st) {
        ISC_STATUS_ARRAY s2;
        isc_dsql_free_statement(s2, &h, DSQL_drop);
        ci.fail(st);
    };

    // Statement type
    {
        const char items[] = {isc_info_sql_stmt_type};
        char buf[16];
        isc_dsql_sql_info(status, &h, sizeof items, items, sizeof buf, buf);
        if (failed(status))
            fail(status);
        m_impl->type = 0;
        // The info reply is a tag, a two-byte little-endian length and the value.
        if (buf[0] == isc_info_sql_stmt_type) {
            const short len = short(isc_vax_integer(buf + 1, 2));
            m_impl->type = int(isc_vax_integer(buf + 3, len));
        }
    }

    // Output
    if (out->sqld > out->sqln) {
        // The first describe had one slot, and sqld tells how many columns there are, so a large
        // enough SQLDA is described again.
        out = makeSqlda(out->sqld);
        isc_dsql_describe(status, &h, 1, out.get());
        if (failed(status))
            fail(status);
    }
    const int nOut = out->sqld;
    m_impl->outBuf.assign(nOut, VarBuffer());
    m_fields.clear();
    for (int i = 0; i < nOut; ++i) {
        XSQLVAR &v = out->sqlvar[i];
        const int t = v.sqltype & ~1;
        // A VARCHAR needs 2 more bytes for its length prefix. Every output is marked nullable, so
        // the server always writes the indicator that fetchRow() reads.
        int size = v.sqllen;
        if (t == SQL_VARYING)
            size += 2;
        m_impl->outBuf[i].data.resize(size < 1 ? 1 : size);
        v.sqldata = m_impl->outBuf[i].data.data();
        v.sqlind = &m_impl->outBuf[i].ind;
        v.sqltype = short(t | 1);
        // Field names are the upper-cased aliases; text fields keep their declared byte length.
        const QString name = latin2::decode(v.aliasname, v.aliasname_length).toUpper();
        m_fields.emplace_back(name, fieldTypeOf(v), isTextVar(v) ? int(v.sqllen) : 0);
    }

    // Input
    const int nIn = int(m_positions.size());
    auto in = makeSqlda(nIn);
    if (nIn > 0) {
        isc_dsql_describe_bind(status, &h, 1, in.get());
        if (failed(status))
            fail(status);
        // The placeholders counted in the text must match what the server describes. Otherwise the
        // handle is dropped and the error names the SQL.
        if (in->sqld != nIn) {
            ISC_STATUS_ARRAY s2;
            isc_dsql_free_statement(s2, &h, DSQL_drop);
            throw Error(QStringLiteral("A paraméterek száma nem egyezik: %1").arg(m_sql));
        }
    }
    in->sqld = short(nIn);
    // Parameters without a declared type take the server's.
    for (int i = 0; i < nIn; ++i) {
        // Undeclared parameters take the server's type and keep any value already set. A name
        // placed twice takes the type of its last place.
        Param &p = m_params[m_positions[i]];
        bool declared = false;
        for (const auto &d : m_decls)
            if (sameName(d.name, p.name()))
                declared = true;
        if (!declared) {
            const QVariant keep = p.value();
            p = Param(p.name(), paramTypeOf(in->sqlvar[i]));
            p.setValue(keep);
        }
    }
    m_impl->inBuf.assign(nIn, VarBuffer());
    m_impl->blobIds.assign(nIn, ISC_QUAD{});
    m_impl->described.clear();
    // The server's types and lengths are kept for binding nulls and checking text lengths, since
    // bindParams() rewrites sqlvar.
    for (int i = 0; i < nIn; ++i)
        m_impl->described.push_back({short(in->sqlvar[i].sqltype & ~1), in->sqlvar[i].sqllen});

    // Only a complete prepare stores the handle. After a failure handle stays 0, so the next call
    // prepares again.
    m_impl->handle = h;
    m_impl->generation = ci.generation;
    m_impl->in = std::move(in);
    m_impl->out = std::move(out);
}

Param &Statement::param(const QString &name)
{
    // Names match without regard to case; an unknown name throws.
    for (auto &p : m_params)
        if (sameName(p.name(), name))
            return p;
    throw Error(QStringLiteral("Ismeretlen paraméter: %1").arg(name));
}

bool Statement::hasParam(const QString &name) const
{
    for (const auto &p : m_params)
        if (sameName(p.name(), name))
            return true;
    return false;
}

void Statement::clearParams()
{
    for (auto &p : m_params)
        p.clear();
}

namespace {

QByteArray textOf(const Param &p)
{
    const QVariant &v = p.value();
    // Byte arrays go as they are and doubles as 15 significant digits. Anything else is encoded as
    // ISO-8859-2, or throws naming the first character that cannot be stored.
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    QString s;
    if (v.typeId() == QMetaType::Double)
        s = QString::number(v.toDouble(), 'g', 15);
    else
        s = v.toString();
    const auto bytes = latin2::encode(s);
    if (!bytes) {
        const QChar bad = latin2::firstUnencodable(s).value_or(QChar());
        throw Error(QStringLiteral("A(z) „%1” mező olyan karaktert tartalmaz, amely nem tárolható: „%2”.")
                        .arg(p.name(), QString(bad)));
    }
    return *bytes;
}

qint32 integerOf(const Param &p)
{
    const QVariant &v = p.value();
    bool ok = false;
    qint64 i = 0;
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        // NaN, infinity and out-of-range doubles are refused. Others round to the nearest integer,
        // with halves away from zero.
        if (!std::isfinite(d) || d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
            throw Error(QStringLiteral("A(z) „%1” mező értéke nem fér el egész számként: %2").arg(p.name()).arg(d));
        return qint32(std::llround(d));
    }
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QString:
        // Text is trimmed and parsed as a whole number, so "12" passes and "1.5" throws; other
        // types use QVariant's conversion.
        i = v.toString().trimmed().toLongLong(&ok);
        break;
    default:
        i = v.toLongLong(&ok);
    }
    if (!ok)
        throw Error(QStringLiteral("A(z) „%1” mező értéke nem egész szám: „%2”").arg(p.name(), v.toString()));
    if (i < std::numeric_limits<qint32>::min() || i > std::numeric_limits<qint32>::max())
        throw Error(QStringLiteral("A(z) „%1” mező értéke nem fér el egész számként: %2").arg(p.name()).arg(i));
    return qint32(i);
}

double floatOf(const Param &p)
{
    const QVariant &v = p.value();
    bool ok = false;
    // Texts are trimmed before parsing. Other types use QVariant's conversion, and a failed
    // conversion throws.
    const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("A(z) „%1” mező értéke nem szám: „%2”").arg(p.name(), v.toString()));
    return d;
}

QDateTime dateTimeOf(const Param &p)
{
    const QVariant &v = p.value();
    QDateTime dt;
    // A date becomes midnight of that day; an invalid result throws.
    if (v.typeId() == QMetaType::QDate)
        dt = QDateTime(v.toDate(), QTime(0, 0));
    else
        dt = v.toDateTime();
    if (!dt.isValid())
        throw Error(QStringLiteral("A(z) „%1” mező értéke nem dátum: „%2”").arg(p.name(), v.toString()));
    return dt;
}

} // namespace

void Statement::bindParams()
{
    auto &ci = m_connection.impl();
    XSQLDA *in = m_impl->in.get();
    for (int i = 0; i < int(m_positions.size()); ++i) {
        const Param &p = m_params[m_positions[i]];
        XSQLVAR &v = in->sqlvar[i];
        VarBuffer &buf = m_impl->inBuf[i];
        const auto described = m_impl->described[i];
        const bool describedText = described.type == SQL_TEXT || described.type == SQL_VARYING;
        v.sqlind = &buf.ind;
        // A null is sent with the server's own type and length. The buffer is sized for that
        // length plus room for a length prefix.
        if (p.isNull()) {
            buf.ind = -1;
            v.sqltype = short(described.type | 1);
            v.sqllen = described.length;
            buf.data.resize(16 + described.length + 2);
            v.sqldata = buf.data.data();
            continue;
        }
        buf.ind = 0;
        switch (p.type()) {
        case ParamType::Text: {
            const QByteArray bytes = textOf(p);
            // The length check applies only when the server described text. With length 10, a
            // value of 12 bytes throws, reporting the string's characters (or the bytes of a byte
            // array).
            if (describedText && bytes.size() > described.length) {
                const auto chars = p.value().typeId() == QMetaType::QByteArray ? bytes.size()
                                                                                : p.value().toString().size();
                throw Error(QStringLiteral("A(z) „%1” mező értéke túl hosszú: %2 karakter, legfeljebb %3 lehet.")
                                .arg(p.name())
                                .arg(chars)
                                .arg(described.length));
            }
            buf.data = bytes;
            // reserve(1) gives an empty text a real buffer for sqldata to point to.
            if (buf.data.isEmpty())
                buf.data.reserve(1);
            // Text always goes as fixed-length SQL_TEXT of exactly its byte count, whatever type
            // the server described.
            v.sqltype = SQL_TEXT + 1;
            v.sqlsubtype = 0;
            v.sqlscale = 0;
            v.sqllen = short(bytes.size());
            v.sqldata = buf.data.data();
            break;
        }
        case ParamType::Integer: {
            const qint32 value = integerOf(p);
            // Numbers are copied into the buffer in host byte order; sqldata points into buf,
            // which the statement keeps until the next bind.
            buf.data = QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
            v.sqltype = SQL_LONG + 1;
            v.sqlscale = 0;
            v.sqlsubtype = 0;
            v.sqllen = sizeof(qint32);
            v.sqldata = buf.data.data();
            break;
        }
        case ParamType::Float: {
            const double value = floatOf(p);
            buf.data = QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
            v.sqltype = SQL_DOUBLE + 1;
            v.sqlscale = 0;
            v.sqlsubtype = 0;
            v.sqllen = sizeof(double);
            v.sqldata = buf.data.data();
            break;
        }
        case ParamType::Date:
        case ParamType::Timestamp: {
            // Dates and timestamps both go as a TIMESTAMP.
            const ISC_TIMESTAMP ts = toIscTimestamp(dateTimeOf(p));
            buf.data = QByteArray(reinterpret_cast<const char *>(&ts), sizeof ts);
            v.sqltype = SQL_TIMESTAMP + 1;
            v.sqlscale = 0;
            v.sqlsubtype = 0;
            v.sqllen = sizeof(ISC_TIMESTAMP);
            v.sqldata = buf.data.data();
            break;
        }
        case ParamType::Blob: {
            const QByteArray bytes = textOf(p);
            ISC_STATUS_ARRAY status;
            isc_blob_handle bh = 0;
            ISC_QUAD &id = m_impl->blobIds[i];
            id = ISC_QUAD{};
            // The blob is created in the run's transaction, which beginRun() set. It is written in
            // 32768-byte segments, so 70000 bytes go as 32768, 32768 and 4464. Its id stays in
            // blobIds[i], which sqldata points to.
            isc_create_blob2(status, &ci.db, m_impl->tr, &bh, &id, 0, nullptr);
            ci.check(status);
            constexpr int kSegment = 32768;
            for (qsizetype off = 0; off < bytes.size(); off += kSegment) {
                const int len = int(qMin<qsizetype>(kSegment, bytes.size() - off));
                isc_put_segment(status, &bh, ushort(len), bytes.constData() + off);
                if (failed(status)) {
                    ISC_STATUS_ARRAY s2;
                    // A failed write cancels the half-written blob before the error is thrown.
                    isc_cancel_blob(s2, &bh);
                    ci.fail(status);
                }
            }
            isc_close_blob(status, &bh);
            ci.check(status);
            v.sqltype = SQL_BLOB + 1;
            v.sqlsubtype = 0;
            v.sqllen = sizeof(ISC_QUAD);
            v.sqldata = reinterpret_cast<ISC_SCHAR *>(&id);
            break;
        }
        }
    }
}

void Statement::fetchRow()
{
    auto &ci = m_connection.impl();
    XSQLDA *out = m_impl->out.get();
    for (int i = 0; i < out->sqld; ++i) {
        const XSQLVAR &v = out->sqlvar[i];
        Field &f = m_fields[i];
        // Null comes from the indicator, which every column has because prepare made them all
        // nullable.
        if (*v.sqlind < 0) {
            f.setNull();
            continue;
        }
        const char *d = v.sqldata;
        switch (v.sqltype & ~1) {
        case SQL_TEXT:
            // All sqllen bytes of a CHAR value are decoded.
            f.set(latin2::decode(d, v.sqllen));
            break;
        case SQL_VARYING: {
            short len;
            // A VARCHAR value starts with a two-byte length.
            std::memcpy(&len, d, 2);
            f.set(latin2::decode(d + 2, len));
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 value = 0;
            const int t = v.sqltype & ~1;
            if (t == SQL_SHORT) {
                short s;
                std::memcpy(&s, d, 2);
                value = s;
            } else if (t == SQL_LONG) {
                qint32 l;
                std::memcpy(&l, d, 4);
                value = l;
            } else {
                std::memcpy(&value, d, 8);
            }
            // A negative scale divides: 12345 with scale -2 reads as 123.45. A positive scale
            // multiplies the integer.
            if (v.sqlscale < 0)
                f.set(double(value) / std::pow(10.0, -v.sqlscale));
            else
                f.set(value * qint64(std::pow(10.0, v.sqlscale)));
            break;
        }
        case SQL_FLOAT: {
            float value;
            std::memcpy(&value, d, 4);
            f.set(DecimalOfSingle(value));
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double value;
            std::memcpy(&value, d, 8);
            f.set(value);
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, d, sizeof ts);
            f.set(QDateTime(fromIscDate(ts.timestamp_date), fromIscTime(ts.timestamp_time)));
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE date;
            std::memcpy(&date, d, sizeof date);
            f.set(fromIscDate(date));
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME time;
            std::memcpy(&time, d, sizeof time);
            f.set(fromIscTime(time));
            break;
        }
        case SQL_BOOLEAN:
            // Any nonzero byte reads as 1.
            f.set(qint64(static_cast<unsigned char>(d[0]) ? 1 : 0));
            break;
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, d, sizeof id);
            ISC_STATUS_ARRAY status;
            isc_blob_handle bh = 0;
            // The blob is read in the run's transaction. isc_segment means a segment did not fit
            // the buffer whole and more follows, and isc_segstr_eof ends the loop. Any other
            // failure closes the blob and throws.
            isc_open_blob2(status, &ci.db, m_impl->tr, &bh, &id, 0, nullptr);
            ci.check(status);
            QByteArray bytes;
            char segment[32768];
            for (;;) {
                unsigned short got = 0;
                const ISC_STATUS rc = isc_get_segment(status, &bh, &got, sizeof segment, segment);
                if (rc == 0 || rc == isc_segment) {
                    bytes.append(segment, got);
                    continue;
                }
                if (rc == isc_segstr_eof)
                    break;
                ISC_STATUS_ARRAY s2;
                isc_close_blob(s2, &bh);
                ci.fail(status);
            }
            isc_close_blob(status, &bh);
            f.set(bytes);
            break;
        }
        default:
            f.setNull();
        }
    }
}

void Statement::finishAutoTransaction(bool success)
{
    // Only a transaction the statement started itself is ended here, and m_impl->tr is cleared
    // either way.
    if (!m_ownTransaction)
        return;
    m_ownTransaction = false;
    auto &ci = m_connection.impl();
    m_impl->tr = nullptr;
    if (!success) {
        ci.rollbackTr(m_impl->ownTr);
        return;
    }
    try {
        // For a cursor, a commit lost with the connection is reported as a plain loss rather than
        // with an unknown outcome.
        ci.commitTr(m_impl->ownTr, !hasCursor());   // a select wrote nothing
    } catch (...) {
        ci.rollbackTr(m_impl->ownTr);   // frees the handle for the next run
        throw;
    }
}

bool Statement::hasCursor() const
{
    // Only select statements have cursors; every other type runs through execute2().
    return m_impl->type == isc_info_sql_stmt_select || m_impl->type == isc_info_sql_stmt_select_for_upd;
}

// Prepares when needed, joins the explicit transaction or starts one of its
// own, and binds the parameters (creating their blobs in that transaction).
void Statement::beginRun()
{
    ensurePrepared();
    auto &ci = m_connection.impl();
    m_rowsAffected = 0;
    ++m_runCount;
    // m_ownTransaction marks a run that must end its own transaction through
    // finishAutoTransaction().
    m_ownTransaction = !ci.tr;
    if (m_ownTransaction) {
        ci.startTr(m_impl->ownTr);
        m_impl->tr = &m_impl->ownTr;
    } else {
        m_impl->tr = &ci.tr;
    }
    try {
        bindParams();
    } catch (...) {
        // A binding error rolls back the own transaction, together with any blob created so far.
        finishAutoTransaction(false);
        throw;
    }
}

void Statement::open()
{
    // Opening again first closes the last run through close(), which commits its own transaction.
    if (m_open)
        close();
    m_rowNo = 0;
    ensurePrepared();
    auto &ci = m_connection.impl();
    // Statements without a cursor may write, so a lost connection during them is reported as work
    // not carried out. ownWrite returns to its value on leaving.
    const QScopedValueRollback writing(ci.ownWrite, ci.ownWrite || !hasCursor());
    beginRun();
    try {
        ISC_STATUS_ARRAY status;
        if (hasCursor()) {
            isc_dsql_execute(status, m_impl->tr, &m_impl->handle, 1, m_impl->in.get());
            ci.check(status);
            // execute() opens a cursor whose rows come through next(). execute2() delivers its
            // single row at once, and next() then takes it into the fields.
            m_impl->cursorOpen = true;
            m_impl->singleton = false;
        } else {
            isc_dsql_execute2(status, m_impl->tr, &m_impl->handle, 1, m_impl->in.get(),
                              m_impl->out->sqld > 0 ? m_impl->out.get() : nullptr);
            ci.check(status);
            m_impl->singleton = true;
            m_impl->singletonRead = false;
        }
        m_open = true;
        m_eof = false;
        // The first row is read here, so right after open() eof() says whether there is any row,
        // and the fields hold row 1.
        next();
        m_rowNo = m_eof ? 0 : 1;
    } catch (...) {
        // On an error, an open cursor is closed and the own transaction rolled back before
        // rethrowing; m_eof makes next() do nothing.
        if (m_impl->cursorOpen) {
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &m_impl->handle, DSQL_close);
            m_impl->cursorOpen = false;
        }
        m_open = false;
        m_eof = true;
        finishAutoTransaction(false);
        throw;
    }
}

void Statement::next()
{
    if (!m_open || m_eof)
        return;
    auto &ci = m_connection.impl();
    if (m_impl->generation != ci.generation) {
        // The connection went while the cursor was open.
        m_impl->cursorOpen = false;
        // Nothing is sent over the dead attachment: the cursor and the own transaction are only
        // forgotten before the lost-connection error is thrown.
        m_open = false;
        m_eof = true;
        m_ownTransaction = false;
        m_impl->ownTr = 0;
        m_impl->tr = nullptr;
        throw Error(ci.lostText(), 0, 0, true);
    }
    if (m_impl->singleton) {
        // A singleton gives its one row once, or no row at all when it has no outputs.
        if (m_impl->singletonRead || m_impl->out->sqld == 0) {
            m_eof = true;
            return;
        }
        m_impl->singletonRead = true;
        fetchRow();
        return;
    }
    // A stop is checked before each fetch from the server.
    if (ci.stopped)
        throwStopped();
    ISC_STATUS_ARRAY status;
    const ISC_STATUS rc = isc_dsql_fetch(status, &m_impl->handle, 1, m_impl->out.get());
    // The fetch returns 100 after the last row.
    if (rc == 100) {
        m_eof = true;
        return;
    }
    ci.check(status);
    fetchRow();
    ++m_rowNo;
}

void Statement::close()
{
    if (!m_open)
        return;
    const bool sameAttachment = m_impl->generation == m_connection.impl().generation;
    if (m_impl->cursorOpen) {
        ISC_STATUS_ARRAY status;
        // A cursor already closed by the end of its transaction is not an error here.
        if (sameAttachment)
            isc_dsql_free_statement(status, &m_impl->handle, DSQL_close);
        m_impl->cursorOpen = false;
    }
    m_open = false;
    m_eof = true;
    if (!sameAttachment) {
        // The attachment went while the statement was open: its transaction
        // went with it, and nothing is sent over the dead one (its handle
        // would only earn an error that hides the lost connection).
        m_ownTransaction = false;
        m_impl->ownTr = 0;
        m_impl->tr = nullptr;
        return;
    }
    // A live statement ends its own transaction with a commit. An error there is thrown with the
    // statement already closed.
    finishAutoTransaction(true);
}

StatementCloser::~StatementCloser() noexcept(false)
{
    // The closer was made with the count of exceptions then in flight. When that count is
    // unchanged the scope ends normally and a close error propagates; otherwise an error is
    // already leaving, and a close error is swallowed.
    if (std::uncaught_exceptions() == m_errorsInFlight) {
        m_statement.close();
        return;
    }
    try {
        m_statement.close();
    } catch (...) {   // leaving by an error: that error is the one reported
    }
}

int Statement::execute()
{
    run(true);
    return m_rowsAffected;
}

void Statement::executeUncounted()
{
    run(false);
}

void Statement::run(bool countRows)
{
    if (m_open)
        close();
    auto &ci = m_connection.impl();
    // Every run counts as writing for the lost-connection text.
    const QScopedValueRollback writing(ci.ownWrite, true);
    beginRun();
    try {
        ISC_STATUS_ARRAY status;
        if (hasCursor()) {
            // A select run for its effect (a row lock): fetch its rows and close it.
            isc_dsql_execute(status, m_impl->tr, &m_impl->handle, 1, m_impl->in.get());
            ci.check(status);
            // Every row is fetched into the fields and counted, so m_rowsAffected becomes the
            // select's row count.
            for (;;) {
                const ISC_STATUS rc = isc_dsql_fetch(status, &m_impl->handle, 1, m_impl->out.get());
                if (rc == 100)
                    break;
                if (failed(status)) {
                    ISC_STATUS_ARRAY s2;
                    isc_dsql_free_statement(s2, &m_impl->handle, DSQL_close);
                    ci.fail(status);
                }
                fetchRow();
                ++m_rowsAffected;
            }
            isc_dsql_free_statement(status, &m_impl->handle, DSQL_close);
        } else {
            // A statement with outputs, such as RETURNING or a procedure, gets its row into the
            // fields at once.
            const bool returning = m_impl->out->sqld > 0;
            isc_dsql_execute2(status, m_impl->tr, &m_impl->handle, 1, m_impl->in.get(),
                              returning ? m_impl->out.get() : nullptr);
            ci.check(status);
            if (returning)
                fetchRow();
            // executeUncounted() skips this extra info call.
            if (countRows)
                readRowsAffected();
        }
    } catch (...) {
        finishAutoTransaction(false);
        throw;
    }
    finishAutoTransaction(true);
}

// The insert, update and delete counts of the statement's last run (the
// caller's error handling ends its own transaction).
void Statement::readRowsAffected()
{
    ISC_STATUS_ARRAY status;
    const char items[] = {isc_info_sql_records};
    char buf[64];
    isc_dsql_sql_info(status, &m_impl->handle, sizeof items, items, sizeof buf, buf);
    m_connection.impl().check(status);
    // The reply is isc_info_sql_records and its two-byte length, then items of tag, two-byte
    // length and value up to isc_info_end. Insert, update and delete counts are summed and any
    // other count is skipped, so an update of 3 rows gives 3.
    if (buf[0] != isc_info_sql_records)
        return;
    const char *p = buf + 3;
    while (*p != isc_info_end && p < buf + sizeof buf) {
        const char item = *p++;
        const short len = short(isc_vax_integer(p, 2));
        p += 2;
        const ISC_LONG count = isc_vax_integer(p, len);
        p += len;
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count ||
            item == isc_info_req_delete_count)
            m_rowsAffected += int(count);
    }
}

const Field &Statement::field(int index) const
{
    // An index outside the fields throws.
    if (index < 0 || index >= int(m_fields.size()))
        throw Error(QStringLiteral("Ismeretlen mező: %1").arg(index));
    return m_fields[index];
}

const Field *Statement::findField(const QString &name) const
{
    // Names match without regard to case, and the first matching field wins.
    for (const auto &f : m_fields)
        if (sameName(f.name(), name))
            return &f;
    return nullptr;
}

const Field &Statement::field(const QString &name) const
{
    if (const Field *f = findField(name))
        return *f;
    throw Error(QStringLiteral("Ismeretlen mező: %1").arg(name));
}

QStringList Statement::fieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        names << f.name();
    return names;
}

void Statement::setFieldTitle(const QString &field, const QString &title)
{
    // A title replaces an earlier one for the same field; a new field name is stored upper-cased.
    for (auto &[f, t] : m_titles)
        if (sameName(f, field)) {
            t = title;
            return;
        }
    m_titles.emplace_back(field.toUpper(), title);
}

QString Statement::fieldTitle(const QString &field) const
{
    for (const auto &[f, t] : m_titles)
        if (sameName(f, field))
            return t;
    // A field without a title shows its own name.
    return field;
}

} // namespace db
