// What korvel-mkdb finds of a creation that did not finish, through the
// embedded engine and (as the .server test) through the server: a database
// left unfinished in place is refused by the program and the upgrade and made
// anew by the same command; a run killed just before its finished working
// file is put in place, or as the database's file appears, is finished by the
// same command; two runs at once never drop a database one of them finished.

#include "sql/mkdb_support.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A database a creation did not finish: left marked (the creation killed,
// or unable to drop it), left empty (killed before it could mark it), or
// left by an earlier version with tables but no user. The program refuses it
// with a box that says what to run, so does the upgrade (changing nothing),
// and the creation command run again makes it anew.
TEST_F(MkdbTest, AnUnfinishedDatabaseIsRefusedUntilTheCreationRunsAgain)
{
    const struct {
        const char *name;
        std::function<void(db::Connection &)> leave;
    } cases[] = {
        {"marked", [](db::Connection &c) {
             dblayout::MarkCreationUnfinished(c, true);
             c.executeImmediate(QStringLiteral("CREATE TABLE TFELKESZ (F INTEGER)"));
         }},
        {"empty", [](db::Connection &) {}},
        {"tables but no user", [](db::Connection &c) { sqlscript::runFile(c, TestDatabase::schemaFile()); }},
        {"some tables", [](db::Connection &c) {
             c.executeImmediate(QStringLiteral("CREATE TABLE TUSERS (FUSERID VARCHAR(70))"));
             c.executeImmediate(QStringLiteral("INSERT INTO TUSERS VALUES ('tellam')"));
         }},
    };
    for (const auto &unfinished : cases) {
        SCOPED_TRACE(unfinished.name);
        {
            db::Connection c;
            c.createDatabase(params());
            unfinished.leave(c);
        }
        const QString message = dblayout::CreationUnfinishedMessage(database());
        EXPECT_TRUE(message.startsWith(QStringLiteral("Az adatbázis létrehozása nem fejeződött be: ") + database()));
        const QStringList before = objects();
        {
            DialogRecorder dialogs;
            db::Connection c;
            c.open(params());
            EXPECT_FALSE(dblayout::CheckAfterConnect(c, database()));
            ASSERT_EQ(dialogs.messages().size(), 1u);
            EXPECT_EQ(dialogs.messages()[0].text, message);
        }
        const MkdbRun upgrade = run(upgradeArguments());
        EXPECT_EQ(upgrade.exitCode, 1);
        EXPECT_EQ(upgrade.err.trimmed(), message + QStringLiteral("\nA frissítés nem változtatott rajta semmit."));
        EXPECT_EQ(objects(), before);

        const MkdbRun again = run(arguments());
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        EXPECT_EQ(state(), State::Complete);
        {
            db::Connection c;
            c.open(params());
            EXPECT_TRUE(dblayout::CheckAfterConnect(c, database()));
        }
        removeDatabase();
    }
}

// Killed right after the finished working file was closed, before it was
// renamed into place: the place holds nothing, and the same command run
// again clears the working file and finishes.
TEST_F(MkdbTest, KilledBeforeTheRenameTheSameCommandFinishes)
{
    if (TestDatabase::throughServer())
        GTEST_SKIP() << "through the server the database is made in place";
    QProcess gdb;
    QStringList gdbArgs = {QStringLiteral("-nx"), QStringLiteral("-batch"),
                           QStringLiteral("-ex"), QStringLiteral("set breakpoint pending on"),
                           QStringLiteral("-ex"), QStringLiteral("handle SIGUSR1 SIGUSR2 SIGPIPE nostop noprint pass"),
                           QStringLiteral("-ex"), QStringLiteral("break renameat2"),
                           QStringLiteral("-ex"), QStringLiteral("run"),
                           QStringLiteral("-ex"), QStringLiteral("kill"),
                           QStringLiteral("--args"),
                           qEnvironmentVariable("KORVEL_BINARY_DIR") + QStringLiteral("/scripts/korvel-mkdb")};
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start(QStringLiteral("gdb"), gdbArgs + arguments());
    if (!gdb.waitForStarted())
        GTEST_SKIP() << "needs gdb";
    ASSERT_TRUE(gdb.waitForFinished(120000));
    const QString trace = QString::fromUtf8(gdb.readAll());
    ASSERT_TRUE(trace.contains(QStringLiteral("Breakpoint 1, "))) << trace.toStdString();
    EXPECT_FALSE(QFile::exists(file())) << trace.toStdString();
    ASSERT_TRUE(QFile::exists(file() + QStringLiteral(".unfinished"))) << trace.toStdString();

    const MkdbRun again = run(arguments());
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(state(), State::Complete);
    EXPECT_FALSE(QFile::exists(file() + QStringLiteral(".unfinished")));
    removeDatabase();
}

