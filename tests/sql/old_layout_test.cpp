// Databases of the older layout: external string functions, FLOAT columns, no
// index over open lots, over item names and values nor over the stock rows of
// an item or a collector's boxes. The check after
// connecting names the upgrade, the upgrade (korvel-mkdb --upgrade) mends them
// without touching a row, and every single-precision number reads back as the
// decimal it was stored from.

#include "core/beallitasok.h"
#include "core/databaselayout.h"
#include "core/datamodule.h"
#include "core/masterdataobjects.h"
#include "core/torzselem.h"
#include "platform/latin2.h"
#include "platform/sqlscript.h"
#include "shell/applicationend.h"
#include "shell/mdimain.h"
#include "support/recordingdialogs.h"
#include "support/testdb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include <csignal>

namespace {

// The decimal every FLOAT column of the fixture was given; the read checks compare against it with
// exact double equality.
const double kStored = 12.3;   // what every FLOAT column of the fixture was given

// Reads the whole file and decodes it as Latin-2. A file that cannot be opened throws db::Error,
// which fails whatever database build is running.
QString latin2File(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("A fájl nem nyitható meg: %1").arg(path));
    return latin2::decode(f.readAll());
}

QString schemaText()
{
    return latin2File(TestDatabase::schemaFile());
}

// sql/schema.sql with the older pieces of tests/sql/old_layout.sql in place of ours.
void buildOldLayout(db::Connection &c)
{
    // Anchored at the start of a statement; group 1 is the table name, upper-cased below so the
    // two scripts match whatever case they use.
    static const QRegularExpression createTable(R"(^CREATE\s+TABLE\s+(\w+))", QRegularExpression::CaseInsensitiveOption);
    // SET and COMMIT lines belong to the script runner and are not sent to the engine on their
    // own.
    static const QRegularExpression scriptOnly(R"(^(SET\s|COMMIT\b))", QRegularExpression::CaseInsensitiveOption);
    std::map<QString, QString> oldTables;
    // The old script is gone through first. Its CREATE TABLE statements are only kept for swapping
    // in, and everything else runs at once, so those pieces exist before any table of the schema
    // is made.
    for (const QString &stmt : sqlscript::splitStatements(latin2File(QStringLiteral(KORVEL_SOURCE_DIR
                                                                                    "/tests/sql/old_layout.sql")))) {
        if (const auto m = createTable.match(stmt); m.hasMatch())
            oldTables[m.captured(1).toUpper()] = stmt;
        else
            c.executeImmediate(stmt);   // the external function declarations
    }
    // Each function and index of our schema is found by its exact statement text, so a statement
    // is skipped only when it is character for character one of ours.
    const dblayout::SchemaPieces ours = dblayout::PiecesOf(schemaText());
    for (const QString &stmt : sqlscript::splitStatements(schemaText())) {
        const bool ourFunction = std::any_of(ours.functions.begin(), ours.functions.end(),
                                             [&stmt](const auto &f) { return f.second == stmt; });
        const bool ourIndex = std::any_of(ours.indexes.begin(), ours.indexes.end(),
                                          [&stmt](const auto &i) { return i.second == stmt; });
        if (ourFunction || ourIndex || stmt == ours.openLotsIndex || scriptOnly.match(stmt).hasMatch())
            continue;
        const auto m = createTable.match(stmt);
        // A table the old script also creates is made from the old statement; any other table, and
        // every statement that is not skipped, comes from our schema unchanged.
        const auto old = m.hasMatch() ? oldTables.find(m.captured(1).toUpper()) : oldTables.end();
        c.executeImmediate(old != oldTables.end() ? old->second : stmt);
    }
}

