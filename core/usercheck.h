#pragma once

// The login check. TUSERS.FPASSWORD holds a salted hash; qUser selects the row
// by login name only and the password is verified here. A row that an older
// database still holds in plain text is accepted once on a correct login and
// its password is re-hashed on the spot.

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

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

// ---------------------------------------------------------------------------
// Users of administrator type ("Administrátor", or "Administrator" as the
// initial row has it) manage the users. The rules below keep at least one of
// them and never remove the user who is logged in.

struct UserRow {
    QString userId;
    QString userType;
    QDateTime ido;   // FIDO as loaded; invalid when null
};

// True for "Administrátor" and "Administrator" (blanks around ignored).
bool IsAdministratorType(const QString &userType);

// The users tab is offered in administrator mode to a user of administrator type.
bool MayManageUsers(bool adminMode, const QString &currentUserType);

// The users tab, saving and deleting a user go by the logged-in user's row as
// it stands in the database now, not by the type read at login: another
// administrator may have changed or deleted it since. Returns why the user may
// not manage users ("" when they may). With lock (inside the transaction that
// writes) the row is read WITH LOCK, so that it cannot change until the
// transaction ends.
QString ManageUsersProblem(TDM &dm, bool adminMode, const QString &currentUser, bool lock = false);

// Every user with its type (tUsers), in the order the server returns them.
std::vector<UserRow> LoadUsers(TDM &dm);

// Inside the transaction that updates userId: locks the user's row and
// refuses (EStaleRowError, nothing written) when it is gone or carries
// another time stamp than loadedIdo, the one the window showed (nullopt: the
// window showed no such user, so any row is new to it).
void LockUnchangedUser(TDM &dm, const QString &userId, const std::optional<QDateTime> &loadedIdo);

// Why userId may not be deleted ("" when it may): the logged-in user, or the
// last user of administrator type.
QString DeleteUserProblem(const std::vector<UserRow> &users, const QString &userId, const QString &currentUser);

// Why userId may not get newType ("" when it may): the last user of
// administrator type would lose it.
QString TypeChangeProblem(const std::vector<UserRow> &users, const QString &userId, const QString &newType);

} // namespace usercheck
