#pragma once

#include <QString>

// Salted password hashes (bcrypt through libcrypt). A stored value fits VARCHAR(70).
namespace passwordhash {

QString hash(const QString &password);
bool verify(const QString &password, const QString &stored);
// True when a stored value is one of our hashes (not a plain-text password of an older database).
bool isHash(const QString &stored);

} // namespace passwordhash
