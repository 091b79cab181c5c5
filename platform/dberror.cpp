/*
 * Builds db::Error values. The constructor stores the message, SQLCODE, first status code and
 * connection-lost flag. errorFromStatus fills the rest from a client status vector: conflicts,
 * duplicate keys, cancels, the names the message mentions and the system error number.
 */
#include "platform/dberror.h"

#include "platform/dbstatus.h"

namespace db {

Error::Error(const QString &message, int sqlCode, long gdsCode, bool connectionLost)
    : std::runtime_error(message.toStdString()),
      m_message(message),
      m_sqlCode(sqlCode),
      m_gdsCode(gdsCode),
      m_connectionLost(connectionLost)
{
}

Error errorFromStatus(const std::intptr_t *status)
{
    Error e(status::statusText(status), int(isc_sqlcode(status)), long(status[1]));
    e.m_conflict = status::hasCode(status, {isc_deadlock, isc_update_conflict, isc_lock_conflict, isc_lock_timeout});
    e.m_duplicateKey = status::hasCode(status, {isc_unique_key_violation, isc_no_dup});
    e.m_names = status::statusNames(status);
    e.m_systemError = status::systemErrorOf(status);
    e.m_cancelled = status::hasCode(status, {isc_cancelled});
    return e;
}

} // namespace db