// One row in every table that has a FLOAT column, each of them holding kStored.
void fillRows(db::Connection &c)
{
    // The literal 12.3 goes into every number column that is checked later, and the stock and
    // movement rows share the 16-character code '0001000100020003', which the string-function
    // checks cut apart.
    for (const char *sql : {
             "INSERT INTO TBEALLIT (FCEGNEV, FDEFRAKTAR, FDEFARRES) VALUES ('Cég', 1, 12.3)",
             "INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Főraktár', 1)",
             "INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('Áfa', 12.3)",
             "INSERT INTO TPARTNEREK (FNEV, FTIPUS, FKEDVEZMENY) VALUES ('Szállító Kft.', 1, 12.3)",
             "INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Csavarok', 2)",
             "INSERT INTO TTIPUSOK (FNEV, FCSOPORT) VALUES ('M6', 1)",
             "INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS) VALUES ('Hossz', 3)",
             "INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS, FDEFBESZAR, "
             "FDEFELADAR, FMINKESZLET, FBESZIDO) VALUES ('T1', 'R1', 'Csavarkészlet', 1, 1, 1, 1, 12.3, 12.3, 12.3, 12.3)",
             "INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS, FDEFBESZAR, "
             "FDEFELADAR, FMINKESZLET, FBESZIDO) VALUES ('T2', 'R2', 'Csavar M6', 1, 1, 1, 1, 12.3, 12.3, 12.3, 12.3)",
             "INSERT INTO TTULAJERTEK (FRAKTKOD, FTULAJDONSAG, FDOUBLE) VALUES ('T1', 1, 12.3)",
             "INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('T1', 'T2', 12.3)",
             "INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG, FERTEK) VALUES ('0001000100020003', 'T2', 12.3, 12.3)",
             "INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FANYAGNEV, FNETTOAR, FMENNYISEG, FKTGH_RE, "
             "FELOZMENY, FKONYVELVE, FFIFO) VALUES ('2020-01-02', 2, 'T2', 'Csavar M6', 12.3, 12.3, "
             "'0001000100020003', 0, 1, 12.3)",
         })
        c.executeImmediate(QString::fromUtf8(sql));
}

// Every value of every table that has a FLOAT column, in a fixed order.
QStringList everyRow(db::Connection &c)
{
    QStringList rows;
    for (const char *table : {"TBEALLIT", "TAFATIPUSOK", "TPARTNEREK", "TTORZS", "TTULAJERTEK", "TRAKTGYUJTO",
                              "TKESZLET", "TANYAGMOZGAS"}) {
        // ORDER BY 1, 2 keeps the rows in a fixed order, so two calls on unchanged data give equal
        // lists.
        db::Statement q(c, QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(table)));
        for (q.open(); !q.eof(); q.next()) {
            QStringList values;
            for (int i = 0; i < q.fieldCount(); ++i)
                values << q.field(i).name() + QLatin1Char('=')
                              + (q.field(i).type() == db::FieldType::Float
                                     ? QString::number(q.field(i).asFloat(), 'g', 17)
                                     : q.field(i).asString());
            rows << QLatin1String(table) + QLatin1Char(':') + values.join(QLatin1Char(' '));
        }
        q.close();
    }
    return rows;
}

class OldLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The builder runs layout first, then rows, since the inserts need the old tables in
        // place.
        m_db = std::make_unique<TestDatabase>(QStringLiteral("old_layout"), [](db::Connection &c) {
            buildOldLayout(c);
            fillRows(c);
        });
    }
    void TearDown() override
    {
        // The data module goes first, then the global pointer to it is cleared, so no later test
        // finds DM pointing at a destroyed object.
        m_dm.reset();
        DM = nullptr;
    }

    dblayout::Findings inspect() const
    {
        // A new connection for each call, so the findings show what a finished korvel-mkdb process
        // committed.
        db::Connection c;
        m_db->connect(c);
        return dblayout::Inspect(c);
    }
    QStringList rows() const
    {
        db::Connection c;
        m_db->connect(c);
        return everyRow(c);
    }

    // Unlike the creation tests' result it also keeps standard output, split into lines with empty
    // lines dropped, since the upgrade reports one line per step.
    struct MkdbRun {
        int exitCode = -1;
        QStringList out;
        QString err;
    };
    // korvel-mkdb --upgrade started (not waited for), with its password file in dir.
    void startUpgrade(QProcess &mkdb, const QTemporaryDir &dir, bool widenFloats)
    {
        // The password file lives in the caller's dir, which must outlive the process; both
        // callers keep dir and the process in the same scope.
        const QString passwordFile = dir.filePath(QStringLiteral("password"));
        QFile f(passwordFile);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(m_db->params().password.toUtf8() + '\n');
        f.close();
        QStringList args = {QStringLiteral("--upgrade"), m_db->params().database, QStringLiteral("--schema"),
                            TestDatabase::schemaFile(), QStringLiteral("--user"), m_db->params().userName,
                            QStringLiteral("--password-file"), passwordFile};
        // Without this flag the upgrade leaves single-precision columns as they are and only
        // reports them.
        if (widenFloats)
            args << QStringLiteral("--widen-floats");
        mkdb.start(qEnvironmentVariable("KORVEL_BINARY_DIR") + QStringLiteral("/scripts/korvel-mkdb"), args);
    }
    static MkdbRun finished(QProcess &mkdb)
    {
        MkdbRun run;
        // No time limit: a run blocked on a held row waits as long as it needs, and the test waits
        // with it.
        EXPECT_TRUE(mkdb.waitForFinished(-1));
        run.exitCode = mkdb.exitStatus() == QProcess::NormalExit ? mkdb.exitCode() : -1;
        run.out = QString::fromUtf8(mkdb.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        run.err = QString::fromUtf8(mkdb.readAllStandardError());
        return run;
    }
    MkdbRun upgradeRun(bool widenFloats)
    {
        QTemporaryDir dir;
        QProcess mkdb;
        startUpgrade(mkdb, dir, widenFloats);
        return finished(mkdb);
    }
    // A value read back exactly as the server holds it.
    int count(const QString &sql) const
    {
        db::Connection c;
        m_db->connect(c);
        db::Statement q(c, sql);
        q.open();
        // Only the first column of the first row is read, so each query passed here must return a
        // single count.
        const int n = q.field(0).asInteger();
        q.close();
        return n;
    }
    int helpers() const
    {
        // 1 while the helper function used by the widening exists, 0 once it is gone; a finished
        // widening leaves 0.
        return count(QStringLiteral("SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = "
                                    "'KORVEL_DECIMAL_OF_SINGLE'"));
    }
    // Every widened column holds exactly the double 12.3 in every row.
    void expectDecimalsWritten() const
    {
        const std::pair<const char *, const char *> columns[] = {
            {"TAFATIPUSOK", "FAFA"}, {"TPARTNEREK", "FKEDVEZMENY"}, {"TBEALLIT", "FDEFARRES"},
            {"TTORZS", "FDEFBESZAR"}, {"TTORZS", "FBESZIDO"}, {"TTULAJERTEK", "FDOUBLE"},
            {"TRAKTGYUJTO", "FMENNYISEG"}, {"TKESZLET", "FERTEK"}, {"TANYAGMOZGAS", "FNETTOAR"},
            {"TANYAGMOZGAS", "FFIFO"}};
        for (const auto &[table, column] : columns)
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NOT NULL AND %2 <> 12.3")
                                .arg(QLatin1String(table), QLatin1String(column))),
                      0)
                << table << "." << column;
    }

    // korvel-mkdb --upgrade, as a site administrator runs it; its output lines.
    QStringList runUpgrade(bool widenFloats)
    {
        QTemporaryDir dir;
        QProcess mkdb;
        startUpgrade(mkdb, dir, widenFloats);
        const MkdbRun run = finished(mkdb);
        // A failed run shows its standard error in the failure and still returns its lines, so
        // later checks also run and report.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out;
    }

    TDM &dataModule()
    {
        // Made on first use and kept for the rest of the test, with the global DM pointed at it,
        // which the statements and loaders below use.
        if (!m_dm) {
            m_dm = std::make_unique<TDM>();
            m_dm->conDB.open(m_db->params());
            DM = m_dm.get();
        }
        return *m_dm;
    }

    void expectEveryStatementPrepares()
    {
        TDM &dm = dataModule();
        // Each failure is recorded and the loop goes on, so every statement that no longer
        // prepares is reported, not just the first.
        for (const QString &name : dm.statementNames()) {
            try {
                dm.stmt(name).prepare();
            } catch (const db::Error &e) {
                ADD_FAILURE() << name.toStdString() << ": " << e.message().toStdString();
            }
        }
    }

    // Every number stored as 12.3 reads as 12.3 through the objects that carry it.
    void expectCleanReads()
    {
        TDM &dm = dataModule();
        TAfaTipusokList afa;
        afa.LoadFromDB(dm.stmt(QStringLiteral("tAfaTipusok")));
        ASSERT_EQ(afa.Count(), 1);
        // Exact equality: a value that came back with single-precision error instead of 12.3 fails
        // here.
        EXPECT_EQ(afa.Items(0)->Afa, kStored);

        TPartnerList partners;
        partners.LoadFromDB(dm.stmt(QStringLiteral("tPartnerek")));
        ASSERT_EQ(partners.Count(), 1);
        EXPECT_EQ(partners.Items(0)->Kedvezmeny, kStored);

        TCsoportList groups;
        groups.LoadFromDB(dm.stmt(QStringLiteral("tCsoportok")));
        TTipusList types;
        // The types are loaded against the groups, so the groups must be loaded first.
        types.LoadFromDB(groups, dm.stmt(QStringLiteral("tTipusok")));
        TTulajdonsagList properties;
        properties.LoadFromDB(dm.stmt(QStringLiteral("tTulajdonsagok")));

        db::Statement &settingsTable = dm.stmt(QStringLiteral("tBeallit"));
        // Closed and reopened so the settings row is fetched fresh rather than taken from an
        // earlier open.
        settingsTable.close();
        settingsTable.open();
        TBeallitasok settings;
        settings.LoadFromDataSet(settingsTable);
        settingsTable.close();
        EXPECT_EQ(settings.DefArres, kStored);
        // The global company data is reset first, so the check below sees what LoadCegAdatok read
        // and not a value left by an earlier test.
        CegAdatok = RBeallitasok();
        LoadCegAdatok();
        EXPECT_EQ(CegAdatok.DefArres, kStored);

        // T1 is the collector item: the value row and the collector row of fillRows both belong to
        // it, which is why each count is 1.
        TTorzsElem item(QStringLiteral("T1"), &partners, &groups, &types, &afa, &properties);
        db::Statement &itemQ = dm.stmt(QStringLiteral("qTorzsRaktKod"));
        db::Statement &valuesQ = dm.stmt(QStringLiteral("qTulajErtekekRaktKod"));
        ASSERT_TRUE(item.LoadFromDB(itemQ, valuesQ));
        for (double value : {item.DefBeszar, item.DefEladar, item.MinKeszlet, item.BeszIdo})
            EXPECT_EQ(value, kStored);
        ASSERT_EQ(item.Ertekek.Count(), 1);
        EXPECT_EQ(item.Ertekek.Items(0)->DblValue, kStored);
        // Loads the items T1 collects, T2 with the quantity 12.3, reusing the item and value
        // statements for each one.
        item.LoadGyujto(dm.stmt(QStringLiteral("qRaktGyujtoRaktkod")), itemQ, valuesQ);
        ASSERT_EQ(item.Gyujto.Count(), 1);
        EXPECT_EQ(item.Gyujto.Items(0)->Mennyiseg, kStored);
    }

    // The statements that cut position codes with the string functions.
    void expectStringFunctionsRun()
    {
        TDM &dm = dataModule();
        db::Statement &perWarehouse = dm.stmt(QStringLiteral("qRaktKeszlet"));
        // The cost-centre code '0001000100020003' starts with the warehouse '0001', so this filter
        // must find the T2 stock row and give back those four characters as RAKTAR.
        perWarehouse.param(QStringLiteral("STRRAKTAR")).setAsString(QStringLiteral("0001"));
        perWarehouse.param(QStringLiteral("ANYAGKOD")).setAsString(QStringLiteral("T2"));
        perWarehouse.open();
        ASSERT_FALSE(perWarehouse.eof());
        EXPECT_EQ(perWarehouse.field(QStringLiteral("RAKTAR")).asString(), "0001");
        perWarehouse.close();

        db::Statement &total = dm.stmt(QStringLiteral("qOsszKeszlet"));
        total.param(QStringLiteral("ANYAGKOD")).setAsString(QStringLiteral("T2"));
        total.open();
        // The sum comes back as a float, so a tolerance of 1e-5 is used instead of exact equality.
        EXPECT_NEAR(total.field(QStringLiteral("MENNYISEG")).asFloat(), kStored, 1e-5);
        total.close();

        db::Statement &movements = dm.stmt(QStringLiteral("qAnyagMozgasAlap"));
        movements.open();
        ASSERT_FALSE(movements.eof());
        EXPECT_EQ(movements.field(QStringLiteral("KTGH_RE")).asString(), "Főraktár");
        // The 16-character code minus its leading warehouse '0001' leaves the 12-character
        // position '000100020003'.
        EXPECT_EQ(movements.field(QStringLiteral("POZ_RA")).asString(), "000100020003");
        EXPECT_EQ(movements.field(QStringLiteral("POZ_ROL")).asString(), "");   // no source: shown empty
        movements.close();
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TDM> m_dm;
};

