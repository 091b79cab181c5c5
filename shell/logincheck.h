#pragma once

// The check behind the login dialog.

#include <QString>

#include <functional>
#include <optional>

// Checks a user name and password exactly as typed: the user's type
// (TUSERS.FTIPUS) when they match, nothing when they do not. Throws when the
// database cannot answer.
using UserCheck = std::function<std::optional<QString>(const QString &userId, const QString &password)>;

// The hashed password check of the users table, through the data module.
UserCheck hashedUserCheck();
