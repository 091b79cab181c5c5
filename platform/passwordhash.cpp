/*
 * Makes and checks bcrypt hashes with libcrypt's reentrant calls, each using its own zeroed
 * crypt_data. hash draws a new "$2b$" salt on every call. verify runs crypt again with the stored
 * value as the setting and compares the result with that value.
 */
#include "platform/passwordhash.h"

#include "platform/database.h"

#include <crypt.h>

#include <cstring>

namespace passwordhash {

QString hash(const QString &password)
{
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // Cost 10 is bcrypt's log2 of rounds. No random bytes are passed, so libcrypt gathers them
    // itself.
    if (!crypt_gensalt_rn("$2b$", 10, nullptr, 0, salt, sizeof salt))
        throw db::Error(QStringLiteral("Nem sikerült jelszó-kivonatot készíteni."));
    crypt_data data;
    std::memset(&data, 0, sizeof data);
    const QByteArray pw = password.toUtf8();
    const char *out = crypt_rn(pw.constData(), salt, &data, sizeof data);
    // libcrypt reports failure either by a null result or by a text beginning with '*'.
    if (!out || out[0] == '*')
        throw db::Error(QStringLiteral("Nem sikerült jelszó-kivonatot készíteni."));
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$2b$")) && stored.size() == 60;
}

bool verify(const QString &password, const QString &stored)
{
    // Anything that is not a 60-character "$2b$" value, such as a plain-text password, never
    // verifies.
    if (!isHash(stored))
        return false;
    crypt_data data;
    std::memset(&data, 0, sizeof data);
    const QByteArray pw = password.toUtf8();
    const QByteArray setting = stored.toLatin1();
    const char *out = crypt_rn(pw.constData(), setting.constData(), &data, sizeof data);
    if (!out || out[0] == '*')
        return false;
    const size_t n = std::strlen(out);
    if (n != size_t(setting.size()))
        return false;
    // constant-time comparison
    unsigned char diff = 0;
    for (size_t i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>(out[i] ^ setting[int(i)]);
    return diff == 0;
}

} // namespace passwordhash
