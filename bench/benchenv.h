#pragma once

// A benchmark's size from the environment, and its end on a database failure.

#include "platform/database.h"

#include <QTextStream>
#include <QtGlobal>

#include <ibase.h>

#include <exception>

namespace bench {

// A size from the environment: a positive whole number, else the default.
inline int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// Runs a benchmark: a database failure (no server, a login it refuses) ends
// it with its message and exit code 1, the server's text on a labelled line;
// any other failure ends it with its message and exit code 1 too.
template <typename Body>
int reportingFailures(Body body)
{
    try {
        return body();
    } catch (const db::Error &e) {
        QTextStream err(stderr);
        if (e.gdsCode() == isc_login)
            err << QStringLiteral("A kiszolgáló nem fogadta el a bejelentkezést: adja meg egy adatbázist "
                                  "létrehozni jogosult felhasználó nevét és jelszavát a KORVEL_TEST_USER és a "
                                  "KORVEL_TEST_PASSWORD változóban.\nA kiszolgáló üzenete: ")
                << e.message().simplified() << Qt::endl;
        else
            err << e.message() << Qt::endl;
        return 1;
    } catch (const std::exception &e) {
        QTextStream(stderr) << QStringLiteral("A mérés nem futhatott le: ") << QString::fromUtf8(e.what())
                            << Qt::endl;
        return 1;
    }
}

} // namespace bench
