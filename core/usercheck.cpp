/*
 * Checks a login against the stored password, re-hashing a plain-text password on a correct login,
 * and applies the rules on who may manage users. Those rules are an administrator-type test, a
 * fresh read of the logged-in user's row, a time-stamp lock before an update, and guards that keep
 * the logged-in user and the last administrator. Statements come from dm by name and are reused
 * across calls. Each is closed before new parameters are bound, and a StatementCloser closes it
 * when the reading scope ends, also on an early return or an exception. The delete and type-change
 * rules need no database and work on the rows LoadUsers returned.
 */
#include "core/usercheck.h"

#include "core/datamodule.h"
#include "core/masterdataobjects.h"
#include "platform/clock.h"
#include "platform/passwordhash.h"

namespace usercheck {

LoginResult CheckLogin(TDM &dm, const QString &userId, const QString &password)
{
    // A default result reports a failed login with no type and no upgrade, so each early return
    // below needs nothing more.
    LoginResult result;
    db::Statement &q = dm.stmt(QStringLiteral("qUser"));
    // The named statement is shared between calls, so it is closed before its parameter is bound.
    q.close();
    q.param(QStringLiteral("USERID")).setAsString(userId);
    QString stored, userType;
    {
        const db::StatementCloser closer(q);
        q.open();
        // The server compares with trailing blanks padded; the login name must match exactly.
        if (q.eof() || q.field(QStringLiteral("FUSERID")).asString() != userId)
            return result;
        // Both values are copied out while the statement is open; the closer closes it at the end
        // of this block.
        stored = q.field(QStringLiteral("FPASSWORD")).asString();
        userType = q.field(QStringLiteral("FTIPUS")).asString();
    }

    // plainText is true only for a stored value that is not a hash and equals the typed password;
    // it alone triggers the re-hash below.
    bool plainText = false;
    // For example, a stored "abc" with a typed "abc" is not a hash, so ok and plainText both
    // become true.
    if (passwordhash::isHash(stored))
        result.ok = passwordhash::verify(password, stored);
    else
        result.ok = plainText = (stored == password);
    if (!result.ok)
        return result;
    // The type is filled only after the password has matched.
    result.userType = userType;

    // The user id goes to both USER and USERID, and IDO gets the current time along with the new
    // hash.
    if (plainText) {
        db::Statement &u = dm.stmt(QStringLiteral("uUserPassword"));
        u.close();
        u.param(QStringLiteral("PASSWORD")).setAsString(passwordhash::hash(password));
        u.param(QStringLiteral("IDO")).setAsDateTime(appclock::now());
        u.param(QStringLiteral("USER")).setAsString(userId);
        u.param(QStringLiteral("USERID")).setAsString(userId);
        // upgraded is true only when the update reports at least one row; zero rows still leaves
        // the login ok.
        result.upgraded = u.execute() > 0;
    }
    return result;
}

QString PasswordToStore(const QString &password)
{
    return passwordhash::hash(password);
}

bool IsAdministratorType(const QString &userType)
{
    // Trimming lets a value such as "Administrator  " match; the comparison is case-sensitive, so
    // "administrator" does not.
    const QString type = userType.trimmed();
    return type == QStringLiteral("Administrátor") || type == QStringLiteral("Administrator");
}

bool MayManageUsers(bool adminMode, const QString &currentUserType)
{
    // This uses the type read at login; ManageUsersProblem reads the row again before anything is
    // changed.
    return adminMode && IsAdministratorType(currentUserType);
}

QString ManageUsersProblem(TDM &dm, bool adminMode, const QString &currentUser, bool lock)
{
    // The mode is checked first, without touching the database.
    if (!adminMode)
        return QStringLiteral("A felhasználók kezeléséhez adminisztrátori mód szükséges!");
    // Both variants take the same USERID parameter; lock only picks which named statement runs.
    db::Statement &q = dm.stmt(lock ? QStringLiteral("qUserTipusLock") : QStringLiteral("qUserTipus"));
    q.close();
    q.param(QStringLiteral("USERID")).setAsString(currentUser);
    bool found = false;
    QString type;
    {
        const db::StatementCloser closer(q);
        q.open();
        // The server pads with blanks when it compares; the name must match exactly.
        found = !q.eof() && q.field(QStringLiteral("FUSERID")).asString() == currentUser;
        // When the row is not found the type stays empty, and the "no longer in the database"
        // message wins over the type check.
        type = found ? q.field(QStringLiteral("FTIPUS")).asString() : QString();
    }
    if (!found)
        return QStringLiteral("A bejelentkezett felhasználó (\"%1\") már nincs az adatbázisban, ezért a "
                              "felhasználókat nem kezelheti!")
            .arg(currentUser);
    if (!IsAdministratorType(type))
        return QStringLiteral("A bejelentkezett felhasználó (\"%1\") már nem adminisztrátor típusú, ezért a "
                              "felhasználókat nem kezelheti!")
            .arg(currentUser);
    // An empty string means the user may manage users.
    return {};
}

std::vector<UserRow> LoadUsers(TDM &dm)
{
    std::vector<UserRow> users;
    db::Statement &q = dm.stmt(QStringLiteral("tUsers"));
    q.close();
    // The closer declared here closes tUsers at return, and also when a field read throws inside
    // the loop.
    const db::StatementCloser closer(q);
    q.open();
    for (; !q.eof(); q.next()) {
        // A null FIDO becomes an invalid QDateTime, which UserRow::ido treats as null.
        const db::Field &ido = q.field(QStringLiteral("FIDO"));
        users.push_back({q.field(QStringLiteral("FUSERID")).asString(), q.field(QStringLiteral("FTIPUS")).asString(),
                         ido.isNull() ? QDateTime() : ido.asDateTime()});
    }
    return users;
}

void LockUnchangedUser(TDM &dm, const QString &userId, const std::optional<QDateTime> &loadedIdo)
{
    db::Statement &q = dm.stmt(QStringLiteral("qUserIdo"));
    q.close();
    q.param(QStringLiteral("USERID")).setAsString(userId);
    const db::StatementCloser closer(q);
    q.open();
    // stored stays nullopt when no row matches exactly; a row with a null FIDO gives an invalid
    // QDateTime instead, so the two cases remain distinct.
    std::optional<QDateTime> stored;
    // The server pads with blanks when it compares; the name must match exactly.
    if (!q.eof() && q.field(QStringLiteral("FUSERID")).asString() == userId) {
        const db::Field &ido = q.field(QStringLiteral("FIDO"));
        stored = ido.isNull() ? QDateTime() : ido.asDateTime();
    }
    // The read is finished, so the statement is closed before CheckRowUnchanged compares and
    // possibly throws.
    q.close();
    CheckRowUnchanged(stored, loadedIdo);
}

namespace {

// The other users of administrator type than userId.
int otherAdministrators(const std::vector<UserRow> &users, const QString &userId)
{
    // Rows are matched by userId, so every row with that id is left out: admins A and B plus user
    // C with userId A gives 1.
    int n = 0;
    for (const UserRow &u : users)
        if (u.userId != userId && IsAdministratorType(u.userType))
            ++n;
    return n;
}

// Returns the first exact match; the pointer is valid only while users is not changed.
const UserRow *findUser(const std::vector<UserRow> &users, const QString &userId)
{
    for (const UserRow &u : users)
        if (u.userId == userId)
            return &u;
    return nullptr;
}

} // namespace

QString DeleteUserProblem(const std::vector<UserRow> &users, const QString &userId, const QString &currentUser)
{
    // A user missing from users passes the administrator rule below, because user is null.
    if (userId == currentUser)
        return QStringLiteral("A bejelentkezett felhasználó (\"%1\") nem törölhető!").arg(userId);
    const UserRow *user = findUser(users, userId);
    // If A is the only administrator, deleting A is refused; if B is an administrator too, it is
    // allowed.
    if (user && IsAdministratorType(user->userType) && otherAdministrators(users, userId) == 0)
        return QStringLiteral("\"%1\" az utolsó adminisztrátor típusú felhasználó, ezért nem törölhető!").arg(userId);
    return {};
}

QString TypeChangeProblem(const std::vector<UserRow> &users, const QString &userId, const QString &newType)
{
    const UserRow *user = findUser(users, userId);
    // Only losing the administrator type counts: "Administrator" to "Administrátor" is never
    // refused.
    if (user && IsAdministratorType(user->userType) && !IsAdministratorType(newType)
        && otherAdministrators(users, userId) == 0)
        return QStringLiteral("\"%1\" az utolsó adminisztrátor típusú felhasználó, ezért a típusa nem "
                              "változtatható meg!")
            .arg(userId);
    return {};
}

} // namespace usercheck