TEST_F(OldLayoutTest, CheckNamesWhatIsLackingAndTheUpgrade)
{
    const dblayout::Findings found = inspect();
    // The old script declares these three string functions as external ones; the order listed is
    // the order the check reports them.
    EXPECT_EQ(found.externalFunctions, QStringList({"SUBSTR", "RTRIM", "LTRIM"}));
    EXPECT_TRUE(found.missingFunctions.isEmpty());
    EXPECT_TRUE(found.openLotsIndexMissing);
    EXPECT_EQ(found.catalogueIndexesMissing, QStringList({"TORZS_NEV", "TULAJERTEK_TETEL_TULAJD"}));
    EXPECT_EQ(found.stockRowIndexesMissing, QStringList({"KESZLET_ANYAG_HELY", "KESZLET_HELY_FORDITVA"}));
    // Counts every single-precision column the old tables have; each test below expects the same
    // 14.
    EXPECT_EQ(found.singleColumns.size(), 14);
    EXPECT_TRUE(found.singleColumns.contains("TAFATIPUSOK.FAFA"));

    const QString message = dblayout::UpgradeNeededMessage(found, m_db->params().database);
    EXPECT_TRUE(message.startsWith("az adatbázis frissítése szükséges: ")) << message.toStdString();
    for (const QString &part : {QStringLiteral("SUBSTR, RTRIM, LTRIM"), QStringLiteral("ANYAGMOZGAS_NYITOTT_TETELEK"),
                                QStringLiteral("TORZS_NEV, TULAJERTEK_TETEL_TULAJD"),
                                QStringLiteral("KESZLET_ANYAG_HELY, KESZLET_HELY_FORDITVA"),
                                QStringLiteral("korvel-mkdb --upgrade ") + m_db->params().database})
        EXPECT_TRUE(message.contains(part)) << message.toStdString();
    // Without a user name the advice carries no --grant-to. Given 'korvel' it ends with '
    // --grant-to KORVEL', in upper case; given SYSDBA it again has none.
    EXPECT_FALSE(message.contains(QStringLiteral("--grant-to"))) << message.toStdString();
    // On a site the program's own user gets its rights again with the upgrade.
    EXPECT_TRUE(dblayout::UpgradeNeededMessage(found, m_db->params().database, QStringLiteral("korvel"))
                    .endsWith(QStringLiteral(" --grant-to KORVEL")));
    EXPECT_FALSE(dblayout::UpgradeNeededMessage(found, m_db->params().database, QStringLiteral("SYSDBA"))
                     .contains(QStringLiteral("--grant-to")));
}

