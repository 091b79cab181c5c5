#pragma once

// A thin data layer over the Firebird client library (fbclient).
//
//  - one Connection per attachment; SQL dialect 1; connection character set NONE,
//    every text travels as ISO-8859-2 bytes, while database file names go in
//    the file system's encoding (UTF-8);
//  - transactions are read committed, record version, waiting on locks;
//    a Transaction object rolls back in its destructor unless committed;
//    a statement run while no explicit transaction is active commits by itself;
//  - Statements take named parameters (":NAME", matched without regard to case,
//    as whole names), selects are read forward once, inserts/updates/deletes
//    report the rows they touched; blobs are read and written whole;
//  - every failure is a db::Error carrying the server's own text or a Hungarian
//    message of ours (too long text, unencodable character, unknown name);
//  - a connection the server dropped (network error, server restart, attachment
//    killed) is reported in Hungarian; what the lost transaction held is rolled
//    back by the server. A transaction that lost its connection fails as a
//    whole: every further statement in it fails too, until the transaction is
//    rolled back; the next use after that attaches again with the same
//    parameters. A commit that loses its connection may or may not have been
//    carried out by the server, and says so.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace db {

class Error : public std::runtime_error {
public:
    explicit Error(const QString &message, int sqlCode = 0, long gdsCode = 0, bool connectionLost = false);
    QString message() const { return m_message; }
    bool connectionLost() const { return m_connectionLost; }  // the server dropped the connection
    int sqlCode() const { return m_sqlCode; }   // SQLCODE of a server error, 0 otherwise
    long gdsCode() const { return m_gdsCode; }  // first ISC status code of a server error

    // The server turned the statement down because of another transaction's
    // work at the same moment: a deadlock, an update conflict, a lock conflict
    // or a lock time-out. The same work may succeed when run again.
    bool conflict() const { return m_conflict; }
    // A primary or unique key the row would have repeated.
    bool duplicateKey() const { return m_duplicateKey; }
    // The connection went during a commit: the server may have committed.
    bool outcomeUnknown() const { return m_outcomeUnknown; }
    // The names the server's message mentions (constraint, table, ...).
    const QStringList &names() const { return m_names; }

    Error &setOutcomeUnknown(bool on = true) { m_outcomeUnknown = on; return *this; }
    // The error a failed status vector of the client library stands for.
    friend Error errorFromStatus(const std::intptr_t *status);

private:
    QString m_message;
    int m_sqlCode;
    long m_gdsCode;
    bool m_connectionLost;
    bool m_conflict = false;
    bool m_duplicateKey = false;
    bool m_outcomeUnknown = false;
    QStringList m_names;
};
Error errorFromStatus(const std::intptr_t *status);

struct ConnectionParams {
    QString database;   // "host:/path" through a server, "/path" through the embedded engine
    QString userName;
    QString password;
    QString role;
    int dialect = 1;
    int lockTimeout = 0;   // seconds a transaction waits for a row or object in use; 0: no limit
};

class Statement;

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
    // another thread): it fails with "operation was cancelled".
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

    // The explicit transaction: one at a time per connection. After the
    // connection was lost inside it, it stays open (inTransaction) and every
    // statement, and its commit, fails until it is rolled back. A lock timeout
    // (seconds; 0 takes the connection's) bounds the wait for a row another
    // transaction holds; past it the statement fails with the server's lock
    // time-out error.
    //
    // Each table in protectedReads is reserved for protected read while the
    // transaction runs: the start waits (within the lock timeout) until every
    // transaction that has written one of them has ended, and until this one
    // ends, any other transaction's first write to one of them waits. So a
    // check read in it sees all the work on those tables, and none can slip
    // in before its own writes commit. Others may still read the tables.
    void startTransaction(int lockTimeoutSeconds = 0, const QStringList &protectedReads = {});
    void commit();
    void rollback();
    bool inTransaction() const;
    // A number for the running explicit transaction, never given to another
    // one on this connection; 0 while none runs. Tells whether something done
    // earlier (a row lock taken) still stands in the transaction running now.
    quint64 transactionNumber() const;

    // Runs one SQL text without parameters (DDL, DML, PSQL blocks) in the
    // explicit transaction, or in a transaction of its own that it commits.
    // Returns the rows affected by DML, 0 otherwise.
    int executeImmediate(const QString &sql);

    struct Impl;
    Impl &impl() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

// RAII guard for the connection's explicit transaction.
class Transaction {
public:
    explicit Transaction(Connection &connection, int lockTimeoutSeconds = 0,
                         const QStringList &protectedReads = {});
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

enum class ParamType { Text, Integer, Float, Date, Timestamp, Blob };

struct ParamDecl {
    QString name;
    ParamType type;
};

// A parameter value. Setting a value of another C++ type than the declared
// one converts it the way the server would (a text "12" into an integer).
class Param {
public:
    Param(QString name, ParamType type) : m_name(std::move(name)), m_type(type) {}
    const QString &name() const { return m_name; }
    ParamType type() const { return m_type; }

