// scripts/demo.sh as a newcomer meets it on a fresh Debian machine, whose
// locale is C.UTF-8: the program it starts shows Hungarian dates (the status
// bar's clock, the date picker of a stock window), and it builds only the
// program and the database creator.

#include "platform/database.h"
#include "preload_support.h"
#include "platform/sqlscript.h"

#include <QDate>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QString sourceDir()
{
    return qEnvironmentVariable("KORVEL_SOURCE_DIR");
}

QString binaryDir()
{
    return qEnvironmentVariable("KORVEL_BINARY_DIR");
}

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The value of NAME in a "NAME=value" line list.
QString valueOf(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines)
        if (line.startsWith(name + QLatin1Char('=')))
            return line.mid(name.size() + 1);
    return QString();
}

// The demo script's environment for a run without a display, its home in home.
QProcessEnvironment headlessEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("KORVEL_ADMIN_PASSWORD"), QStringLiteral("demo"));
    env.insert(QStringLiteral("KORVEL_BUILD_DIR"), binaryDir());
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

// The demo database, as the script makes it.
db::ConnectionParams demoDatabase(const QString &database)
{
    db::ConnectionParams params;
    params.database = database;
    params.userName = QStringLiteral("SYSDBA");
    return params;
}

// The demo database is complete: its administrator and its demo partners.
void expectCompleteDemoDatabase(const QString &database)
{
    db::Connection c;
    c.open(demoDatabase(database));
    db::Statement q(c, QStringLiteral("SELECT (SELECT COUNT(*) FROM TUSERS WHERE FUSERID = 'tellam') AS ADMINS, "
                                      "(SELECT COUNT(*) FROM TPARTNEREK) AS PARTNERS FROM RDB$DATABASE"));
    q.open();
    EXPECT_EQ(q.field("ADMINS").asInteger(), 1);
    EXPECT_EQ(q.field("PARTNERS").asInteger(), 3);
    q.close();
}

// Today (or, just after midnight, yesterday) as a Hungarian short date.
QStringList hungarianToday()
{
    const QLocale hu(QLocale::Hungarian, QLocale::Hungary);
    const QDate today = QDate::currentDate();
    return {hu.toString(today, hu.dateFormat(QLocale::ShortFormat)),
            hu.toString(today.addDays(-1), hu.dateFormat(QLocale::ShortFormat))};
}

TEST(DemoScript, StartsTheProgramWithHungarianDatesFromAPlainLocale)
{
    QTemporaryDir home, markers;
    ASSERT_TRUE(home.isValid() && markers.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LC_ALL", "LC_TIME", "LC_CTYPE", "LC_NUMERIC", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("KORVEL_ADMIN_PASSWORD"), QStringLiteral("demo"));
    env.insert(QStringLiteral("KORVEL_BUILD_DIR"), binaryDir());
    if (env.value(QStringLiteral("DISPLAY")).isEmpty())
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));   // the offscreen platform draws
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A storekeeper who logs in and opens a goods receipt, then reports the screen.
    env.insert(QStringLiteral("LD_PRELOAD"), ScriptedUserPreload(binaryDir()));
    env.insert(QStringLiteral("KORVEL_SCRIPT_DIR"), markers.path());
    env.insert(QStringLiteral("KORVEL_SCRIPT_USER"), QStringLiteral("tellam"));
    env.insert(QStringLiteral("KORVEL_SCRIPT_PASSWORD"), QStringLiteral("demo"));
    env.insert(QStringLiteral("KORVEL_SCRIPT_MENU"), QStringLiteral("Áru &beérkezés"));

    QProcess demo;
    demo.setProcessEnvironment(env);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.start(QStringLiteral("bash"), {sourceDir() + QStringLiteral("/scripts/demo.sh")});
    ASSERT_TRUE(demo.waitForStarted());
    const QString screenFile = markers.filePath(QStringLiteral("screen"));
    QString output;
    for (int i = 0; i < 3000 && !QFile::exists(screenFile) && demo.state() == QProcess::Running; ++i) {
        demo.waitForReadyRead(100);
        output += QString::fromUtf8(demo.readAll());
    }
    // The script has become the program: what it was started with.
    const QStringList environment =
        readAll(QStringLiteral("/proc/%1/environ").arg(demo.processId())).split(QLatin1Char('\0'), Qt::SkipEmptyParts);
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(demo.processId()));
    QThread::msleep(200);   // the marker is written whole
    const QStringList screen = readAll(screenFile).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    demo.kill();
    demo.waitForFinished();
    output += QString::fromUtf8(demo.readAll());
    ASSERT_FALSE(screen.isEmpty()) << "the program did not show its main window:\n" << output.toStdString();

    EXPECT_TRUE(exe.endsWith(QStringLiteral("/app/korvel"))) << exe.toStdString();
    EXPECT_EQ(valueOf(environment, QStringLiteral("LC_ALL")), "hu_HU.UTF-8");
    EXPECT_EQ(valueOf(environment, QStringLiteral("LANG")), "hu_HU.UTF-8");
    const QStringList today = hungarianToday();
    const QString clock = valueOf(screen, QStringLiteral("clock"));
    EXPECT_TRUE(clock.startsWith(today[0] + QLatin1Char(' ')) || clock.startsWith(today[1] + QLatin1Char(' ')))
        << clock.toStdString() << " (expected " << today[0].toStdString() << ")";
    const QString date = valueOf(screen, QStringLiteral("date"));
    EXPECT_TRUE(date == today[0] || date == today[1]) << date.toStdString();

    // The C library knows the locale too (its messages, its collation).
    QProcess locales;
    locales.start(QStringLiteral("locale"), {QStringLiteral("-a")});
    ASSERT_TRUE(locales.waitForFinished());
    EXPECT_TRUE(QString::fromUtf8(locales.readAll())
                    .contains(QRegularExpression(QStringLiteral("^hu_HU\\.utf-?8$"),
                                                 QRegularExpression::MultilineOption
                                                     | QRegularExpression::CaseInsensitiveOption)));
}

