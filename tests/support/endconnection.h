#pragma once

// Ends a connection's attachment while the message box with the given text is
// shown, that is after the work the box reports on and before what follows it.

#include "support/recordingdialogs.h"
#include "support/testdb.h"

inline void EndConnectionWhileShown(DialogRecorder &rec, const TestDatabase &database, db::Connection &connection,
                                    const QString &text)
{
    const qint64 attachment = TestDatabase::attachmentId(connection);
    rec.whileShown([&database, attachment, text](const dialogs::MessageRequest &m) {
        if (m.text == text)
            database.killAttachment(attachment);
    });
}
