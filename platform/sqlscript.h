#pragma once

#include "platform/database.h"

#include <QString>
#include <QStringList>

#include <functional>

// Runs an isql-style SQL script: statements end with the current terminator
// (";" until "SET TERM"), comments and quoted texts are respected, "SET SQL
// DIALECT", "SET NAMES" and "COMMIT" lines are handled here. Each statement
// runs and commits on its own, so later statements see earlier DDL.
namespace sqlscript {

QStringList splitStatements(const QString &script);
// Asked before each statement: true stops the script there, with a
// db::Error whose code says cancelled (isc_cancelled).
using StopCheck = std::function<bool()>;
void run(db::Connection &connection, const QString &script, const StopCheck &stopRequested = {});
// Reads a script file stored as ISO-8859-2 and runs it.
void runFile(db::Connection &connection, const QString &path);

// What follows our own words about a server's failure, each on a line of its
// own: the server's text labelled "A kiszolgáló üzenete:" and, apart from it,
// the statement of a script that failed ("A hibás utasítás:"). Empty for a
// failure already in our words (no server code).
QString serverLines(const db::Error &e);

} // namespace sqlscript
