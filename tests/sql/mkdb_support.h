/*
 * Gives the creation tests a fixture: each test gets a fresh temporary folder that holds the
 * password files and the database's place, and builds korvel-mkdb command lines that create or
 * upgrade the database there. A run is started with start() and collected with finished(), or both
 * at once with run(), which keeps the exit code and standard error. objects() and state() look at
 * what a run left, opening the database with the same user and password the command was given.
 * removeDatabase() drops it, so the next case of a loop starts from an empty place. Only
 * database() differs between the embedded engine and the server: it puts the server's name in
 * front of the path.
 */
#pragma once

// Runs of korvel-mkdb for the creation tests, through the embedded engine
// and (as the .server tests) through the server, and what they leave.

#include "core/databaselayout.h"
#include "platform/database.h"
#include "platform/latin2.h"
#include "platform/sqlscript.h"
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
#include <functional>
#include <vector>

struct MkdbRun {
    // finished() sets -1 whenever the process did not end normally, so a killed run never reads as
    // exit code 0 or 1.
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
        // Three password files: the administrator password, the real login password (the same
        // environment variable params() reads, so the command and the test log in alike), and one
        // that is always wrong; each ends with a newline, as a typed line would.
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
        // Through the server the name becomes KORVEL_TEST_SERVER, a colon and the local path, so
        // the server opens the same file the test's folder holds.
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

    // The positions are fixed: tests replace element 0 (the database) and element 4 (the
    // administrator password file) by index, so a new option must go after them.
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

    // Here the database sits at index 1, after --upgrade, which tests also replace by index.
    QStringList upgradeArguments(const QString &passwordFile = QStringLiteral("password")) const
    {
        return {QStringLiteral("--upgrade"),
                database(),
                QStringLiteral("--schema"),
                qEnvironmentVariable("KORVEL_SOURCE_DIR") + QStringLiteral("/sql/schema.sql"),
                QStringLiteral("--user"),
                params().userName,
                QStringLiteral("--password-file"),
                m_dir.filePath(passwordFile)};
    }

    // What the database holds of its own: tables, generators, functions, its
    // description and its users; empty when none can be opened.
    QStringList objects() const
    {
        db::Connection c;
        try {
            // A database that cannot be opened, missing or unreachable, gives an empty list, so a
            // before and after comparison also holds when there is nothing at the place.
            c.open(params());
        } catch (const db::Error &) {
            return {};
        }
        // ORDER BY 1, 2 sorts by kind letter and then by name, so two lists of the same objects
        // compare equal whatever order the server keeps them in.
        QStringList all = SelectedRows(
            c, QStringLiteral("SELECT 'R', RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                              "UNION ALL SELECT 'G', RDB$GENERATOR_NAME FROM RDB$GENERATORS "
                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                              "UNION ALL SELECT 'F', RDB$FUNCTION_NAME FROM RDB$FUNCTIONS "
                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                              "UNION ALL SELECT 'I', RDB$INDEX_NAME FROM RDB$INDICES "
                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                              "UNION ALL SELECT 'D', CAST(RDB$DESCRIPTION AS VARCHAR(100)) FROM RDB$DATABASE ORDER BY 1, 2"));
        return all;
    }

    static void start(QProcess &mkdb, const QStringList &args)
    {
        mkdb.start(qEnvironmentVariable("KORVEL_BINARY_DIR") + QStringLiteral("/scripts/korvel-mkdb"), args);
        // An ASSERT here only returns from start(); the caller carries on with a process that
        // never started.
        ASSERT_TRUE(mkdb.waitForStarted());
    }
    static MkdbRun finished(QProcess &mkdb)
    {
        MkdbRun run;
        // A process that has already ended is not waited on again; otherwise the wait is capped at
        // two minutes, and a run still going after that only fails the expectation.
        EXPECT_TRUE(mkdb.state() == QProcess::NotRunning || mkdb.waitForFinished(120000));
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
        // Only the embedded engine is checked by file first; through the server the open below
        // decides.
        if (!TestDatabase::throughServer() && !QFile::exists(file()))
            return State::None;
        db::Connection c;
        try {
            c.open(params());
        } catch (const db::Error &) {
            return State::None;
        }
        try {
            // N is the count of the administrator row times 100 plus the partner rows: one
            // 'tellam' row and three partners give 1*100 + 3 = 103. No administrator row gives 3,
            // and any other mix also misses 103. A set description also makes the database
            // Incomplete.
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
        // Nothing to drop: no file (embedded) or no database that opens.
        if (state() == State::None)
            return;
        db::Connection c;
        c.open(params());
        c.dropDatabase();
    }

    // Removed with everything in it when the test object is destroyed.
    QTemporaryDir m_dir;
};

