#include "core/usercheck.h"

#include "core/datamodule.h"
#include "platform/clock.h"
#include "platform/passwordhash.h"

namespace usercheck {

LoginResult CheckLogin(TDM &dm, const QString &userId, const QString &password)
{
    LoginResult result;
    db::Statement &q = dm.stmt(QStringLiteral("qUser"));
    q.close();
    q.param(QStringLiteral("USERID")).setAsString(userId);
    q.open();
    // The server compares with trailing blanks padded; the login name must match exactly.
    if (q.eof() || q.field(QStringLiteral("FUSERID")).asString() != userId) {
        q.close();
        return result;
    }
    const QString stored = q.field(QStringLiteral("FPASSWORD")).asString();
    const QString userType = q.field(QStringLiteral("FTIPUS")).asString();
    q.close();

    bool plainText = false;
    if (passwordhash::isHash(stored))
        result.ok = passwordhash::verify(password, stored);
    else
        result.ok = plainText = (stored == password);
    if (!result.ok)
        return result;
    result.userType = userType;

    if (plainText) {
        db::Statement &u = dm.stmt(QStringLiteral("uUserPassword"));
        u.close();
        u.param(QStringLiteral("PASSWORD")).setAsString(passwordhash::hash(password));
        u.param(QStringLiteral("IDO")).setAsDateTime(appclock::now());
        u.param(QStringLiteral("USER")).setAsString(userId);
        u.param(QStringLiteral("USERID")).setAsString(userId);
        result.upgraded = u.execute() > 0;
    }
    return result;
}

QString PasswordToStore(const QString &password)
{
    return passwordhash::hash(password);
}

} // namespace usercheck
