/*
 * Splits a database string into whether it goes through a server, the remote host if any, and the
 * file path.
 */
#include "scripts/databaseplace.h"

DatabasePlace PlaceOf(const QString &database)
{
    DatabasePlace place;
    place.path = database;
    const qsizetype colon = database.indexOf(QLatin1Char(':'));
    // A colon at index 0 or 1, as in "C:/db", or a leading "/" or "." keeps the path local.
    place.throughServer = colon > 1 && !database.startsWith(QLatin1Char('/')) && !database.startsWith(QLatin1Char('.'));
    if (!place.throughServer)
        return place;
    const QString host = database.left(colon).section(QLatin1Char('/'), 0, 0).toLower();
    place.path = database.mid(colon + 1);
    if (host != QLatin1String("localhost") && host != QLatin1String("127.0.0.1"))
        place.remoteHost = host;
    return place;
}