TEST_F(OldLayoutTest, UpgradeKeepsEveryRowAndIsHarmlessTwice)
{
    const QStringList before = rows();
    const QStringList first = runUpgrade(false);
    // One line per upgrade step: string functions, floats, open-lots index, catalogue indexes,
    // stock-row indexes, in that order.
    ASSERT_EQ(first.size(), 5) << first.join('\n').toStdString();
    EXPECT_TRUE(first[0].contains("SUBSTR, RTRIM, LTRIM")) << first[0].toStdString();
    EXPECT_TRUE(first[1].contains("14 oszlop maradt")) << first[1].toStdString();
    EXPECT_TRUE(first[2].contains("elkészült")) << first[2].toStdString();
    EXPECT_TRUE(first[3].contains("elkészült (TORZS_NEV, TULAJERTEK_TETEL_TULAJD)")) << first[3].toStdString();
    EXPECT_TRUE(first[4].contains("elkészült (KESZLET_ANYAG_HELY, KESZLET_HELY_FORDITVA)")) << first[4].toStdString();

    dblayout::Findings found = inspect();
    EXPECT_FALSE(found.upgradeNeeded());
    EXPECT_EQ(found.singleColumns.size(), 14);   // widening was not asked for
    EXPECT_EQ(rows(), before);

    const QStringList second = runUpgrade(false);
    ASSERT_EQ(second.size(), 5);
    EXPECT_TRUE(second[0].endsWith("nincs teendő.")) << second[0].toStdString();
    EXPECT_TRUE(second[2].endsWith("nincs teendő.")) << second[2].toStdString();
    EXPECT_TRUE(second[3].endsWith("nincs teendő.")) << second[3].toStdString();
    EXPECT_TRUE(second[4].endsWith("nincs teendő.")) << second[4].toStdString();
    EXPECT_EQ(rows(), before);

    const QStringList widened = runUpgrade(true);
    ASSERT_EQ(widened.size(), 5);
    EXPECT_TRUE(widened[1].contains("14 oszlop DOUBLE PRECISION lett")) << widened[1].toStdString();
    EXPECT_TRUE(inspect().singleColumns.isEmpty());
    // Widening must not change what any value reads as, so the 17-digit listing still equals the
    // one taken before any upgrade.
    EXPECT_EQ(rows(), before);   // the single-precision values, now in double columns

    for (const QString &line : runUpgrade(true))
        EXPECT_TRUE(line.endsWith("nincs teendő.")) << line.toStdString();
}

