/*
 * Adapts usercheck::CheckLogin on the global data module to UserCheck: a failed check yields
 * nothing, a match yields the user's type.
 */
#include "shell/logincheck.h"

#include "core/datamodule.h"
#include "core/usercheck.h"

UserCheck hashedUserCheck()
{
    return [](const QString &userId, const QString &password) -> std::optional<QString> {
        const usercheck::LoginResult result = usercheck::CheckLogin(*DM, userId, password);
        if (!result.ok)
            return std::nullopt;
        return result.userType;
    };
}
