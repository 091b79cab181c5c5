#pragma once

// Whether another client is waiting: its statement is running on the server.

#include "support/testdb.h"

#include <QThread>

// True once another attachment has a statement with `fragment` in its text
// running (waiting on a lock). Gives up after a bounded number of looks.
inline bool SeenWaiting(const TestDatabase &tdb, const QString &fragment)
{
    db::Connection monitor;
    tdb.connect(monitor);
    db::Statement q(monitor, QStringLiteral("SELECT COUNT(*) AS N FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                                            "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT "
                                            "CONTAINING :T"));
    for (int look = 0; look < 3000; ++look) {
        q.param("T").setAsString(fragment);
        q.open();
        const int n = q.field("N").asInteger();
        q.close();
        if (n > 0)
            return true;
        QThread::msleep(10);
    }
    return false;
}
