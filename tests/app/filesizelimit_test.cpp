// The program started as a process of its own ignores SIGXFSZ: a write beyond
// the file-size limit (ulimit -f) then fails with "File too large", which the
// export reports, instead of the signal ending the program with every window.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The signals a process ignores, from its status in /proc.
quint64 ignoredSignals(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}

TEST(FileSizeLimit, ProgramIgnoresSigxfsz)
{
    std::signal(SIGXFSZ, SIG_DFL);   // the program must not merely inherit the setting
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    // Without its argument the program shows its message and waits for OK.
    program.start(qEnvironmentVariable("KORVEL_BINARY_DIR") + QStringLiteral("/app/korvel"), {});
    ASSERT_TRUE(program.waitForStarted());
    const quint64 bit = quint64(1) << (SIGXFSZ - 1);
    const QDeadlineTimer deadline(60000);
    while (!(ignoredSignals(program.processId()) & bit) && !deadline.hasExpired()
           && program.state() == QProcess::Running)
        QThread::msleep(20);
    EXPECT_TRUE(ignoredSignals(program.processId()) & bit);
    program.kill();
    program.waitForFinished();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