    void setAsString(const QString &v) { m_value = v; }
    void setAsInteger(qint64 v) { m_value = v; }
    void setAsFloat(double v) { m_value = v; }
    void setAsDate(const QDate &v) { m_value = QDateTime(v, QTime(0, 0)); }
    void setAsDateTime(const QDateTime &v) { m_value = v; }
    void setAsBlob(const QByteArray &v) { m_value = v; }
    void setValue(const QVariant &v) { m_value = v; }
    void clear() { m_value = QVariant(); }
    bool isNull() const { return !m_value.isValid() || m_value.isNull(); }
    const QVariant &value() const { return m_value; }

    // Writes a value whatever its declared type, for convenience in callers.
    Param &operator=(const QVariant &v) { m_value = v; return *this; }

private:
    QString m_name;
    ParamType m_type;
    QVariant m_value;
};

enum class FieldType { Text, Integer, Float, Timestamp, Date, Time, Blob, Boolean, Unknown };

// One column of the current row of a select.
class Field {
public:
    Field() = default;
    Field(QString name, FieldType type, int size) : m_name(std::move(name)), m_type(type), m_size(size) {}
    const QString &name() const { return m_name; }
    FieldType type() const { return m_type; }
    int size() const { return m_size; } // declared length of a text column, 0 otherwise

    bool isNull() const { return m_null; }
    QString asString() const;      // numbers in C-locale shortest form, null as ""
    qint32 asInteger() const;      // null as 0; a float is rounded; a non-number text throws
    double asFloat() const;        // null as 0
    QDateTime asDateTime() const;  // null as an invalid QDateTime
    QByteArray asBlob() const;     // raw bytes of a blob (or of a text)
    QVariant value() const { return m_null ? QVariant() : m_value; }

    void set(const QVariant &v) { m_value = v; m_null = false; }
    void setNull() { m_value = QVariant(); m_null = true; }

private:
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    int m_size = 0;
    QVariant m_value;
    bool m_null = true;
};

class Statement {
public:
    // Parameters not given in decls take their type from the server's description.
    Statement(Connection &connection, QString sql, std::vector<ParamDecl> decls = {});
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    const QString &sql() const { return m_sql; }
    Connection &connection() const { return m_connection; }

    // Prepares now; otherwise the first use prepares. Throws on a bad statement.
    void prepare();

    // Parameters, by name without regard to case; an unknown name throws.
    Param &param(const QString &name);
    bool hasParam(const QString &name) const;
    const std::vector<Param> &params() const { return m_params; }
    void clearParams();

    // Select: open positions on the first row (eof() when there is none).
    void open();
    bool isOpen() const { return m_open; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_open && m_eof && m_rowNo == 0; }
    void next();
    void close();

    int fieldCount() const { return int(m_fields.size()); }
    const Field &field(int index) const;
    const Field &field(const QString &name) const;  // unknown name throws
    const Field *findField(const QString &name) const;
    QStringList fieldNames() const;

    // Insert, update, delete or any statement without a result: returns the rows affected.
    int execute();
    // The same where the count does not matter: it leaves out the question
    // that reads the count, one call (through a server, one round trip) less.
    void executeUncounted();
    int rowsAffected() const { return m_rowsAffected; }
    // How many times the statement was run (opened or executed) so far.
    int runCount() const { return m_runCount; }

    // Display titles of result fields, by field name (upper case).
    void setFieldTitle(const QString &field, const QString &title);
    QString fieldTitle(const QString &field) const;  // the field name when no title is set

    struct Impl;

private:
    void ensurePrepared();
    void beginRun();
    bool hasCursor() const;
    void bindParams();
    void fetchRow();
    void finishAutoTransaction(bool success);
    void run(bool countRows);
    void readRowsAffected();

    Connection &m_connection;
    QString m_sql;
    std::vector<ParamDecl> m_decls;
    std::vector<Param> m_params;         // one per distinct name, in first-appearance order
    std::vector<int> m_positions;        // for each '?' in the prepared text, the index into m_params
    std::vector<Field> m_fields;
    std::vector<std::pair<QString, QString>> m_titles;
    std::unique_ptr<Impl> m_impl;
    bool m_open = false;
    bool m_eof = true;
    int m_rowNo = 0;
    int m_rowsAffected = 0;
    int m_runCount = 0;
    bool m_ownTransaction = false;
};

// Closes a select when the scope that opened it is left, on every path, so
// that no read keeps its transaction open after the function that made it.
// Left by an error, a failure of the close itself is dropped: the first error
// is the one to report.
class StatementCloser {
public:
    explicit StatementCloser(Statement &statement) : m_statement(statement) {}
    ~StatementCloser() noexcept(false);
    StatementCloser(const StatementCloser &) = delete;
    StatementCloser &operator=(const StatementCloser &) = delete;

private:
    Statement &m_statement;
    int m_errorsInFlight = std::uncaught_exceptions();
};

// Splits ":NAME" parameters out of an SQL text: returns the text with '?' in
// their place and the names in order of appearance (upper case). Quoted
// strings, quoted identifiers and comments are left alone.
struct ParsedSql {
    QString sql;
    QStringList names;
};
ParsedSql parseNamedParams(const QString &sql);

// Called after every successful attach or create (for example to take back
// the signal handlers the client library installs at its first attach).
void setAfterAttach(std::function<void()> callback);

} // namespace db
