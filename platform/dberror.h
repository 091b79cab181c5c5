#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>

namespace db {

// Every failure of the data layer: the server's own text or a Hungarian
// message of ours (too long text, unencodable character, unknown name).
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message, int sqlCode = 0, long gdsCode = 0, bool connectionLost = false);
    QString message() const { return m_message; }
    bool connectionLost() const { return m_connectionLost; }  // the server dropped the connection
    int sqlCode() const { return m_sqlCode; }   // SQLCODE of a server error, 0 otherwise
    long gdsCode() const { return m_gdsCode; }  // first ISC status code of a server error
    // The operating system's error number a failed file operation of the
    // server carries (ENOENT, EEXIST, EACCES, ...), 0 when there is none.
    int systemError() const { return m_systemError; }

    // The server turned the statement down because of another transaction's
    // work at the same moment: a deadlock, an update conflict, a lock conflict
    // or a lock time-out. The same work may succeed when run again.
    bool conflict() const { return m_conflict; }
    // The statement was cancelled (Connection::cancelOperation, stopWork),
    // whatever error the server wraps the cancel in.
    bool cancelled() const { return m_cancelled || m_gdsCode == 335544794L /* isc_cancelled */; }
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
    bool m_cancelled = false;
    int m_systemError = 0;
    QStringList m_names;
};
Error errorFromStatus(const std::intptr_t *status);

} // namespace db
