/*
 * Checks the data module's statement registry in two ways. The first test prepares every
 * registered statement against a test database and records each server error as a non-fatal
 * failure, so one broken statement does not hide the others. The second test needs no connection:
 * it checks that a fixed catalogue of names is registered, then samples declared parameter types
 * and field titles.
 */
#include "core/datamodule.h"
#include "support/testdb.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Every registered statement of the data module prepares against a fresh
// database: a wrong table, column, parameter or type shows up here.
TEST(Statements, EveryRegisteredStatementPrepares)
{
    TestDatabase td(QStringLiteral("statements"));
    TDM dm;
    dm.conDB.open(td.params());
    const QStringList names = dm.statementNames();
    // Without this assertion an empty registry would let the loop below pass without checking
    // anything.
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        // The try sits inside the loop and ADD_FAILURE does not return, so every statement is
        // still prepared after one fails, and each failure names its statement.
        try {
            dm.stmt(name).prepare();
        } catch (const db::Error &e) {
            ADD_FAILURE() << name.toStdString() << ": " << e.message().toStdString();
        }
    }
}

TEST(Statements, CatalogueOfSettingsUsersAndMasterData)
{
    // The connection is never opened here, so registered names, definitions and field titles are
    // read without a database.
    TDM dm;
    const char *expected[] = {
        "tBeallit", "iBeallit", "uBeallit", "qUser", "qUserExist", "iUser", "uUser", "dUser",
        "tKoltseghelyek", "iKoltseghely", "uKoltseghely", "qKtghAzon", "dKoltseghelyek",
        "tCsoportok", "iCsoportok", "uCsoportok", "qCsoportAzon", "dCsoport",
        "tTipusok", "iTipusok", "uTipusok", "qTipusAzon", "dTipus",
        "tAfaTipusok", "iAfaTipusok", "uAfaTipusok", "qAfaTipusAzon", "dAfaTipusok",
        "tTulajdonsagok", "iTulajdonsgok", "uTulajdonsgok", "qTulajdonsagAzon", "dTulajdonsagok",
        "tPartnerek", "iPartnerek", "uPartnerek", "qPartnerekAzon", "dPartnerek",
        "iTorzs", "uTorzs", "qTorzsRaktKod", "qTorzsRendKodBesz", "qTorzsAlap", "qTorzsNevek", "dTorzs",
        "iTulajErtek", "uTulajErtek", "qTulajErtekAzon", "qTulajErtekekRaktKod", "dTulajErtekRaktkod",
        "dTulajErtekTulajAzon", "qRaktGyujtoRaktkod", "iRaktGyujto", "dRaktGyujtoGyujtokodTetelkod",
        "dRaktGyujtoGyujtoKod"};
    // Streaming the name makes each missing statement a separate, named failure rather than one
    // count.
    for (const char *name : expected)
        EXPECT_TRUE(dm.hasStatement(QString::fromLatin1(name))) << name;

    // Declared parameter types, a few representative ones.
    auto typeOf = [&dm](const char *stmt, const char *param) {
        // Parameter names are matched case-insensitively; a missing one is reported with both the
        // statement and parameter names, and Blob is returned so the comparison that follows still
        // runs.
        for (const db::ParamDecl &d : dm.definition(QString::fromLatin1(stmt)).params)
            if (d.name.compare(QLatin1String(param), Qt::CaseInsensitive) == 0)
                return d.type;
        ADD_FAILURE() << stmt << " has no " << param;
        return db::ParamType::Blob;
    };
    EXPECT_EQ(typeOf("iBeallit", "DEFARRES"), db::ParamType::Float);
    EXPECT_EQ(typeOf("iBeallit", "CEGNEV"), db::ParamType::Text);
    // Types are declared per statement, not per column name: CSOPORT is Text in uTipusok but
    // Integer in qTipusAzon.
    EXPECT_EQ(typeOf("uTipusok", "CSOPORT"), db::ParamType::Text);
    EXPECT_EQ(typeOf("qTipusAzon", "CSOPORT"), db::ParamType::Integer);
    EXPECT_EQ(typeOf("iTorzs", "IMAGE"), db::ParamType::Blob);
    EXPECT_EQ(typeOf("iUser", "IDO"), db::ParamType::Timestamp);
    EXPECT_EQ(typeOf("iRaktGyujto", "MENNYISEG"), db::ParamType::Float);

    EXPECT_EQ(dm.stmt(QStringLiteral("qTorzsAlap")).fieldTitle(QStringLiteral("VTSZSZJ")), "Vtsz./Szj.");
    EXPECT_EQ(dm.stmt(QStringLiteral("qTorzsAlap")).fieldTitle(QStringLiteral("BESZIDO")), "Besz. idő");
}

} // namespace

// QApplication is created before the tests run and destroyed after RUN_ALL_TESTS returns, so it
// exists for the whole run.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
