#pragma once

// The login check. TUSERS.FPASSWORD holds a salted hash; qUser selects the row
// by login name only and the password is verified here. A row that an older
// database still holds in plain text is accepted once on a correct login and
// its password is re-hashed on the spot.

#include <QString>

class TDM;

namespace usercheck {

struct LoginResult {
    bool ok = false;          // the user exists and the password is right
    QString userType;         // TUSERS.FTIPUS of the user (when ok)
    bool upgraded = false;    // a plain-text password was replaced by its hash
};

// Runs qUser (and uUserPassword for an upgrade). Server errors reach the caller as db::Error.
LoginResult CheckLogin(TDM &dm, const QString &userId, const QString &password);

// The value iUser / uUser store for a password typed in the users tab.
QString PasswordToStore(const QString &password);

} // namespace usercheck
