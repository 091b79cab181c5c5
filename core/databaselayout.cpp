/*
 * Checks a Firebird database against what the program needs and upgrades it in place. Inspect
 * reads the system tables (function declarations, index states, FLOAT columns, the widening
 * helper) into Findings. CheckAfterConnect turns those findings, or an unfinished creation, into
 * one warning. PiecesOf cuts the schema script into the statements the upgrade reuses. Upgrade
 * then runs five steps in order, each change in a transaction of its own, so a failure leaves the
 * earlier steps committed. A step's failure leaves as a StepFailure carrying its full text; other
 * errors between steps are wrapped to say that no later step ran.
 */
#include "core/databaselayout.h"

#include "core/databaserights.h"

#include "platform/database.h"
#include "platform/latin2.h"
#include "platform/dialogservice.h"
#include "platform/errordisplay.h"
#include "platform/sqlscript.h"

#include <QRegularExpression>

#include <ibase.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace dblayout {

namespace {

enum class IndexState { Active, Inactive, Absent };

// No row for the name means Absent, RDB$INDEX_INACTIVE equal to 1 means Inactive, and any other
// value reads as Active.
IndexState indexState(db::Connection &c, const QString &name)
{
    db::Statement q(c, QStringLiteral("SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE RDB$INDEX_NAME = :NAME"));
    q.param(QStringLiteral("NAME")).setAsString(name);
    q.open();
    const IndexState state = q.eof() ? IndexState::Absent
                             : q.field(0).asInteger() == 1 ? IndexState::Inactive
                                                           : IndexState::Active;
    q.close();
    return state;
}

IndexState openLotsIndexState(db::Connection &c)
{
    return indexState(c, OpenLotsIndex());
}

// Those of the named indexes that are absent or switched off.
QStringList notActive(db::Connection &c, const QStringList &names)
{
    QStringList missing;
    for (const QString &name : names)
        if (indexState(c, name) != IndexState::Active)
            missing << name;
    return missing;
}

// The indexes the upgrade creates by name from the schema's statements.
QStringList namedIndexes()
{
    // The open-lots index is left out here: PiecesOf and the upgrade treat it on its own.
    return CatalogueIndexes() + StockRowIndexes();
}

enum class FunctionKind { Psql, ExternalLibrary, OtherEngine };

std::map<QString, FunctionKind> declaredFunctions(db::Connection &c)
{
    // Maps each function outside a package, name trimmed and upper-cased, to how it is declared.
    // The legacy flag 1 marks an external-library declaration, a non-empty engine name another
    // engine, and anything else a PSQL body.
    db::Statement q(c, QStringLiteral("SELECT RDB$FUNCTION_NAME, RDB$LEGACY_FLAG, RDB$ENGINE_NAME FROM RDB$FUNCTIONS "
                                      "WHERE RDB$PACKAGE_NAME IS NULL"));
    std::map<QString, FunctionKind> functions;
    for (q.open(); !q.eof(); q.next())
        functions[q.field(0).asString().trimmed().toUpper()] =
            q.field(1).asInteger() == 1                   ? FunctionKind::ExternalLibrary
            : !q.field(2).asString().trimmed().isEmpty() ? FunctionKind::OtherEngine
                                                          : FunctionKind::Psql;
    q.close();
    return functions;
}

QStringList floatColumns(db::Connection &c)
{
    // Lists columns of user tables (system tables and views excluded) whose domain has field type
    // 10, as TABLE.COLUMN in table and column order; these are the columns the upgrade treats as
    // single-precision.
    db::Statement q(c, QStringLiteral(
                           "SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME FROM RDB$RELATION_FIELDS RF "
                           "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                           "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                           "WHERE F.RDB$FIELD_TYPE = 10 AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
                           "AND R.RDB$VIEW_BLR IS NULL ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"));
    QStringList columns;
    for (q.open(); !q.eof(); q.next())
        columns << q.field(0).asString().trimmed() + QLatin1Char('.') + q.field(1).asString().trimmed();
    q.close();
    return columns;
}

// Server errors that mean someone else holds what a step needs.
bool inUse(const db::Error &e)
{
    // Matched by GDS code, or else by words in the message, so that a lock time-out or an object
    // in use reported under another code still counts.
    static const long codes[] = {isc_lock_timeout, isc_deadlock, isc_lock_conflict, isc_update_conflict,
                                 isc_obj_in_use, isc_concurrent_transaction};
    return std::find(std::begin(codes), std::end(codes), e.gdsCode()) != std::end(codes)
        || e.message().contains(QLatin1String("lock time-out"), Qt::CaseInsensitive)
        || e.message().contains(QLatin1String("in use"), Qt::CaseInsensitive);
}

// Why a step failed, in words for the one who runs the upgrade. Held rows or
// objects are told in Hungarian alone; rerunAdvice adds what to do then (a
// half-done step says it in its own words).
QString reasonOf(const db::Error &e, bool rerunAdvice = true)
{
    if (e.gdsCode() == isc_cancelled)
        return QStringLiteral("megszakítva (Ctrl+C vagy leállítási jelzés)");
    if (inUse(e))
        return QStringLiteral("az adatbázist most mások is használják (egy másik program tranzakciója fogja, amire "
                              "a lépésnek szüksége van)")
            + (rerunAdvice ? QStringLiteral("; zárja be a Korvel programokat, és futtassa újra ugyanezt a parancsot")
                           : QString());
    // A zero GDS code means the error did not come from the server, so its message is shown as it
    // stands. Any other server error gets the generic text, and withServerText adds the server's
    // own lines.
    if (e.gdsCode() == 0)
        return e.message();   // in our words already
    return QStringLiteral("a kiszolgáló hibát jelzett");
}

// A failure's text with the server's own words, when its reason was theirs,
// on the lines after it.
QString withServerText(const QString &text, const db::Error &e)
{
    // Cancellation and held-object errors get no server lines: reasonOf's text already tells the
    // user what to do.
    return e.gdsCode() == isc_cancelled || inUse(e) ? text : text + sqlscript::serverLines(e);
}

// A step's failure, said in full by the step itself.
class StepFailure : public db::Error {
public:
    using db::Error::Error;
};

// Runs work in a transaction of its own (unless a stop was asked for).
void runInTransaction(db::Connection &c, const std::function<void()> &work, const StopCheck &stopRequested = {})
{
    // Checked before the transaction begins, so a stop never cuts into work in progress. The error
    // carries isc_cancelled so that reasonOf and withServerText treat it like a cancellation from
    // the server.
    if (stopRequested && stopRequested())
        throw db::Error(QStringLiteral("operation was cancelled"), 0, isc_cancelled);
    // commit runs only when work returns normally; an exception from work passes on with the
    // transaction left uncommitted.
    db::Transaction t(c);
    work();
    t.commit();
}

// Runs one step in a transaction of its own; its failure names the step.
void inTransaction(db::Connection &c, const QString &step, const std::function<void()> &work,
                   const StopCheck &stopRequested = {})
{
    try {
        runInTransaction(c, work, stopRequested);
    } catch (const db::Error &e) {
        // Rethrown as StepFailure so that Upgrade passes it on untouched. The SQL and GDS codes
        // are kept, so inUse and the code checks further up still see the original cause.
        throw StepFailure(withServerText(QStringLiteral("A(z) \"%1\" lépés nem sikerült, semmi sem változott benne: %2")
                                           .arg(step, reasonOf(e)),
                                       e),
                        e.sqlCode(), e.gdsCode());
    }
}

// The helper that writes a widened value back as the decimal it stood for.
// While a widening is under way it also marks it: its description names the
// widened columns, so that a run after a failure finds and finishes them.
const QString kCleanFunction = QStringLiteral("KORVEL_DECIMAL_OF_SINGLE");

// A widening under way: the helper exists. Its columns, empty when the
// helper does not name them (an earlier version of the upgrade left it).
std::optional<QStringList> wideningUnderWay(db::Connection &c)
{
    db::Statement q(c, QStringLiteral("SELECT RDB$DESCRIPTION FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = :NAME "
                                      "AND RDB$PACKAGE_NAME IS NULL"));
    q.param(QStringLiteral("NAME")).setAsString(kCleanFunction);
    q.open();
    std::optional<QStringList> columns;
    if (!q.eof())
        columns = QString::fromLatin1(q.field(0).asBlob()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    q.close();
    return columns;
}

// Step 2 of the upgrade; returns its report line.
QString widenColumns(db::Connection &c, const SchemaPieces &schema, const Findings &found, bool widenFloats,
                     const StopCheck &stopRequested)
{
    const QString step = QStringLiteral("FLOAT oszlopok szélesítése");
    std::optional<QStringList> columns = wideningUnderWay(c);
    const bool resumed = columns.has_value();
    // On a resumed run the helper's list is used as it stands: columns widened earlier no longer
    // read as FLOAT, so the findings could not rebuild it.
    if (resumed && columns->isEmpty())
        columns = schema.doubleColumns;   // the helper of an earlier version names nothing: all of them
    if (!resumed) {
        // Only FLOAT columns that the schema declares DOUBLE PRECISION are widened, matched
        // case-insensitively. For example, found A.X and B.Y with only A.X a double in the schema
        // gives narrow = A.X.
        QStringList narrow;
        for (const QString &column : found.singleColumns)
            if (schema.doubleColumns.contains(column, Qt::CaseInsensitive))
                narrow << column;
        if (narrow.isEmpty())
            return QStringLiteral("%1: nincs teendő.").arg(step);
        // Without the flag only the count is reported. No helper is created, so nothing marks a
        // widening as under way.
        if (!widenFloats)
            return QStringLiteral("%1: %2 oszlop maradt egyszeres pontosságú (szélesítés: --widen-floats).")
                .arg(step)
                .arg(narrow.size());
        // The helper first: from here on a run after a failure knows what to finish.
        // A widened column holds the single-precision number itself (12.3 as
        // 12.300000190734863): each value is written back as the decimal it
        // stood for, the shortest one that is the same single-precision number.
        inTransaction(c, step, [&] {
            // Tries ROUND to 0, 1, … 9 decimals and returns the first result that casts to the
            // same FLOAT. For example, 12.300000190734863 gives 12 at N=0, which is a different
            // FLOAT, then 12.3 at N=1, which matches. Zero and null come back unchanged, and if no
            // rounding up to nine decimals matches, V itself is returned.
            c.executeImmediate(QStringLiteral(
                "CREATE OR ALTER FUNCTION %1 (V DOUBLE PRECISION) RETURNS DOUBLE PRECISION AS "
                "DECLARE N INTEGER = 0; DECLARE C DOUBLE PRECISION; "
                "BEGIN "
                "  IF (V IS NULL OR V = 0) THEN RETURN V; "
                "  WHILE (N <= 9) DO BEGIN "
                "    C = ROUND(V, N); "
                "    IF (CAST(C AS FLOAT) = CAST(V AS FLOAT)) THEN RETURN C; "
                "    N = N + 1; "
                "  END "
                "  RETURN V; "
                "END").arg(kCleanFunction));
        }, stopRequested);
        // If the list cannot be written, the helper is dropped again, so nothing marks a widening
        // that never began. If that drop fails too, the bare helper stays, and a later run resumes
        // over every double column of the schema.
        try {
            inTransaction(c, step, [&] {
                c.executeImmediate(QStringLiteral("COMMENT ON FUNCTION %1 IS '%2'")
                                       .arg(kCleanFunction, narrow.join(QLatin1Char(' '))));
            }, stopRequested);
        } catch (const db::Error &) {
            try {
                inTransaction(c, step, [&] { c.executeImmediate(QStringLiteral("DROP FUNCTION %1").arg(kCleanFunction)); });
            } catch (const db::Error &) {
                // Left without its list: a later run takes every column the schema widens.
            }
            throw;
        }
        // From here a fresh and a resumed run share one list: the columns this run or an earlier
        // one set out to widen.
        columns = narrow;
    }

    // The columns still single-precision become double precision (one transaction).
    QStringList stillNarrow;
    // Checked against the database again, so a resumed run alters only the columns an earlier run
    // had not yet changed.
    const QStringList single = floatColumns(c);
    for (const QString &column : *columns)
        if (single.contains(column, Qt::CaseInsensitive))
            stillNarrow << column;
    // Builds the failure for a widening left partway, but does not throw it. The text says what
    // state the columns are in and that running again finishes the work, because the helper stays
    // and marks the widening as unfinished.
    auto halfDone = [&](const QString &what, const db::Error &e) {
        const QString rerun = inUse(e) ? QStringLiteral("Zárja be a Korvel programokat, és futtassa újra ugyanezt a parancsot")
                                       : QStringLiteral("Futtassa újra ugyanezt a parancsot");
        return StepFailure(withServerText(QStringLiteral("A(z) \"%1\" lépés félbemaradt: %2 Oka: %3. %4: a félbemaradt "
                                                       "szélesítést megtalálja és befejezi (addig a program nem "
                                                       "indul, és a %5 segédfüggvény jelzi a félbemaradást).")
                                            .arg(step, what, reasonOf(e, false), rerun, kCleanFunction),
                                        e),
                         e.sqlCode(), e.gdsCode());
    };
    if (!stillNarrow.isEmpty()) {
        try {
            // Every ALTER runs in one transaction, so either all the listed columns change type or
            // none does.
            runInTransaction(c, [&] {
                for (const QString &column : stillNarrow)
                    c.executeImmediate(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE DOUBLE PRECISION")
                                           .arg(column.section(QLatin1Char('.'), 0, 0), column.section(QLatin1Char('.'), 1)));
            }, stopRequested);
        } catch (const db::Error &e) {
            // A resumed run keeps the helper even here: values widened by the earlier run may
            // still wait for their conversion.
            if (resumed)
                throw halfDone(QStringLiteral("az oszlopok típusa nem változott."), e);
            // Nothing widened: the helper goes again, and nothing of ours is left.
            try {
                // In a fresh run no column has changed type yet, so dropping the helper leaves the
                // database as it was before the step. If the drop fails, the failure reports the
                // step as half done.
                inTransaction(c, step, [&] { c.executeImmediate(QStringLiteral("DROP FUNCTION %1").arg(kCleanFunction)); });
            } catch (const db::Error &) {
                throw halfDone(QStringLiteral("az oszlopok típusa nem változott, a segédfüggvény megmaradt."), e);
            }
            throw StepFailure(withServerText(QStringLiteral("A(z) \"%1\" lépés nem sikerült, semmi sem változott "
                                                          "benne: %2")
                                               .arg(step, reasonOf(e)),
                                           e),
                            e.sqlCode(), e.gdsCode());
        }
    }

    // The values as the decimals they stood for, then the helper goes.
    try {
        // Converts every listed column in one transaction, including those widened by an earlier
        // run. A value already in its short decimal form comes back unchanged: 12.3 rounds to 12.3
        // at N=1, the same FLOAT.
        runInTransaction(c, [&] {
            for (const QString &column : *columns) {
                const QString table = column.section(QLatin1Char('.'), 0, 0);
                const QString name = column.section(QLatin1Char('.'), 1);
                c.executeImmediate(QStringLiteral("UPDATE %1 SET %2 = %3(%2) WHERE %2 IS NOT NULL")
                                       .arg(table, name, kCleanFunction));
            }
        }, stopRequested);
    } catch (const db::Error &e) {
        throw halfDone(QStringLiteral("az oszlopok már DOUBLE PRECISION típusúak, de az értékeik még nincsenek "
                                      "tizedes alakban."),
                       e);
    }
    try {
        // The helper goes last because while it exists, Inspect reports the widening as unfinished
        // and the check after connecting asks for an upgrade.
        runInTransaction(c, [&] { c.executeImmediate(QStringLiteral("DROP FUNCTION %1").arg(kCleanFunction)); });
    } catch (const db::Error &e) {
        throw halfDone(QStringLiteral("az oszlopok DOUBLE PRECISION típusúak, az értékek tizedes alakban vannak, de a "
                                      "segédfüggvényt nem sikerült törölni."),
                       e);
    }
    // The count is the whole list, including columns an earlier run had already widened.
    return resumed ? QStringLiteral("%1: a félbemaradt szélesítés befejezve, %2 oszlop DOUBLE PRECISION, az értékek "
                                    "tizedes alakban.")
                         .arg(step)
                         .arg(columns->size())
                   : QStringLiteral("%1: %2 oszlop DOUBLE PRECISION lett.").arg(step).arg(columns->size());
}

} // namespace

const QStringList &StringFunctions()
{
    static const QStringList names = {QStringLiteral("SUBSTR"), QStringLiteral("RTRIM"), QStringLiteral("LTRIM")};
    return names;
}

QString OpenLotsIndex()
{
    return QStringLiteral("ANYAGMOZGAS_NYITOTT_TETELEK");
}

const QStringList &CatalogueIndexes()
{
    static const QStringList names = {QStringLiteral("TORZS_NEV"), QStringLiteral("TULAJERTEK_TETEL_TULAJD")};
    return names;
}

const QStringList &StockRowIndexes()
{
    static const QStringList names = {QStringLiteral("KESZLET_ANYAG_HELY"), QStringLiteral("KESZLET_HELY_FORDITVA")};
    return names;
}

Findings Inspect(db::Connection &connection)
{
    Findings f;
    const auto functions = declaredFunctions(connection);
    // A name with no declaration counts as missing; one declared any way but as PSQL counts as
    // external and is replaced.
    for (const QString &name : StringFunctions()) {
        const auto it = functions.find(name);
        if (it == functions.end())
            f.missingFunctions << name;
        else if (it->second != FunctionKind::Psql)
            f.externalFunctions << name;
    }
    // An inactive index counts as missing too, and so does any index of the two lists below that
    // is absent or switched off.
    f.openLotsIndexMissing = openLotsIndexState(connection) != IndexState::Active;
    f.catalogueIndexesMissing = notActive(connection, CatalogueIndexes());
    f.stockRowIndexesMissing = notActive(connection, StockRowIndexes());
    f.singleColumns = floatColumns(connection);
    f.wideningUnfinished = wideningUnderWay(connection).has_value();
    return f;
}

QString UpgradeCommand(const QString &database, const QString &programUser)
{
    QString command = QStringLiteral("korvel-mkdb --upgrade %1 --schema sql/schema.sql --user SYSDBA --password-file FÁJL")
                          .arg(database);
    // The grant option is added only for a plain user name other than SYSDBA, upper-cased: program
    // user bolt adds " --grant-to BOLT".
    if (dbrights::IsPlainUserName(programUser) && programUser.toUpper() != QLatin1String("SYSDBA"))
        command += QStringLiteral(" --grant-to ") + programUser.toUpper();
    return command;
}

QString UpgradeNeededMessage(const Findings &findings, const QString &database, const QString &programUser)
{
    // An empty result means nothing is needed; CheckAfterConnect reads it as "no problem".
    if (!findings.upgradeNeeded())
        return QString();
    // Each finding adds one clause, and the clauses are joined by semicolons in front of the
    // command to run.
    QStringList lacks;
    if (!findings.externalFunctions.isEmpty())
        lacks << QStringLiteral("a(z) %1 függvény a külső függvénykönyvtárból van bejelentve, "
                                "amelyet a szerver nem futtat")
                     .arg(findings.externalFunctions.join(QStringLiteral(", ")));
    if (!findings.missingFunctions.isEmpty())
        lacks << QStringLiteral("hiányzik a(z) %1 függvény").arg(findings.missingFunctions.join(QStringLiteral(", ")));
    if (findings.openLotsIndexMissing)
        lacks << QStringLiteral("hiányzik a nyitott tételek indexe (%1)").arg(OpenLotsIndex());
    if (findings.wideningUnfinished)
        lacks << QStringLiteral("a FLOAT oszlopok szélesítése félbemaradt, az értékek még nincsenek tizedes alakban");
    if (!findings.catalogueIndexesMissing.isEmpty())
        lacks << QStringLiteral("hiányzik a törzselemek indexe (%1)")
                     .arg(findings.catalogueIndexesMissing.join(QStringLiteral(", ")));
    if (!findings.stockRowIndexesMissing.isEmpty())
        lacks << QStringLiteral("hiányzik a készletsorok indexe (%1)")
                     .arg(findings.stockRowIndexesMissing.join(QStringLiteral(", ")));
    return QStringLiteral("az adatbázis frissítése szükséges: %1.\nA frissítés (az adatbázis gazdájaként): %2")
        .arg(lacks.join(QStringLiteral("; ")), UpgradeCommand(database, programUser));
}

namespace {
// ASCII: the server keeps descriptions in its metadata character set.
const QString kCreationUnfinished = QStringLiteral("korvel-mkdb: befejezetlen");

// The tables of a finished database.
const QStringList &FinishedTables()
{
    static const QStringList names = {
        QStringLiteral("TBEALLIT"),   QStringLiteral("TKOLTSEGHELYEK"), QStringLiteral("TFIZMOD"),
        QStringLiteral("TUSERS"),     QStringLiteral("TTULAJDONSAGOK"), QStringLiteral("TCSOPORTOK"),
        QStringLiteral("TTIPUSOK"),   QStringLiteral("TAFATIPUSOK"),    QStringLiteral("TPARTNEREK"),
        QStringLiteral("TTORZS"),     QStringLiteral("TTULAJERTEK"),    QStringLiteral("TANYAGMOZGAS"),
        QStringLiteral("TKESZLET"),   QStringLiteral("TMOZGASTIPUSOK"), QStringLiteral("TRAKTGYUJTO")};
    return names;
}
} // namespace

void MarkCreationUnfinished(db::Connection &connection, bool unfinished)
{
    // The database's own comment serves as the marker, written in the caller's transaction;
    // clearing it sets the comment to NULL.
    connection.executeImmediate(unfinished ? QStringLiteral("COMMENT ON DATABASE IS '%1'").arg(kCreationUnfinished)
                                           : QStringLiteral("COMMENT ON DATABASE IS NULL"));
}

bool CreationUnfinished(db::Connection &connection)
{
    {
        // One query reads the database comment and counts how many of the fifteen finished tables
        // exist. The inner block closes this statement before the users query opens.
        db::Statement q(connection,
                        QStringLiteral("SELECT RDB$DESCRIPTION AS D, (SELECT COUNT(*) FROM RDB$RELATIONS "
                                       "WHERE RDB$RELATION_NAME IN ('%1')) AS T FROM RDB$DATABASE")
                            .arg(FinishedTables().join(QStringLiteral("', '"))));
        const db::StatementCloser closer(q);
        q.open();
        // No row, the marker comment decoded from Latin-2, or fewer than all fifteen tables each
        // mean the creation did not finish.
        if (q.eof() || latin2::decode(q.field("D").asBlob()) == kCreationUnfinished
            || q.field("T").asInteger() < FinishedTables().size())
            return true;
    }
    // Every finished database has its administrator (the program never
    // deletes the last one).
    db::Statement users(connection, QStringLiteral("SELECT FIRST 1 FUSERID FROM TUSERS"));
    const db::StatementCloser closer(users);
    users.open();
    return users.eof();
}

QString CreationUnfinishedMessage(const QString &database)
{
    return QStringLiteral("Az adatbázis létrehozása nem fejeződött be: %1. Futtassa újra a létrehozó parancsot "
                          "(korvel-mkdb ADATBÁZIS --schema ...): az elölről létrehozza.")
        .arg(database);
}

bool CheckAfterConnect(db::Connection &connection, const QString &database)
{
    QString problem;
    try {
        // Creation is checked first; the upgrade findings are read only from a database whose
        // creation finished.
        if (CreationUnfinished(connection))
            problem = CreationUnfinishedMessage(database);
        else
            problem = UpgradeNeededMessage(Inspect(connection), database, connection.params().userName);
    } catch (const db::Error &e) {
        // Any other failure of the checks becomes the warning text itself, so the program does not
        // go on with the database.
        if (e.cancelled())
            throw;   // the program is being stopped: there is nothing to tell
        problem = errorText(e);
    } catch (const std::exception &e) {
        problem = errorText(e);
    }
    if (problem.isEmpty())
        return true;
    // Returns false after warning; the caller decides what to do with a database that is not
    // ready.
    dialogs::service().message({applicationTitle(), problem, dialogs::Icon::Warning, dialogs::Ok});
    return false;
}

SchemaPieces PiecesOf(const QString &schemaScript)
{
    const auto opt = QRegularExpression::CaseInsensitiveOption;
    // Each pattern is anchored at the start, so only statements that begin with the CREATE form
    // count, whatever the case.
    static const QRegularExpression function(R"(^CREATE\s+(?:OR\s+ALTER\s+)?FUNCTION\s+(\w+))", opt);
    static const QRegularExpression index(R"(^CREATE\s+(?:(?:ASC|ASCENDING|DESC|DESCENDING)\s+)?INDEX\s+(\w+))", opt);
    static const QRegularExpression table(R"(^CREATE\s+TABLE\s+(\w+))", opt);
    // A column name right after "(" or ",": "CREATE TABLE T (A INTEGER, B DOUBLE PRECISION)"
    // yields T.B.
    static const QRegularExpression doubleColumn(R"([(,]\s*(\w+)\s+DOUBLE\s+PRECISION\b)", opt);

    SchemaPieces pieces;
    for (const QString &stmt : sqlscript::splitStatements(schemaScript)) {
        // Only the first pattern that matches counts for each statement. Indexes that are neither
        // the open-lots index nor in the named lists are ignored.
        if (const auto m = function.match(stmt); m.hasMatch()) {
            pieces.functions[m.captured(1).toUpper()] = stmt;
        } else if (const auto m = index.match(stmt); m.hasMatch()) {
            if (m.captured(1).compare(OpenLotsIndex(), Qt::CaseInsensitive) == 0)
                pieces.openLotsIndex = stmt;
            else if (namedIndexes().contains(m.captured(1), Qt::CaseInsensitive))
                pieces.indexes[m.captured(1).toUpper()] = stmt;
        } else if (const auto m = table.match(stmt); m.hasMatch()) {
            const QString tableName = m.captured(1).toUpper();
            for (auto it = doubleColumn.globalMatch(stmt); it.hasNext();)
                pieces.doubleColumns << tableName + QLatin1Char('.') + it.next().captured(1).toUpper();
        }
    }
    // All missing pieces are gathered before throwing, so one error lists every name the upgrade
    // would later look up with at().
    QStringList lacking;
    for (const QString &name : StringFunctions())
        if (!pieces.functions.count(name))
            lacking << name;
    if (pieces.openLotsIndex.isEmpty())
        lacking << OpenLotsIndex();
    for (const QString &name : namedIndexes())
        if (!pieces.indexes.count(name))
            lacking << name;
    if (!lacking.isEmpty())
        throw db::Error(QStringLiteral("A sémafájlból hiányzik: %1").arg(lacking.join(QStringLiteral(", "))));
    return pieces;
}

namespace {

// One upgrade step: the named indexes created from the schema's statements, or
// switched back on; returns its report line.
QString createIndexes(db::Connection &connection, const SchemaPieces &schema, const QString &step,
                      const QStringList &names, const StopCheck &stopRequested)
{
    QStringList made;
    for (const QString &name : names) {
        const IndexState state = indexState(connection, name);
        // Each index gets a transaction of its own, so a failure keeps the indexes made before it;
        // those are not named in any report line.
        if (state == IndexState::Active)
            continue;
        inTransaction(connection, step, [&] {
            // An inactive index is switched back on; an absent one is created from the schema's
            // statement, which PiecesOf guarantees exists.
            connection.executeImmediate(state == IndexState::Inactive
                                            ? QStringLiteral("ALTER INDEX %1 ACTIVE").arg(name)
                                            : schema.indexes.at(name));
        }, stopRequested);
        made << name;
    }
    return made.isEmpty() ? QStringLiteral("%1: nincs teendő.").arg(step)
                          : QStringLiteral("%1: elkészült (%2).").arg(step, made.join(QStringLiteral(", ")));
}

QStringList upgradeSteps(db::Connection &connection, const SchemaPieces &schema, bool widenFloats,
                         const StopCheck &stopRequested, const StepDone &stepDone)
{
    // Each step's line is handed on as soon as the step is done: a later
    // step's failure does not hide what was done before it.
    QStringList lines;
    const auto report = [&](const QString &line) {
        lines << line;
        if (stepDone)
            stepDone(line);
    };
    const QString functionsStep = QStringLiteral("szövegfüggvények");
    const QString columnsStep = QStringLiteral("FLOAT oszlopok szélesítése");
    const QString indexStep = QStringLiteral("nyitott tételek indexe");

    // 1. Our string functions in place of the external ones.
    const Findings found = Inspect(connection);
    // External functions come first, then missing ones; both are created from the schema's
    // statements.
    const QStringList toCreate = found.externalFunctions + found.missingFunctions;
    if (toCreate.isEmpty()) {
        report(QStringLiteral("%1: nincs teendő.").arg(functionsStep));
    } else {
        // Read again because the findings keep only the names; the drop below needs to know how
        // each one is declared.
        const auto declared = declaredFunctions(connection);
        // Who may call them now (the program's own user on a site) may call ours too.
        std::vector<std::pair<QString, QString>> callers;   // function, user
        {
            // Collects the users the query lists as grantees on a function about to be replaced,
            // skipping SYSDBA and names that are not plain, so the same grant can be given on the
            // new function.
            db::Statement q(connection, QStringLiteral(
                "SELECT RDB$RELATION_NAME, RDB$USER FROM RDB$USER_PRIVILEGES WHERE RDB$PRIVILEGE = 'X' "
                "AND RDB$OBJECT_TYPE = 15 AND RDB$USER_TYPE = 8"));
            for (q.open(); !q.eof(); q.next()) {
                const QString function = q.field(0).asString().trimmed().toUpper();
                const QString user = q.field(1).asString().trimmed();
                if (toCreate.contains(function) && user.toUpper() != QLatin1String("SYSDBA")
                    && dbrights::IsPlainUserName(user))
                    callers.emplace_back(function, user);
            }
            q.close();
        }
        // Drops and creates run in one transaction, so the old declarations stay if any new
        // function cannot be created.
        inTransaction(connection, functionsStep, [&] {
            for (const QString &name : found.externalFunctions)
                connection.executeImmediate(declared.at(name) == FunctionKind::ExternalLibrary
                                                ? QStringLiteral("DROP EXTERNAL FUNCTION %1").arg(name)
                                                : QStringLiteral("DROP FUNCTION %1").arg(name));
            for (const QString &name : toCreate)
                connection.executeImmediate(schema.functions.at(name));
        }, stopRequested);
        // The grants get a later transaction of their own and no stop check, so once the functions
        // are replaced, a stop request does not skip the grants.
        if (!callers.empty())
            inTransaction(connection, functionsStep, [&] {
                for (const auto &[function, user] : callers)
                    connection.executeImmediate(QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO USER %2").arg(function, user));
            });
        report(QStringLiteral("%1: %2 a saját függvényünk lett.").arg(functionsStep, toCreate.join(QStringLiteral(", "))));
    }

    // 2. Single-precision columns widened where the schema keeps doubles.
    report(widenColumns(connection, schema, found, widenFloats, stopRequested));

    // 3. The index over open lots.
    switch (openLotsIndexState(connection)) {
    // Read from the database, not from the findings, since the earlier steps ran in between.
    case IndexState::Active:
        report(QStringLiteral("%1: nincs teendő.").arg(indexStep));
        break;
    // Switched back on without using the schema's statement.
    case IndexState::Inactive:
        inTransaction(connection, indexStep, [&] {
            connection.executeImmediate(QStringLiteral("ALTER INDEX %1 ACTIVE").arg(OpenLotsIndex()));
        }, stopRequested);
        report(QStringLiteral("%1: újra bekapcsolva (%2).").arg(indexStep, OpenLotsIndex()));
        break;
    // Created from the schema's statement, which PiecesOf guarantees.
    case IndexState::Absent:
        inTransaction(connection, indexStep, [&] { connection.executeImmediate(schema.openLotsIndex); },
                      stopRequested);
        report(QStringLiteral("%1: elkészült (%2).").arg(indexStep, OpenLotsIndex()));
        break;
    }

    // 4. The indexes of the item catalogue; 5. those of the stock rows.
    report(createIndexes(connection, schema, QStringLiteral("törzselemek indexei"), CatalogueIndexes(),
                         stopRequested));
    report(createIndexes(connection, schema, QStringLiteral("készletsorok indexei"), StockRowIndexes(),
                         stopRequested));
    return lines;
}

} // namespace

QStringList Upgrade(db::Connection &connection, const SchemaPieces &schema, bool widenFloats,
                    const StopCheck &stopRequested, const StepDone &stepDone)
{
    try {
        return upgradeSteps(connection, schema, widenFloats, stopRequested, stepDone);
    } catch (const StepFailure &) {
        // A StepFailure already says which step failed and what state it left.
        throw;
    } catch (const db::Error &e) {
        // Between the steps (looking at what the database has): the step
        // about to start changed nothing.
        throw db::Error(withServerText(QStringLiteral("A frissítés a lépések között megállt, a további lépések "
                                                      "nem futottak: %1.")
                                           .arg(reasonOf(e)),
                                       e),
                        e.sqlCode(), e.gdsCode());
    }
}

} // namespace dblayout
