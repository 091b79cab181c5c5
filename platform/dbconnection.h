#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace db {

// How a transaction meets other transactions' work in flight.
enum class TransactionMode {
    // Reads see the last committed version of a row and never wait; a write
    // to a row another transaction holds waits (within the lock timeout).
    Waiting,
    // Nothing waits: a read that reaches a row another transaction has
    // changed (or locked) and not yet committed fails at once as a conflict,
    // and so does such a write. A check read in it sees all the committed
    // work on the rows it visits, and fails on any work in flight on them.
    Checking,
};

struct ConnectionParams {
    QString database;   // "host:/path" through a server, "/path" through the embedded engine
    QString userName;
    QString password;
    QString role;
    int dialect = 1;
    int lockTimeout = 0;   // seconds a transaction waits for a row or object in use; 0: no limit
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void open(const ConnectionParams &params);
    void close();
    bool isOpen() const;
    // Asks the server to stop the statement running on this connection (from
    // another thread): it fails with "operation was cancelled", and work on
    // the connection may go on afterwards.
    void cancelOperation();
    // Ends the work on this connection, from any thread (the watcher of a
    // termination signal): the statement running, a wait for another user's
    // row included, is cancelled on the server and fails with "operation was
    // cancelled"; from then on every statement, fetch, transaction start and
    // commit fails the same way at once, without reaching the server, until
    // the connection is opened again; rollback and close still work. With
    // dropLink the network link is cut instead, for a server that does not
    // answer: the call waiting on it fails as a lost connection, and the
    // connection does not attach again.
    void stopWork(bool dropLink = false);
    // The server dropped the attachment; the next use attaches again.
    bool isLost() const;
    const ConnectionParams &params() const;

    // Creates a new, empty database (dialect 1, no default character set) and
    // leaves this connection attached to it.
    void createDatabase(const ConnectionParams &params, int pageSize = 8192);
    // Deletes the database this connection is attached to (no other may be
    // attached to it) and leaves the connection closed. Also after stopWork.
    void dropDatabase();

    // The explicit transaction: one at a time per connection. After the
    // connection was lost inside it, it stays open (inTransaction) and every
    // statement, and its commit, fails until it is rolled back. A lock timeout
    // (seconds; 0 takes the connection's) bounds the wait for a row another
    // transaction holds; past it the statement fails with the server's lock
    // time-out error.
    //
    void startTransaction(int lockTimeoutSeconds = 0, TransactionMode mode = TransactionMode::Waiting);
    void commit();
    void rollback();
    bool inTransaction() const;
    // A number for the running explicit transaction, never given to another
    // one on this connection; 0 while none runs. Tells whether something done
    // earlier (a row lock taken) still stands in the transaction running now.
    quint64 transactionNumber() const;

    // A second transaction on the same attachment, beside the explicit one
    // (which it neither sees uncommitted nor waits for): while it is open,
    // every statement on the connection runs in it. For a short read or write
    // that must not join the explicit transaction (see SideTransaction).
    void startSideTransaction(TransactionMode mode, int lockTimeoutSeconds = 0);
    void commitSideTransaction();
    void rollbackSideTransaction() noexcept;

    // Runs one SQL text without parameters (DDL, DML, PSQL blocks) in the
    // explicit transaction, or in a transaction of its own that it commits.
    // Returns the rows affected by DML, 0 otherwise.
    int executeImmediate(const QString &sql);

    struct Impl;
    Impl &impl() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

// Called after every successful attach or create (for example to take back
// the signal handlers the client library installs at its first attach).
void setAfterAttach(std::function<void()> callback);

} // namespace db
