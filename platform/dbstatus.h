#pragma once

// The client library's status vectors read into our errors, and the texts of
// the failures the data layer reports in its own words. For the data layer's
// files alone.

#include "platform/dberror.h"

#include <QString>
#include <QStringList>

#include <ibase.h>

#include <initializer_list>

namespace db::status {

inline bool failed(const ISC_STATUS *status)
{
    return status[0] == 1 && status[1] != 0;
}

// The engine's message, one line per part, each part decoded on its own.
QString statusText(const ISC_STATUS *status);
// Whether one of the codes appears anywhere in the status vector.
bool hasCode(const ISC_STATUS *status, std::initializer_list<ISC_STATUS> codes);
// The text arguments of the status vector (constraint and table names, ...).
QStringList statusNames(const ISC_STATUS *status);
// The operating system's error number in the status vector, 0 when none.
int systemErrorOf(const ISC_STATUS *status);
[[noreturn]] void throwStatus(const ISC_STATUS *status);
// Throws a failed status as it stands.
void check(const ISC_STATUS *status);
// Whether the status says the attachment is gone: the network or the server
// went away, or the attachment was shut down or killed.
bool isConnectionLoss(const ISC_STATUS *status);

extern const QString kConnectionLost;
// The same when the work that went with the connection was a read of its own.
extern const QString kConnectionLostReading;
// The connection went while the server was committing: it may have committed.
extern const QString kCommitOutcomeUnknown;
// Attaching again failed (the server is still down): our words first, the
// server's own text at most as a second, labelled line.
QString reconnectFailedText(const Error &e);

[[noreturn]] void throwNotConnected();
// The work on the connection was ended (Connection::stopWork).
[[noreturn]] void throwStopped();

} // namespace db::status
