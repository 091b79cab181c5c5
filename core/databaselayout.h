#pragma once

// What our statements need from a database beyond its tables, and the upgrade
// that brings a database of the older layout up to it.
//
// The older layout declared SUBSTR, RTRIM and LTRIM from the server's external
// function library (which our server refuses to run), had no index over open
// lots, over the item catalogue or over the stock rows of one item or one
// collector's boxes, and kept every number in single-precision FLOAT columns.
// The program needs all but the last mended; FLOAT columns are read cleanly as
// they are, and widening them to DOUBLE PRECISION is optional.

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace db {
class Connection;
}

namespace dblayout {

// The string functions the statements on position codes call.
const QStringList &StringFunctions();
// The index the stock engine's lot look-up uses.
QString OpenLotsIndex();
// The indexes the master item window's name list and search use.
const QStringList &CatalogueIndexes();
// The indexes through which a change of an item's group function or of a
// collector's make-up reads the stock of those alone (core/gyujtoszabaly.h).
const QStringList &StockRowIndexes();

// What a database has of the pieces above.
struct Findings {
    QStringList externalFunctions;   // declared from an external library (or engine)
    QStringList missingFunctions;    // not declared at all
    bool openLotsIndexMissing = false;
    QStringList catalogueIndexesMissing;   // absent or switched off
    QStringList stockRowIndexesMissing;    // absent or switched off
    QStringList singleColumns;       // "TABLE.COLUMN" of every FLOAT column of the user tables
    // A widening of FLOAT columns was started and not finished: their values
    // still carry the single-precision noise (12.300000190734863).
    bool wideningUnfinished = false;

    bool upgradeNeeded() const
    {
        return !externalFunctions.isEmpty() || !missingFunctions.isEmpty() || openLotsIndexMissing
            || wideningUnfinished || !catalogueIndexesMissing.isEmpty() || !stockRowIndexesMissing.isEmpty();
    }
};
Findings Inspect(db::Connection &connection);

// The command that upgrades the given database; with the program's own
// server user (not SYSDBA) it also gives that user its rights again.
QString UpgradeCommand(const QString &database, const QString &programUser = QString());
// "az adatbázis frissítése szükséges: ..." with what is lacking and the
// command to run; empty when nothing is needed.
QString UpgradeNeededMessage(const Findings &findings, const QString &database,
                             const QString &programUser = QString());

// korvel-mkdb marks a database it creates until its last step is done: a
// database that still has the mark was left unfinished (the creation was
// killed or could not drop it), and the same creation command, run again,
// drops it and makes it anew. The mark is the database's description.
void MarkCreationUnfinished(db::Connection &connection, bool unfinished);
// Unfinished: marked, or lacking what every finished database has (one of
// its tables, or any user row): an empty database a creation killed before
// it could mark it, or one an earlier version left half-made.
bool CreationUnfinished(db::Connection &connection);
// Says so, and what to run.
QString CreationUnfinishedMessage(const QString &database);

// Run right after connecting (an unfinished creation is refused as well): when the database needs the upgrade (or cannot
// be inspected) the reason is shown in a warning box captioned with the
// application's title and the result is false: the program must not go on.
bool CheckAfterConnect(db::Connection &connection, const QString &database);

// The pieces of the schema script that the upgrade brings over.
struct SchemaPieces {
    std::map<QString, QString> functions;   // name -> CREATE FUNCTION statement
    QString openLotsIndex;                  // its CREATE INDEX statement
    // name -> CREATE INDEX statement, of the catalogue's and the stock rows' indexes
    std::map<QString, QString> indexes;
    QStringList doubleColumns;              // "TABLE.COLUMN" declared DOUBLE PRECISION
};
// Reads them from the text of the schema script; a missing piece throws db::Error.
SchemaPieces PiecesOf(const QString &schemaScript);

// Asked between the steps: true stops the upgrade (a signal arrived).
using StopCheck = std::function<bool()>;
// Given each step's line as soon as the step is done.
using StepDone = std::function<void(const QString &line)>;

// The upgrade, one transaction per step, rows left as they are; a step with
// nothing to do changes nothing, so running it again is harmless:
//  1. the external string functions are dropped and ours created in their place;
//  2. with widenFloats, FLOAT columns become DOUBLE PRECISION as the schema has
//     them and every widened value is written back as the decimal it stood
//     for. This takes several transactions: a helper function marks the
//     widening (naming its columns) until the values are clean, so a run after
//     a failure, with or without widenFloats, finishes it and removes the helper;
//  3. the index over open lots is created (or switched back on);
//  4. so are the indexes of the item catalogue;
//  5. and those of the stock rows.
// Returns one Hungarian line per step, each also handed to stepDone when the
// step is done. A failing step throws db::Error that says truthfully what was
// and was not done; the steps before it stay committed (their lines have
// reached stepDone). Rows held by others make a step fail after the
// connection's lock time-out with a message, in Hungarian alone, that the
// database is in use.
QStringList Upgrade(db::Connection &connection, const SchemaPieces &schema, bool widenFloats,
                    const StopCheck &stopRequested = {}, const StepDone &stepDone = {});

} // namespace dblayout
