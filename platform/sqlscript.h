#pragma once

#include "platform/database.h"

#include <QString>
#include <QStringList>

// Runs an isql-style SQL script: statements end with the current terminator
// (";" until "SET TERM"), comments and quoted texts are respected, "SET SQL
// DIALECT", "SET NAMES" and "COMMIT" lines are handled here. Each statement
// runs and commits on its own, so later statements see earlier DDL.
namespace sqlscript {

QStringList splitStatements(const QString &script);
void run(db::Connection &connection, const QString &script);
// Reads a script file stored as ISO-8859-2 and runs it.
void runFile(db::Connection &connection, const QString &path);

} // namespace sqlscript