// Another program holds a row while the upgrade widens the columns: the run
// waits a bounded time, says that the database is in use and what was done;
// the program refuses the half-widened database; a second run (even without
// --widen-floats) finishes the values and removes the helper.
TEST_F(OldLayoutTest, WideningStoppedByAHeldRowIsFinishedByTheNextRun)
{
    // The held row needs a second attachment alongside korvel-mkdb's, which only the server run
    // provides.
    if (!TestDatabase::throughServer())
        GTEST_SKIP() << "a second program on the database needs the server";
    const QStringList before = rows();
    db::Connection holder;
    m_db->connect(holder);
    holder.startTransaction();
    // Updating every row without committing holds all of TAFATIPUSOK, so the widening's update of
    // that table cannot go through until the rollback below.
    holder.executeImmediate(QStringLiteral("UPDATE TAFATIPUSOK SET FNEV = FNEV"));

    const MkdbRun stopped = upgradeRun(true);
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_TRUE(stopped.err.contains(QStringLiteral("félbemaradt"))) << stopped.err.toStdString();
    EXPECT_TRUE(stopped.err.contains(QStringLiteral("az adatbázist most mások is használják"))) << stopped.err.toStdString();
    EXPECT_FALSE(stopped.err.contains(QStringLiteral("semmi sem változott"))) << stopped.err.toStdString();
    // The step done before the failing one is reported; the advice comes once,
    // and the server's own (English) words stay out of the message.
    ASSERT_EQ(stopped.out.size(), 1) << stopped.out.join('\n').toStdString();
    EXPECT_TRUE(stopped.out[0].startsWith(QStringLiteral("szövegfüggvények: SUBSTR, RTRIM, LTRIM")))
        << stopped.out[0].toStdString();
    // The advice to run the same command again must appear exactly once, whatever case it is
    // written in.
    EXPECT_EQ(stopped.err.count(QStringLiteral("futtassa újra ugyanezt a parancsot"), Qt::CaseInsensitive), 1)
        << stopped.err.toStdString();
    for (const char *english : {"lock", "conflict", "deadlock", "concurrent", "transaction"})
        EXPECT_FALSE(stopped.err.contains(QLatin1String(english), Qt::CaseInsensitive))
            << english << ": " << stopped.err.toStdString();
    const dblayout::Findings half = inspect();
    // The database is now marked as half widened, and both the check and its message say so.
    EXPECT_TRUE(half.wideningUnfinished);
    EXPECT_TRUE(half.upgradeNeeded());
    EXPECT_TRUE(dblayout::UpgradeNeededMessage(half, m_db->params().database).contains(QStringLiteral("félbemaradt")));
    // Releasing the rows before the rerun, which could otherwise be blocked the same way.
    holder.rollback();
    holder.close();

    // Run without --widen-floats: a widening already under way is finished anyway, as the second
    // output line reports.
    const MkdbRun rerun = upgradeRun(false);
    EXPECT_EQ(rerun.exitCode, 0) << rerun.err.toStdString();
    ASSERT_EQ(rerun.out.size(), 5) << rerun.out.join('\n').toStdString();
    EXPECT_TRUE(rerun.out[1].contains(QStringLiteral("félbemaradt szélesítés befejezve"))) << rerun.out[1].toStdString();
    EXPECT_EQ(helpers(), 0);
    const dblayout::Findings done = inspect();
    EXPECT_FALSE(done.upgradeNeeded());
    EXPECT_TRUE(done.singleColumns.isEmpty());
    expectDecimalsWritten();
    EXPECT_EQ(rows(), before);

    for (const QString &line : runUpgrade(true))
        EXPECT_TRUE(line.endsWith("nincs teendő.")) << line.toStdString();
}

