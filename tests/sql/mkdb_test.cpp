// korvel-mkdb creating a database, through the embedded engine and (as the
// .server test) through the server: it reads every input before it creates
// anything, a failure or Ctrl+C at any moment leaves no database or one the
// same command finishes, and its failures are said in Hungarian with the
// server's own text at most on a labelled line, the upgrade's as well.


#include "sql/mkdb_support.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A file that cannot be read, or an empty password: said before anything is
// created, and nothing is.
TEST_F(MkdbTest, ReadsEveryInputBeforeCreatingAnything)
{
    const QString missing = m_dir.filePath(QStringLiteral("nincs.sql"));
    writeFile(QStringLiteral("empty"), "\n");
    const struct {
        const char *name;
        QStringList args;
        QString message;
    } cases[] = {
        {"schema missing", arguments(missing), QStringLiteral("A fájl nem nyitható meg: ") + missing},
        {"demo missing", arguments(QString(), missing), QStringLiteral("A fájl nem nyitható meg: ") + missing},
        {"password empty", [&] {
             QStringList a = arguments();
             a[4] = m_dir.filePath(QStringLiteral("empty"));
             return a;
         }(),
         QStringLiteral("Az adminisztrátor jelszava üres: ") + m_dir.filePath(QStringLiteral("empty"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const MkdbRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.trimmed(), c.message + QStringLiteral("\nAz adatbázis nem jött létre, semmi sem változott: ")
                                       + database());
        EXPECT_EQ(state(), State::None);
        EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*.fdb*")}, QDir::Files), QStringList());
    }
}

// Ctrl+C at several moments of a creation: it leaves no database, or, when
// it came too late, a complete one; the same command run again ends with a
// complete database. So does a creation killed outright.
TEST_F(MkdbTest, InterruptedAnywhereLeavesNothingHalfMadeAndTheRerunFinishes)
{
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(run(arguments()).exitCode, 0);
    const qint64 whole = timer.elapsed();
    ASSERT_EQ(state(), State::Complete);
    removeDatabase();

    struct Moment {
        int signo;
        int percent;   // of a whole creation's time, after the start
    };
    const Moment moments[] = {{SIGINT, 10}, {SIGINT, 25}, {SIGINT, 40}, {SIGINT, 55}, {SIGINT, 70},
                              {SIGTERM, 50}, {SIGKILL, 30}, {SIGKILL, 60}};
    int interrupted = 0;
    for (const Moment &m : moments) {
        SCOPED_TRACE(testing::Message() << "signal " << m.signo << " at " << m.percent << "%");
        QProcess mkdb;
        start(mkdb, arguments());
        QThread::msleep(unsigned(whole * m.percent / 100));
        ::kill(pid_t(mkdb.processId()), m.signo);
        const MkdbRun r = finished(mkdb);
        const State left = state();
        if (r.exitCode == 0) {
            EXPECT_EQ(left, State::Complete);   // the signal came after the end
        } else {
            ++interrupted;
            if (m.signo != SIGKILL) {
                EXPECT_EQ(left, State::None) << r.err.toStdString();
                EXPECT_FALSE(r.err.contains(QStringLiteral("---"))) << r.err.toStdString();
            }
        }
        const MkdbRun again = run(arguments());
        if (left == State::Complete) {
            EXPECT_EQ(again.exitCode, 1);   // a complete database is never overwritten
            EXPECT_TRUE(again.err.startsWith(QStringLiteral("Az adatbázis már létezik: "))) << again.err.toStdString();
        } else {
            EXPECT_EQ(again.exitCode, 0) << r.err.toStdString() << "\n---\n" << again.err.toStdString();
        }
        EXPECT_EQ(state(), State::Complete);
        removeDatabase();
        EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*.fdb*")}, QDir::Files), QStringList());
    }
    EXPECT_GE(interrupted, 2);
}

// Each failure in Hungarian, the server's own text at most on a labelled
// line after it, and never a statement's raw text.
TEST_F(MkdbTest, SaysItsFailuresInHungarian)
{
    ASSERT_EQ(run(arguments()).exitCode, 0);
    struct Case {
        const char *name;
        QStringList args;
        QString first;   // the first line starts so
        bool serverLine;
    };
    std::vector<Case> cases = {
        {"existing database", arguments(), QStringLiteral("Az adatbázis már létezik: ") + database(), false},
        {"folder missing", [&] {
             QStringList a = arguments();
             a[0] = database(QStringLiteral("nincs/uj.fdb"));
             return a;
         }(),
         QStringLiteral("Az adatbázis mappája nem létezik: ") + database(QStringLiteral("nincs/uj.fdb")), true},
    };
    writeFile(QStringLiteral("twice.sql"), "CREATE TABLE TKETSZER (F INTEGER);\nCREATE TABLE TKETSZER (F INTEGER);\n");
    {
        QStringList a = arguments(m_dir.filePath(QStringLiteral("twice.sql")));
        a[0] = database(QStringLiteral("ketszer.fdb"));
        cases.push_back({"failing statement", a,
                         QStringLiteral("Az adatbázis nem hozható létre: ") + database(QStringLiteral("ketszer.fdb")),
                         true});
    }
    if (TestDatabase::throughServer()) {
        QStringList a = arguments(QString(), QString(), QStringLiteral("wrong"));
        a[0] = database(QStringLiteral("masik.fdb"));
        cases.push_back({"wrong login", a,
                         QStringLiteral("A kiszolgáló nem fogadta el a(z) %1 felhasználó nevét vagy jelszavát")
                             .arg(params().userName),
                         true});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MkdbRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 1);
        const QStringList lines = r.err.trimmed().split(QLatin1Char('\n'));
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines[0].startsWith(c.first)) << r.err.toStdString();
        EXPECT_EQ(lines.size() > 1 && lines[1].startsWith(QStringLiteral("A kiszolgáló üzenete: ")), c.serverLine)
            << r.err.toStdString();
        for (const QString &line : lines)
            EXPECT_TRUE(line.startsWith(QStringLiteral("A kiszolgáló üzenete: ")) || line.startsWith(QStringLiteral("Az "))
                        || line.startsWith(QStringLiteral("A ")))
                << line.toStdString();
        // The statement that failed stands apart from the server's words.
        for (const QString &line : lines) {
            if (line.startsWith(QStringLiteral("A kiszolgáló üzenete: "))) {
                EXPECT_FALSE(line.contains(QStringLiteral("(F INTEGER)"))) << line.toStdString();
            }
        }
        EXPECT_EQ(lines.contains(QStringLiteral("A hibás utasítás: CREATE TABLE TKETSZER (F INTEGER)")),
                  QString::fromLatin1(c.name) == QLatin1String("failing statement"))
            << r.err.toStdString();
        // No folder is said to be missing that is there.
        if (QString::fromLatin1(c.name) != QLatin1String("folder missing")) {
            EXPECT_FALSE(r.err.contains(QStringLiteral("mappája nem létezik"))) << r.err.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("ketszer.fdb"))));
    EXPECT_EQ(state(), State::Complete);   // the existing one is left as it was
    removeDatabase();
}

