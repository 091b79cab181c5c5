#pragma once

// Where a database korvel-mkdb is given lies. "host:path" (a host name or
// address, perhaps with "/port") is reached through that server, a path
// without a host through the embedded engine; "localhost" and "127.0.0.1"
// are this machine.

#include <QString>

struct DatabasePlace {
    bool throughServer = false;
    QString remoteHost;   // without its port, when the server is another machine; else empty
    QString path;         // the database's file on the machine it lies on
};

DatabasePlace PlaceOf(const QString &database);