// A signal while the upgrade waits for a held row: it stops at once, says so,
// and what it left is finished by the next run.
TEST_F(OldLayoutTest, SignalStopsAWaitingUpgradeCleanly)
{
    if (!TestDatabase::throughServer())
        GTEST_SKIP() << "a second program on the database needs the server";
    db::Connection holder;
    m_db->connect(holder);
    holder.startTransaction();
    holder.executeImmediate(QStringLiteral("UPDATE TAFATIPUSOK SET FNEV = FNEV"));

    QTemporaryDir dir;
    QProcess mkdb;
    // The process is started but not waited for, so the test can watch it while it blocks on the
    // held table.
    startUpgrade(mkdb, dir, true);
    ASSERT_TRUE(mkdb.waitForStarted());
    // Waiting: its update of the held table is running on the server.
    db::Connection watcher;
    m_db->connect(watcher);
    // Links the statement to this child through the attachment's remote process id, so only
    // korvel-mkdb's update of the held table counts.
    const QString waiting = QStringLiteral(
        "SELECT COUNT(*) FROM MON$STATEMENTS S JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = S.MON$ATTACHMENT_ID "
        "WHERE A.MON$REMOTE_PID = %1 AND S.MON$STATE = 1 AND S.MON$SQL_TEXT CONTAINING 'UPDATE TAFATIPUSOK'")
                                .arg(mkdb.processId());
    bool seen = false;
    // At most 2000 looks about 5 ms apart, stopping as soon as the update is seen or the process
    // has ended on its own.
    for (int i = 0; i < 2000 && !seen && mkdb.state() == QProcess::Running; ++i) {
        watcher.startTransaction();   // a fresh look at the monitoring tables
        db::Statement q(watcher, waiting);
        q.open();
        seen = q.field(0).asInteger() > 0;
        q.close();
        watcher.rollback();
        if (!seen)
            QThread::msleep(5);
    }
    watcher.close();
    ASSERT_TRUE(seen) << "the upgrade never waited for the held row";
    ::kill(pid_t(mkdb.processId()), SIGTERM);
    const MkdbRun stopped = finished(mkdb);
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_TRUE(stopped.err.contains(QStringLiteral("megszakítva"))) << stopped.err.toStdString();
    EXPECT_TRUE(stopped.err.contains(QStringLiteral("félbemaradt"))) << stopped.err.toStdString();
    holder.rollback();
    holder.close();

    // The holder is gone, so this run can finish the widening that was stopped; afterwards the
    // helper must be gone and every value written as 12.3.
    const MkdbRun rerun = upgradeRun(true);
    EXPECT_EQ(rerun.exitCode, 0) << rerun.err.toStdString();
    EXPECT_EQ(helpers(), 0);
    expectDecimalsWritten();
}

TEST_F(OldLayoutTest, AfterTheUpgradeEveryStatementPreparesAndNumbersReadClean)
{
    // Without widening: the code must work on the remaining single-precision columns.
    runUpgrade(false);
    expectEveryStatementPrepares();
    expectStringFunctionsRun();
    expectCleanReads();
}

TEST_F(OldLayoutTest, WidenedColumnsReadTheSame)
{
    // With widening: the same statements and the same exact reads must hold with double columns.
    runUpgrade(true);
    expectEveryStatementPrepares();
    expectStringFunctionsRun();
    expectCleanReads();
}

// A database of the previous layout has all but the stock rows' indexes (or
// has one of them switched off): the check names them, and the upgrade makes
// the one and switches the other back on, doing nothing else.
class PreviousLayoutTest : public OldLayoutTest {
protected:
    void SetUp() override
    {
        // Built with its default content; both stock-row indexes are then taken away, one dropped
        // and one switched off, so the check must treat an inactive index as missing.
        m_db = std::make_unique<TestDatabase>(QStringLiteral("previous_layout"));
        db::Connection c;
        m_db->connect(c);
        c.executeImmediate(QStringLiteral("DROP INDEX KESZLET_HELY_FORDITVA"));
        c.executeImmediate(QStringLiteral("ALTER INDEX KESZLET_ANYAG_HELY INACTIVE"));
    }
};

