// korvel-mkdb creating a database, through the embedded engine and (as the
// .server test) through the server: it reads every input before it creates
// anything, a failure or Ctrl+C at any moment leaves no database or one the
// same command finishes, and its failures are said in Hungarian with the
// server's own text at most on a labelled line.

#include "core/databaselayout.h"
#include "platform/database.h"
#include "platform/latin2.h"
#include "support/recordingdialogs.h"
#include "support/testdb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

struct MkdbRun {
    int exitCode = -1;   // -1: ended by a signal
    QString err;
};

class MkdbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Through the server its own user writes here.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther
                                                | QFileDevice::ExeOther);
        writeFile(QStringLiteral("admin"), "demo\n");
        writeFile(QStringLiteral("password"), qEnvironmentVariable("KORVEL_TEST_PASSWORD", "masterkey").toUtf8() + '\n');
        writeFile(QStringLiteral("wrong"), "nem-ez-a-jelszo\n");
    }

    void writeFile(const QString &name, const QByteArray &text)
    {
        QFile f(m_dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // The database as korvel-mkdb is given it, and as the test opens it.
    QString file(const QString &name = QStringLiteral("uj.fdb")) const { return m_dir.filePath(name); }
    QString database(const QString &name = QStringLiteral("uj.fdb")) const
    {
        return TestDatabase::throughServer() ? qEnvironmentVariable("KORVEL_TEST_SERVER") + QLatin1Char(':') + file(name)
                                             : file(name);
    }
    db::ConnectionParams params(const QString &name = QStringLiteral("uj.fdb")) const
    {
        db::ConnectionParams p;
        p.database = database(name);
        p.userName = qEnvironmentVariable("KORVEL_TEST_USER", "SYSDBA");
        p.password = qEnvironmentVariable("KORVEL_TEST_PASSWORD", "masterkey");
        return p;
    }

    QStringList arguments(const QString &schema = QString(), const QString &demo = QString(),
                          const QString &passwordFile = QStringLiteral("password")) const
    {
        const QString source = qEnvironmentVariable("KORVEL_SOURCE_DIR");
        return {database(),
                QStringLiteral("--schema"),
                schema.isEmpty() ? source + QStringLiteral("/sql/schema.sql") : schema,
                QStringLiteral("--admin-password-file"),
                m_dir.filePath(QStringLiteral("admin")),
                QStringLiteral("--demo"),
                demo.isEmpty() ? source + QStringLiteral("/sql/demo.sql") : demo,
                QStringLiteral("--user"),
                params().userName,
                QStringLiteral("--password-file"),
                m_dir.filePath(passwordFile)};
    }

    static void start(QProcess &mkdb, const QStringList &args)
    {
        mkdb.start(qEnvironmentVariable("KORVEL_BINARY_DIR") + QStringLiteral("/scripts/korvel-mkdb"), args);
        ASSERT_TRUE(mkdb.waitForStarted());
    }
    static MkdbRun finished(QProcess &mkdb)
    {
        MkdbRun run;
        EXPECT_TRUE(mkdb.waitForFinished(120000));
        run.exitCode = mkdb.exitStatus() == QProcess::NormalExit ? mkdb.exitCode() : -1;
        run.err = QString::fromUtf8(mkdb.readAllStandardError());
        return run;
    }
    MkdbRun run(const QStringList &args) const
    {
        QProcess mkdb;
        start(mkdb, args);
        return finished(mkdb);
    }

    // Whether a database is at the place, and whether it is complete: the
    // administrator row and the demo data in it.
    enum class State { None, Incomplete, Complete };
    State state() const
    {
        if (!TestDatabase::throughServer() && !QFile::exists(file()))
            return State::None;
        db::Connection c;
        try {
            c.open(params());
        } catch (const db::Error &) {
            return State::None;
        }
        try {
            db::Statement q(c, QStringLiteral("SELECT (SELECT COUNT(*) FROM TUSERS WHERE FUSERID = 'tellam') * 100 "
                                              "+ (SELECT COUNT(*) FROM TPARTNEREK) AS N, RDB$DESCRIPTION AS D "
                                              "FROM RDB$DATABASE"));
            q.open();
            const bool complete = q.field("N").asInteger() == 103 && q.field("D").isNull();
            q.close();
            return complete ? State::Complete : State::Incomplete;
        } catch (const db::Error &) {
            return State::Incomplete;
        }
    }

    // Leaves the place empty for the next case.
    void removeDatabase() const
    {
        if (state() == State::None)
            return;
        db::Connection c;
        c.open(params());
        c.dropDatabase();
    }

    QTemporaryDir m_dir;
};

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
        EXPECT_EQ(r.err.trimmed(), c.message);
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
    }
    EXPECT_EQ(state(), State::Complete);   // the existing one is left as it was
    removeDatabase();
}

// A database left marked unfinished (the creation killed, or unable to drop
// it): the program refuses it with a box that says what to run, so does the
// upgrade, and the creation command run again makes it anew.
TEST_F(MkdbTest, AnUnfinishedDatabaseIsRefusedUntilTheCreationRunsAgain)
{
    {
        db::Connection c;
        c.createDatabase(params());
        dblayout::MarkCreationUnfinished(c, true);
        c.executeImmediate(QStringLiteral("CREATE TABLE TFELKESZ (F INTEGER)"));
    }
    const QString message = dblayout::CreationUnfinishedMessage(database());
    EXPECT_TRUE(message.startsWith(QStringLiteral("Az adatbázis létrehozása nem fejeződött be: ") + database()));
    {
        DialogRecorder dialogs;
        db::Connection c;
        c.open(params());
        EXPECT_FALSE(dblayout::CheckAfterConnect(c, database()));
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0].text, message);
    }
    const MkdbRun upgrade = run({QStringLiteral("--upgrade"), database(), QStringLiteral("--schema"),
                                 qEnvironmentVariable("KORVEL_SOURCE_DIR") + QStringLiteral("/sql/schema.sql"),
                                 QStringLiteral("--user"), params().userName, QStringLiteral("--password-file"),
                                 m_dir.filePath(QStringLiteral("password"))});
    EXPECT_EQ(upgrade.exitCode, 1);
    EXPECT_EQ(upgrade.err.trimmed(), message);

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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
