#pragma once

// The raw side of the benchmarks attaches through bare fbclient calls with the
// same parameters the data layer sends (user, password, character set NONE).

#include "platform/database.h"

#include <ibase.h>

#include <QByteArray>

namespace bench {

// The status of the attach is left in `status`; the handle is 0 on failure.
inline isc_db_handle attachRaw(const db::ConnectionParams &p, ISC_STATUS *status)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    const QByteArray user = p.userName.toLatin1();
    dpb.append(char(isc_dpb_user_name)).append(char(user.size())).append(user);
    if (!p.password.isEmpty()) {
        const QByteArray pw = p.password.toLatin1();
        dpb.append(char(isc_dpb_password)).append(char(pw.size())).append(pw);
    }
    dpb.append(char(isc_dpb_lc_ctype)).append(char(4)).append("NONE");
    const QByteArray path = p.database.toLocal8Bit();
    isc_db_handle handle = 0;
    isc_attach_database(status, short(path.size()), path.constData(), &handle, short(dpb.size()), dpb.constData());
    return handle;
}

} // namespace bench