TEST_F(PreviousLayoutTest, StockRowIndexesAreFoundMissingAndMade)
{
    const dblayout::Findings found = inspect();
    EXPECT_TRUE(found.upgradeNeeded());
    EXPECT_EQ(found.stockRowIndexesMissing, QStringList({"KESZLET_ANYAG_HELY", "KESZLET_HELY_FORDITVA"}));
    EXPECT_TRUE(found.catalogueIndexesMissing.isEmpty());
    EXPECT_FALSE(found.openLotsIndexMissing);
    const QString message = dblayout::UpgradeNeededMessage(found, m_db->params().database);
    EXPECT_TRUE(message.startsWith(QStringLiteral("az adatbázis frissítése szükséges: hiányzik a készletsorok "
                                                  "indexe (KESZLET_ANYAG_HELY, KESZLET_HELY_FORDITVA).")))
        << message.toStdString();

    const QStringList lines = runUpgrade(false);
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    // Only the last step, the stock-row indexes, has anything to do; the first four report nothing
    // to do.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(lines[i].endsWith("nincs teendő.")) << lines[i].toStdString();
    EXPECT_EQ(lines[4], QStringLiteral("készletsorok indexei: elkészült (KESZLET_ANYAG_HELY, KESZLET_HELY_FORDITVA)."));
    EXPECT_FALSE(inspect().upgradeNeeded());
    // Both indexes must now exist and be active, the switched-off one as well as the newly made
    // one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN ('KESZLET_ANYAG_HELY', "
                                   "'KESZLET_HELY_FORDITVA') AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0")),
              2);
    expectEveryStatementPrepares();
}

// The main window stops right after connecting, before the login, and says
// what to run; after the upgrade it goes on to the login.
TEST_F(OldLayoutTest, MainWindowStopsBeforeTheLogin)
{
    QTemporaryDir home;
    // HOME points into a temporary folder, so the window reads the test.ini written below and not
    // the user's own settings.
    qputenv("HOME", home.path().toLocal8Bit());
    QDir(home.path()).mkpath(QStringLiteral(".korvel/temp"));
    TempPath = home.path() + QStringLiteral("/.korvel/temp/");
    QFile config(home.path() + QStringLiteral("/.korvel/test.ini"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    const db::ConnectionParams &p = m_db->params();
    config.write(QStringLiteral("[Database]\nDATABASE=%1\nUSERNAME=%2\nPASSWORD=%3\n[Defaults]\nTEMPPATH=%4\n")
                     .arg(p.database, p.userName, p.password, TempPath)
                     .toUtf8());
    config.close();

    // Each opening gets its own data module, with the global DM set to it and cleared before it is
    // destroyed; the application-end state is reset, so the earlier opening does not affect the
    // second one.
    auto openWindow = [](bool &loginRan) {
        TDM dm;
        DM = &dm;
        shell::resetApplicationEnd();
        MainWindowOptions options;
        options.arguments = QStringList{QStringLiteral("test.ini")};
        // The login callback only records that it was reached and reports success.
        options.login = [&loginRan] { return loginRan = true; };
        TmdiMain window(std::move(options));
        const int result = window.FormCreate();
        DM = nullptr;
        return result;
    };

    DialogRecorder dialogs;
    bool loginRan = false;
    // 1 from FormCreate: stopped after connecting, with one warning box and no login.
    EXPECT_EQ(openWindow(loginRan), 1);
    EXPECT_FALSE(loginRan);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const auto &m = dialogs.messages()[0];
    EXPECT_EQ(m.caption, "Korvel 1.0");
    EXPECT_EQ(m.icon, dialogs::Icon::Warning);
    EXPECT_TRUE(m.text.startsWith("az adatbázis frissítése szükséges: ")) << m.text.toStdString();
    EXPECT_TRUE(m.text.contains("korvel-mkdb --upgrade " + p.database)) << m.text.toStdString();

    runUpgrade(false);
    // After the upgrade the same opening gets past the check, returns 0 and reaches the login.
    EXPECT_EQ(openWindow(loginRan), 0);
    EXPECT_TRUE(loginRan);
    // Sets the working directory to the system temp folder, outside home, which its QTemporaryDir
    // removes when the test ends.
    QDir::setCurrent(QDir::tempPath());
}

} // namespace

int main(int argc, char **argv)
{
    // A QApplication must exist before any test, since the tests open windows and dialog boxes.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