// Ctrl+C during the first run's creation of the demo database: the next run
// ends with a complete demo database (and, without a display, says how to
// start the program instead of starting it where nobody sees it).
TEST(DemoScript, TheRunAfterAnInterruptedFirstOneMakesACompleteDatabase)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QProcessEnvironment env = headlessEnvironment(home);
    const QString database = home.filePath(QStringLiteral(".korvel/demo.fdb"));
    const QString working = database + QStringLiteral(".unfinished");

    // The first run, in a process group of its own as a terminal's job is:
    // Ctrl+C reaches the script and the database creator alike.
    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(QStringLiteral("setsid"), {QStringLiteral("bash"), sourceDir() + QStringLiteral("/scripts/demo.sh")});
    ASSERT_TRUE(first.waitForStarted());
    for (int i = 0; i < 30000 && !QFile::exists(working) && first.state() == QProcess::Running; ++i)
        QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(working)) << "the creation never started:\n" << first.readAll().toStdString();
    ::kill(-pid_t(first.processId()), SIGINT);
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_NE(first.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(database)) << first.readAll().toStdString();

    QProcess second;
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral("bash"), {sourceDir() + QStringLiteral("/scripts/demo.sh")});
    ASSERT_TRUE(second.waitForFinished(600000));
    const QString output = QString::fromUtf8(second.readAll());
    EXPECT_EQ(second.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Demó adatbázis: ") + database)) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("grafikus munkamenet termináljában"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("xvfb-run"))) << output.toStdString();
    EXPECT_FALSE(QFile::exists(working));

    expectCompleteDemoDatabase(database);
}

// A demo database an earlier version left half-made in place (its tables,
// no user): the run moves it aside, says so, and makes a complete one.
TEST(DemoScript, AHalfMadeDatabaseIsMovedAsideAndMadeAnew)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString database = home.filePath(QStringLiteral(".korvel/demo.fdb"));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".korvel"))));
    {
        db::Connection c;
        c.createDatabase(demoDatabase(database));
        sqlscript::runFile(c, sourceDir() + QStringLiteral("/sql/schema.sql"));
    }
    const QProcessEnvironment env = headlessEnvironment(home);
    QProcess demo;
    demo.setProcessEnvironment(env);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.start(QStringLiteral("bash"), {sourceDir() + QStringLiteral("/scripts/demo.sh")});
    ASSERT_TRUE(demo.waitForFinished(600000));
    const QString output = QString::fromUtf8(demo.readAll());
    EXPECT_EQ(demo.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("félretéve %1.old").arg(database))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Demó adatbázis: ") + database)) << output.toStdString();
    EXPECT_TRUE(QFile::exists(database + QStringLiteral(".old")));

    expectCompleteDemoDatabase(database);
}

// The demo builds what it runs: the program and the database creator, not
// every test and benchmark.
TEST(DemoScript, BuildsOnlyTheProgramAndTheDatabaseCreator)
{
    const QString script = readAll(sourceDir() + QStringLiteral("/scripts/demo.sh"));
    ASSERT_FALSE(script.isEmpty());
    int builds = 0;
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        const QString command = line.section(QLatin1Char('#'), 0, 0);
        EXPECT_FALSE(command.contains(QStringLiteral("scripts/build.sh"))) << line.toStdString();
        if (command.contains(QStringLiteral("cmake --build"))) {
            ++builds;
            EXPECT_TRUE(command.trimmed().endsWith(QStringLiteral("--target korvel korvel-mkdb"))) << line.toStdString();
        }
    }
    EXPECT_EQ(builds, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
