// The program started as a process of its own: SIGTERM and SIGINT end it
// cleanly, and the server keeps neither its attachment nor a transaction:
// at the idle login dialog, and with a user logged in (a window open, or the
// login running) while every core of the machine is busy.

#include "platform/database.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

namespace {

class SignalTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite()
    {
        if (TestDatabase::throughServer())
            s_db = new TestDatabase(QStringLiteral("app_signal"));
    }
    static void TearDownTestSuite()
    {
        delete s_db;
        s_db = nullptr;
    }

    // Attachments and transactions the server holds for a client process.
    int countFor(const char *table, qint64 pid)
    {
        db::Connection c;
        s_db->connect(c);
        const QString sql = QString::fromLatin1(table) == QLatin1String("MON$ATTACHMENTS")
            ? QStringLiteral("SELECT COUNT(*) AS N FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %1").arg(pid)
            : QStringLiteral("SELECT COUNT(*) AS N FROM MON$TRANSACTIONS T JOIN MON$ATTACHMENTS A "
                             "ON A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID WHERE A.MON$REMOTE_PID = %1")
                  .arg(pid);
        db::Statement q(c, sql);
        q.open();
        const int n = q.field("N").asInteger();
        q.close();
        return n;
    }

    // A home folder with a complete configuration for the test database.
    void writeHome(const QTemporaryDir &home)
    {
        ASSERT_TRUE(home.isValid());
        const QString progDir = home.path() + QStringLiteral("/.korvel");
        ASSERT_TRUE(QDir().mkpath(progDir + QStringLiteral("/temp")));
        const auto &p = s_db->params();
        QFile config(progDir + QStringLiteral("/korvel.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("[Database]\nDATABASE=%1\nUSERNAME=%2\nPASSWORD=%3\n[Defaults]\nTEMPPATH=%4/temp\n"
                                    "SKIN=6\nBARKODSTARTPOS=1\nBARKODENDPOS=13\n")
                         .arg(p.database, p.userName, p.password, progDir)
                         .toUtf8());
        config.close();
    }

    static void startProgram(QProcess &program, const QProcessEnvironment &env)
    {
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(qEnvironmentVariable("KORVEL_BINARY_DIR") + QStringLiteral("/app/korvel"),
                      {QStringLiteral("korvel.ini")});
    }

    static QProcessEnvironment environment(const QTemporaryDir &home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    // The program ended by itself after the signal, with exit code 0, and the
    // server holds nothing of it.
    void expectCleanEnd(QProcess &program, qint64 pid, const char *when)
    {
        ASSERT_TRUE(program.waitForFinished(120000)) << when << ": still running after the signal";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << when;   // no SIGSEGV, no SIGPIPE
        EXPECT_EQ(program.exitCode(), 0) << when;
        EXPECT_EQ(countFor("MON$ATTACHMENTS", pid), 0) << when;
        EXPECT_EQ(countFor("MON$TRANSACTIONS", pid), 0) << when;
    }

    static TestDatabase *s_db;
};
TestDatabase *SignalTest::s_db = nullptr;

// Keeps every core busy for its lifetime.
class BusyMachine {
public:
    BusyMachine()
    {
        const unsigned n = 2 * std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long x = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    x = x + 1;
            });
    }
    ~BusyMachine()
    {
        m_stop = true;
        for (auto &t : m_threads)
            t.join();
    }
    BusyMachine(const BusyMachine &) = delete;
    BusyMachine &operator=(const BusyMachine &) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

TEST_P(SignalTest, EndsCleanlyAndLeavesNothingOpen)
{
    if (!TestDatabase::throughServer())
        GTEST_SKIP() << "needs the server to watch the attachment from outside";
    QTemporaryDir home;
    writeHome(home);

    QProcess program;
    startProgram(program, environment(home));
    ASSERT_TRUE(program.waitForStarted());
    const qint64 pid = program.processId();

    // Connected: the login dialog waits for the user.
    const QDeadlineTimer deadline(120000);
    while (countFor("MON$ATTACHMENTS", pid) == 0 && !deadline.hasExpired()
           && program.state() == QProcess::Running)
        QThread::msleep(100);
    ASSERT_EQ(countFor("MON$ATTACHMENTS", pid), 1);

    ::kill(pid_t(pid), GetParam());
    expectCleanEnd(program, pid, "at the login dialog");
}

// A storekeeper logged in with the goods receipt window open, or the login
// just running, while the machine is busy: each of several rounds ends
// cleanly. The user is scripted inside the real program (tests/app/scripteduser.cpp).
TEST_P(SignalTest, LoggedInUnderLoadEndsCleanly)
{
    if (!TestDatabase::throughServer())
        GTEST_SKIP() << "needs the server to watch the attachment from outside";
    QTemporaryDir home;
    writeHome(home);
    BusyMachine busy;
    struct Round {
        const char *marker;   // the scripted user's marker to wait for
        const char *when;
    };
    const Round rounds[] = {{"ready", "window open"}, {"login", "login running"}, {"ready", "window open"},
                            {"login", "login running"}, {"ready", "window open"}, {"login", "login running"}};
    for (const Round &round : rounds) {
        QTemporaryDir markers;
        QProcessEnvironment env = environment(home);
        env.insert(QStringLiteral("LD_PRELOAD"),
                   qEnvironmentVariable("KORVEL_BINARY_DIR") + QStringLiteral("/tests/app/libkorvel_scripted_user.so"));
        env.insert(QStringLiteral("KORVEL_SCRIPT_DIR"), markers.path());
        env.insert(QStringLiteral("KORVEL_SCRIPT_USER"), QStringLiteral("tellam"));
        env.insert(QStringLiteral("KORVEL_SCRIPT_PASSWORD"), TestDatabase::adminPassword());
        env.insert(QStringLiteral("KORVEL_SCRIPT_MENU"), QStringLiteral("Áru &beérkezés"));
        QProcess program;
        startProgram(program, env);
        ASSERT_TRUE(program.waitForStarted());
        const qint64 pid = program.processId();

        const QString marker = markers.filePath(QString::fromLatin1(round.marker));
        const QDeadlineTimer deadline(120000);
        while (!QFile::exists(marker) && !deadline.hasExpired() && program.state() == QProcess::Running)
            QThread::msleep(5);
        ASSERT_TRUE(QFile::exists(marker)) << round.when << ": the scripted user did not get there";
        ::kill(pid_t(pid), GetParam());
        expectCleanEnd(program, pid, round.when);
    }
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, SignalTest, ::testing::Values(SIGTERM, SIGINT));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
