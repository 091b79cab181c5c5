/*
 * Grants the program's server user its rights on the connected database: the names of our tables,
 * generators, functions and procedures are read from the system tables, then one GRANT per object
 * is run inside a single transaction. Each table gets read-and-write rights unless one of two
 * fixed lists says read-only or none. The user name is checked first because it is pasted unquoted
 * into every statement.
 */
#include "core/databaserights.h"

#include "platform/database.h"

#include <QRegularExpression>

namespace dbrights {

namespace {

// Tables the program only reads, and tables it never touches; every other
// table of ours is read and written.
const QStringList &readOnlyTables()
{
    static const QStringList names = {QStringLiteral("TMOZGASTIPUSOK")};
    return names;
}
const QStringList &untouchedTables()
{
    static const QStringList names = {QStringLiteral("TFIZMOD")};
    return names;
}

// Collects the first column of each row, trimmed so the names match the fixed lists and paste
// cleanly into a GRANT.
QStringList namesOf(db::Connection &c, const QString &sql)
{
    db::Statement q(c, sql);
    QStringList names;
    for (q.open(); !q.eof(); q.next())
        names << q.field(0).asString().trimmed();
    q.close();
    return names;
}

} // namespace

bool IsPlainUserName(const QString &name)
{
    // One leading letter plus at most 30 more gives the 31-character limit: "KORVEL_1" passes,
    // while "1USER" and "A-B" fail.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    return plain.match(name).hasMatch();
}

QString GrantProgramRights(db::Connection &connection, const QString &user)
{
    if (!IsPlainUserName(user))
        throw db::Error(QStringLiteral("Érvénytelen adatbázis-felhasználónév: \"%1\" (betűvel kezdődjön, csak "
                                       "betű, számjegy, _ és $ lehet benne, legfeljebb 31 karakter).")
                            .arg(user));
    // Upper-cased to match how the server stores unquoted names; the returned line shows the same
    // form.
    const QString to = QStringLiteral(" TO USER ") + user.toUpper();

    // Only user tables are listed: views (those with view BLR) and system tables are left out.
    const QStringList tables = namesOf(connection, QStringLiteral(
        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    const QStringList generators = namesOf(connection, QStringLiteral(
        "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    // Legacy-flagged functions (declared from an external library) and package members get no
    // grant.
    const QStringList functions = namesOf(connection, QStringLiteral(
        "SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "AND RDB$PACKAGE_NAME IS NULL AND COALESCE(RDB$LEGACY_FLAG, 0) = 0 ORDER BY 1"));
    const QStringList procedures = namesOf(connection, QStringLiteral(
        "SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "AND RDB$PACKAGE_NAME IS NULL ORDER BY 1"));

    // If a GRANT throws, commit is never reached, so none of this run's grants are committed.
    db::Transaction t(connection);
    int granted = 0;
    for (const QString &table : tables) {
        if (untouchedTables().contains(table))
            continue;
        const QString rights = readOnlyTables().contains(table) ? QStringLiteral("SELECT")
                                                                : QStringLiteral("SELECT, INSERT, UPDATE, DELETE");
        connection.executeImmediate(QStringLiteral("GRANT %1 ON %2").arg(rights, table) + to);
        // Counts only the tables that got a grant, so TFIZMOD is left out of the reported number.
        ++granted;
    }
    for (const QString &generator : generators)
        connection.executeImmediate(QStringLiteral("GRANT USAGE ON GENERATOR %1").arg(generator) + to);
    for (const QString &function : functions)
        connection.executeImmediate(QStringLiteral("GRANT EXECUTE ON FUNCTION %1").arg(function) + to);
    for (const QString &procedure : procedures)
        connection.executeImmediate(QStringLiteral("GRANT EXECUTE ON PROCEDURE %1").arg(procedure) + to);
    t.commit();
    return QStringLiteral("%1 jogai: %2 tábla, %3 generátor, %4 függvény, %5 eljárás (szerkezetet nem módosíthat).")
        .arg(user.toUpper())
        .arg(granted)
        .arg(generators.size())
        .arg(functions.size())
        .arg(procedures.size());
}

} // namespace dbrights