// Killed as soon as the database's file appears (before anything is in it):
// the upgrade refuses what is there and changes nothing, and the same
// creation command finishes.
TEST_F(MkdbTest, KilledAsTheFileAppearsTheUpgradeRefusesAndTheCreationFinishes)
{
    // Through the embedded engine the working file appears first.
    const QString appears = TestDatabase::throughServer() ? file() : file() + QStringLiteral(".unfinished");
    QProcess mkdb;
    start(mkdb, arguments());
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(appears) && !mkdb.waitForFinished(0) && waited.elapsed() < 60000)
        QThread::usleep(200);
    ::kill(pid_t(mkdb.processId()), SIGKILL);
    finished(mkdb);
    ASSERT_TRUE(QFile::exists(appears));

    const QStringList before = objects();
    const MkdbRun upgrade = run(upgradeArguments());
    EXPECT_EQ(upgrade.exitCode, 1);
    const QString first = upgrade.err.section(QLatin1Char('\n'), 0, 0);
    if (TestDatabase::throughServer()) {
        EXPECT_EQ(first, dblayout::CreationUnfinishedMessage(database())) << upgrade.err.toStdString();
        EXPECT_TRUE(upgrade.err.contains(QStringLiteral("A frissítés nem változtatott rajta semmit.")));
    } else {
        EXPECT_EQ(first, QStringLiteral("Az adatbázis nem létezik: ") + database()) << upgrade.err.toStdString();
        EXPECT_TRUE(upgrade.err.contains(QStringLiteral("Az adatbázis nem változott: ") + database()));
    }
    EXPECT_EQ(objects(), before);

    const MkdbRun again = run(arguments());
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(state(), State::Complete);
    removeDatabase();
}

// The same creation started twice at once, over what a killed one left:
// at most one of them makes the database, and a row written as soon as the
// first ends is still there when both have ended.
TEST_F(MkdbTest, TwoRunsAtOnceNeverDropAFinishedDatabase)
{
    for (int pair = 0; pair < 4; ++pair) {
        SCOPED_TRACE(pair);
        {
            db::Connection c;   // the leftover of a killed creation
            c.createDatabase(params());
        }
        QProcess a, b;
        start(a, arguments());
        start(b, arguments());
        while (!a.waitForFinished(1) && !b.waitForFinished(1)) {
        }
        QProcess &firstDone = a.state() == QProcess::Running ? b : a;
        QProcess &other = &firstDone == &a ? b : a;
        const auto writeRow = [this] {
            db::Connection c;
            c.open(params());
            c.executeImmediate(QStringLiteral("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('megmarad', 0)"));
        };
        const MkdbRun first = finished(firstDone);
        if (first.exitCode == 0)
            writeRow();
        const MkdbRun second = finished(other);
        if (first.exitCode != 0)
            writeRow();
        EXPECT_EQ((first.exitCode == 0) + (second.exitCode == 0), 1)
            << first.err.toStdString() << "\n---\n" << second.err.toStdString();
        for (const MkdbRun *refused : {&first, &second}) {
            if (refused->exitCode != 0) {
                EXPECT_TRUE(refused->err.startsWith(QStringLiteral("Az adatbázison most egy másik korvel-mkdb dolgozik: ")
                                                    + database())
                            || refused->err.startsWith(QStringLiteral("Az adatbázis már létezik: ") + database()))
                    << refused->err.toStdString();
            }
        }
        db::Connection c;
        c.open(params());
        EXPECT_EQ(SelectedRows(c, QStringLiteral("SELECT FNEV FROM TCSOPORTOK WHERE FNEV = 'megmarad'")),
                  QStringList{QStringLiteral("megmarad")});
        c.close();
        EXPECT_EQ(state(), State::Complete);
        removeDatabase();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