// The upgrade's failures to reach the database: our words first, naming it,
// the server's on a labelled line, and what became of it.
TEST_F(MkdbTest, TheUpgradeSaysInHungarianWhyItCannotReachTheDatabase)
{
    ASSERT_EQ(run(arguments()).exitCode, 0);
    const QStringList before = objects();
    struct Case {
        const char *name;
        QStringList args;
        QString first;
    };
    std::vector<Case> cases;
    {
        QStringList a = upgradeArguments();
        a[1] = database(QStringLiteral("nincs.fdb"));
        cases.push_back({"missing database", a, QStringLiteral("Az adatbázis nem létezik: ") + a[1]});
    }
    if (TestDatabase::throughServer())
        cases.push_back({"wrong login", upgradeArguments(QStringLiteral("wrong")),
                         QStringLiteral("A kiszolgáló nem fogadta el a(z) %1 felhasználó nevét vagy jelszavát "
                                        "(--user, --password-file), ezért nem érhető el az adatbázis: %2")
                             .arg(params().userName, database())});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MkdbRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 1);
        const QStringList lines = r.err.trimmed().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3) << r.err.toStdString();
        EXPECT_EQ(lines[0], c.first);
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("A kiszolgáló üzenete: "))) << r.err.toStdString();
        EXPECT_EQ(lines[2], QStringLiteral("Az adatbázis nem változott: ") + c.args[1]);
    }
    EXPECT_EQ(objects(), before);
    EXPECT_EQ(state(), State::Complete);
    removeDatabase();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

