#include "core/databaselayout.h"

#include "platform/database.h"
#include "platform/dialogservice.h"
#include "platform/errordisplay.h"
#include "platform/sqlscript.h"

#include <QRegularExpression>

#include <functional>

namespace dblayout {

namespace {

enum class IndexState { Active, Inactive, Absent };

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

enum class FunctionKind { Psql, ExternalLibrary, OtherEngine };

std::map<QString, FunctionKind> declaredFunctions(db::Connection &c)
{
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

// Runs one step in a transaction of its own; its failure names the step.
void inTransaction(db::Connection &c, const QString &step, const std::function<void()> &work)
{
    try {
        db::Transaction t(c);
        work();
        t.commit();
    } catch (const db::Error &e) {
        throw db::Error(QStringLiteral("A(z) \"%1\" lépés nem sikerült, semmi sem változott benne: %2")
                            .arg(step, e.message()),
                        e.sqlCode(), e.gdsCode());
    }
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

Findings Inspect(db::Connection &connection)
{
    Findings f;
    const auto functions = declaredFunctions(connection);
    for (const QString &name : StringFunctions()) {
        const auto it = functions.find(name);
        if (it == functions.end())
            f.missingFunctions << name;
        else if (it->second != FunctionKind::Psql)
            f.externalFunctions << name;
    }
    f.openLotsIndexMissing = openLotsIndexState(connection) != IndexState::Active;
    for (const QString &name : CatalogueIndexes())
        if (indexState(connection, name) != IndexState::Active)
            f.catalogueIndexesMissing << name;
    f.singleColumns = floatColumns(connection);
    return f;
}

QString UpgradeCommand(const QString &database)
{
    return QStringLiteral("korvel-mkdb --upgrade %1 --schema sql/schema.sql --user SYSDBA --password-file FÁJL")
        .arg(database);
}

QString UpgradeNeededMessage(const Findings &findings, const QString &database)
{
    if (!findings.upgradeNeeded())
        return QString();
    QStringList lacks;
    if (!findings.externalFunctions.isEmpty())
        lacks << QStringLiteral("a(z) %1 függvény a külső függvénykönyvtárból van bejelentve, "
                                "amelyet a szerver nem futtat")
                     .arg(findings.externalFunctions.join(QStringLiteral(", ")));
    if (!findings.missingFunctions.isEmpty())
        lacks << QStringLiteral("hiányzik a(z) %1 függvény").arg(findings.missingFunctions.join(QStringLiteral(", ")));
    if (findings.openLotsIndexMissing)
        lacks << QStringLiteral("hiányzik a nyitott tételek indexe (%1)").arg(OpenLotsIndex());
    if (!findings.catalogueIndexesMissing.isEmpty())
        lacks << QStringLiteral("hiányzik a törzselemek indexe (%1)")
                     .arg(findings.catalogueIndexesMissing.join(QStringLiteral(", ")));
    return QStringLiteral("az adatbázis frissítése szükséges: %1.\nA frissítés (az adatbázis gazdájaként): %2")
        .arg(lacks.join(QStringLiteral("; ")), UpgradeCommand(database));
}

bool CheckAfterConnect(db::Connection &connection, const QString &database)
{
    QString problem;
    try {
        problem = UpgradeNeededMessage(Inspect(connection), database);
    } catch (const std::exception &e) {
        problem = errorText(e);
    }
    if (problem.isEmpty())
        return true;
    dialogs::service().message({applicationTitle(), problem, dialogs::Icon::Warning, dialogs::Ok});
    return false;
}

SchemaPieces PiecesOf(const QString &schemaScript)
{
    const auto opt = QRegularExpression::CaseInsensitiveOption;
    static const QRegularExpression function(R"(^CREATE\s+(?:OR\s+ALTER\s+)?FUNCTION\s+(\w+))", opt);
    static const QRegularExpression index(R"(^CREATE\s+(?:(?:ASC|ASCENDING|DESC|DESCENDING)\s+)?INDEX\s+(\w+))", opt);
    static const QRegularExpression table(R"(^CREATE\s+TABLE\s+(\w+))", opt);
    static const QRegularExpression doubleColumn(R"([(,]\s*(\w+)\s+DOUBLE\s+PRECISION\b)", opt);

    SchemaPieces pieces;
    for (const QString &stmt : sqlscript::splitStatements(schemaScript)) {
        if (const auto m = function.match(stmt); m.hasMatch()) {
            pieces.functions[m.captured(1).toUpper()] = stmt;
        } else if (const auto m = index.match(stmt); m.hasMatch()) {
            if (m.captured(1).compare(OpenLotsIndex(), Qt::CaseInsensitive) == 0)
                pieces.openLotsIndex = stmt;
            else if (CatalogueIndexes().contains(m.captured(1), Qt::CaseInsensitive))
                pieces.catalogueIndexes[m.captured(1).toUpper()] = stmt;
        } else if (const auto m = table.match(stmt); m.hasMatch()) {
            const QString tableName = m.captured(1).toUpper();
            for (auto it = doubleColumn.globalMatch(stmt); it.hasNext();)
                pieces.doubleColumns << tableName + QLatin1Char('.') + it.next().captured(1).toUpper();
        }
    }
    QStringList lacking;
    for (const QString &name : StringFunctions())
        if (!pieces.functions.count(name))
            lacking << name;
    if (pieces.openLotsIndex.isEmpty())
        lacking << OpenLotsIndex();
    for (const QString &name : CatalogueIndexes())
        if (!pieces.catalogueIndexes.count(name))
            lacking << name;
    if (!lacking.isEmpty())
        throw db::Error(QStringLiteral("A sémafájlból hiányzik: %1").arg(lacking.join(QStringLiteral(", "))));
    return pieces;
}

QStringList Upgrade(db::Connection &connection, const SchemaPieces &schema, bool widenFloats)
{
    QStringList report;
    const QString functionsStep = QStringLiteral("szövegfüggvények");
    const QString columnsStep = QStringLiteral("FLOAT oszlopok szélesítése");
    const QString indexStep = QStringLiteral("nyitott tételek indexe");

    // 1. Our string functions in place of the external ones.
    const Findings found = Inspect(connection);
    const QStringList toCreate = found.externalFunctions + found.missingFunctions;
    if (toCreate.isEmpty()) {
        report << QStringLiteral("%1: nincs teendő.").arg(functionsStep);
    } else {
        const auto declared = declaredFunctions(connection);
        inTransaction(connection, functionsStep, [&] {
            for (const QString &name : found.externalFunctions)
                connection.executeImmediate(declared.at(name) == FunctionKind::ExternalLibrary
                                                ? QStringLiteral("DROP EXTERNAL FUNCTION %1").arg(name)
                                                : QStringLiteral("DROP FUNCTION %1").arg(name));
            for (const QString &name : toCreate)
                connection.executeImmediate(schema.functions.at(name));
        });
        report << QStringLiteral("%1: %2 a saját függvényünk lett.").arg(functionsStep, toCreate.join(QStringLiteral(", ")));
    }

    // 2. Single-precision columns widened where the schema keeps doubles.
    QStringList narrow;
    for (const QString &column : found.singleColumns)
        if (schema.doubleColumns.contains(column, Qt::CaseInsensitive))
            narrow << column;
    if (narrow.isEmpty()) {
        report << QStringLiteral("%1: nincs teendő.").arg(columnsStep);
    } else if (!widenFloats) {
        report << QStringLiteral("%1: %2 oszlop maradt egyszeres pontosságú (szélesítés: --widen-floats).")
                      .arg(columnsStep)
                      .arg(narrow.size());
    } else {
        inTransaction(connection, columnsStep, [&] {
            for (const QString &column : narrow) {
                const QString tableName = column.section(QLatin1Char('.'), 0, 0);
                const QString columnName = column.section(QLatin1Char('.'), 1);
                connection.executeImmediate(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE DOUBLE PRECISION")
                                                .arg(tableName, columnName));
            }
        });
        // A widened column holds the single-precision number itself (12.3 as
        // 12.300000190734863): each value is written back as the decimal it
        // stood for, the shortest one that is the same single-precision number.
        const QString clean = QStringLiteral("KORVEL_DECIMAL_OF_SINGLE");
        inTransaction(connection, columnsStep, [&] {
            connection.executeImmediate(QStringLiteral(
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
                "END").arg(clean));
        });
        inTransaction(connection, columnsStep, [&] {
            for (const QString &column : narrow) {
                const QString tableName = column.section(QLatin1Char('.'), 0, 0);
                const QString columnName = column.section(QLatin1Char('.'), 1);
                connection.executeImmediate(QStringLiteral("UPDATE %1 SET %2 = %3(%2) WHERE %2 IS NOT NULL")
                                                .arg(tableName, columnName, clean));
            }
        });
        inTransaction(connection, columnsStep,
                      [&] { connection.executeImmediate(QStringLiteral("DROP FUNCTION %1").arg(clean)); });
        report << QStringLiteral("%1: %2 oszlop DOUBLE PRECISION lett.").arg(columnsStep).arg(narrow.size());
    }

    // 3. The index over open lots.
    switch (openLotsIndexState(connection)) {
    case IndexState::Active:
        report << QStringLiteral("%1: nincs teendő.").arg(indexStep);
        break;
    case IndexState::Inactive:
        inTransaction(connection, indexStep, [&] {
            connection.executeImmediate(QStringLiteral("ALTER INDEX %1 ACTIVE").arg(OpenLotsIndex()));
        });
        report << QStringLiteral("%1: újra bekapcsolva (%2).").arg(indexStep, OpenLotsIndex());
        break;
    case IndexState::Absent:
        inTransaction(connection, indexStep, [&] { connection.executeImmediate(schema.openLotsIndex); });
        report << QStringLiteral("%1: elkészült (%2).").arg(indexStep, OpenLotsIndex());
        break;
    }

    // 4. The indexes of the item catalogue.
    const QString catalogueStep = QStringLiteral("törzselemek indexei");
    QStringList made;
    for (const QString &name : CatalogueIndexes()) {
        const IndexState state = indexState(connection, name);
        if (state == IndexState::Active)
            continue;
        inTransaction(connection, catalogueStep, [&] {
            connection.executeImmediate(state == IndexState::Inactive
                                            ? QStringLiteral("ALTER INDEX %1 ACTIVE").arg(name)
                                            : schema.catalogueIndexes.at(name));
        });
        made << name;
    }
    report << (made.isEmpty() ? QStringLiteral("%1: nincs teendő.").arg(catalogueStep)
                              : QStringLiteral("%1: elkészült (%2).").arg(catalogueStep, made.join(QStringLiteral(", "))));
    return report;
}

} // namespace dblayout
