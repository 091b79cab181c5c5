// The program started as a process of its own: SIGTERM and SIGINT end it
// cleanly, and the server keeps neither its attachment nor a transaction.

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

#include <csignal>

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

    static TestDatabase *s_db;
};
TestDatabase *SignalTest::s_db = nullptr;

TEST_P(SignalTest, EndsCleanlyAndLeavesNothingOpen)
{
    if (!TestDatabase::throughServer())
        GTEST_SKIP() << "needs the server to watch the attachment from outside";
    QTemporaryDir home;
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

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(qEnvironmentVariable("KORVEL_BINARY_DIR") + QStringLiteral("/app/korvel"),
                  {QStringLiteral("korvel.ini")});
    ASSERT_TRUE(program.waitForStarted());
    const qint64 pid = program.processId();

    // Connected: the login dialog waits for the user.
    const QDeadlineTimer deadline(120000);
    while (countFor("MON$ATTACHMENTS", pid) == 0 && !deadline.hasExpired()
           && program.state() == QProcess::Running)
        QThread::msleep(100);
    ASSERT_EQ(countFor("MON$ATTACHMENTS", pid), 1);

    ::kill(pid_t(pid), GetParam());
    ASSERT_TRUE(program.waitForFinished(120000)) << "still running after the signal";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(countFor("MON$ATTACHMENTS", pid), 0);
    EXPECT_EQ(countFor("MON$TRANSACTIONS", pid), 0);
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, SignalTest, ::testing::Values(SIGTERM, SIGINT));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
