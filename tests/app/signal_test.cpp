// The program started as a process of its own: SIGTERM and SIGINT end it
// cleanly, and the server keeps neither its attachment nor a transaction:
// at the idle login dialog, and with a user logged in (a window open, or the
// login running) while every core of the machine is busy; during a long
// query, during a movement that waits for another user's row and while the
// network to the server is silent, each within 5 seconds of the signal with
// nothing written; and at the message box of a failed connection at start.
// A second signal ends it at once, with exit code 1, never by the signal.

#include "platform/database.h"
#include "support/stock/engine_support.h"
#include "support/testdb.h"
#include "preload_support.h"
#include "tcprelay_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Attachments and transactions the server holds for a client process.
int countFor(const TestDatabase &database, const char *table, qint64 pid)
{
    db::Connection c;
    database.connect(c);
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

// A home folder with a complete configuration for the database.
void writeHome(const QTemporaryDir &home, const db::ConnectionParams &p)
{
    ASSERT_TRUE(home.isValid());
    const QString progDir = home.path() + QStringLiteral("/.korvel");
    ASSERT_TRUE(QDir().mkpath(progDir + QStringLiteral("/temp")));
    QFile config(progDir + QStringLiteral("/korvel.ini"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("[Database]\nDATABASE=%1\nUSERNAME=%2\nPASSWORD=%3\n[Defaults]\nTEMPPATH=%4/temp\n"
                                "SKIN=6\nBARKODSTARTPOS=1\nBARKODENDPOS=13\n")
                     .arg(p.database, p.userName, p.password, progDir)
                     .toUtf8());
    config.close();
}

void startProgram(QProcess &program, const QProcessEnvironment &env)
{
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(qEnvironmentVariable("KORVEL_BINARY_DIR") + QStringLiteral("/app/korvel"),
                  {QStringLiteral("korvel.ini")});
}

QProcessEnvironment environment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The environment of a program with the scripted storekeeper in it
// (tests/app/scripteduser.cpp), leaving its markers in `markers`.
QProcessEnvironment scriptedEnvironment(const QTemporaryDir &home, const QTemporaryDir &markers, const QString &menu)
{
    QProcessEnvironment env = environment(home);
    env.insert(QStringLiteral("LD_PRELOAD"), ScriptedUserPreload(qEnvironmentVariable("KORVEL_BINARY_DIR")));
    env.insert(QStringLiteral("KORVEL_SCRIPT_DIR"), markers.path());
    env.insert(QStringLiteral("KORVEL_SCRIPT_USER"), QStringLiteral("tellam"));
    env.insert(QStringLiteral("KORVEL_SCRIPT_PASSWORD"), TestDatabase::adminPassword());
    env.insert(QStringLiteral("KORVEL_SCRIPT_MENU"), menu);
    return env;
}

// Waits, generously (start-up on a loaded machine), for the condition while the program runs.
bool waitFor(const QProcess &program, const std::function<bool()> &condition, int ms = 120000)
{
    const QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired() && program.state() == QProcess::Running)
        QThread::msleep(5);
    return condition();
}

bool waitForMarker(const QProcess &program, const QTemporaryDir &markers, const char *name)
{
    const QString marker = markers.filePath(QString::fromLatin1(name));
    return waitFor(program, [&] { return QFile::exists(marker); });
}

// The program ended by itself after the signal, with exit code 0, and the
// server holds nothing of it.
void expectCleanEnd(const TestDatabase &database, QProcess &program, qint64 pid, const char *when)
{
    ASSERT_TRUE(program.waitForFinished(120000)) << when << ": still running after the signal";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << when;   // no SIGSEGV, no SIGPIPE
    EXPECT_EQ(program.exitCode(), 0) << when;
    EXPECT_EQ(countFor(database, "MON$ATTACHMENTS", pid), 0) << when;
    EXPECT_EQ(countFor(database, "MON$TRANSACTIONS", pid), 0) << when;
}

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
    writeHome(home, s_db->params());

    QProcess program;
    startProgram(program, environment(home));
    ASSERT_TRUE(program.waitForStarted());
    const qint64 pid = program.processId();

    // Connected: the login dialog waits for the user.
    waitFor(program, [&] { return countFor(*s_db, "MON$ATTACHMENTS", pid) > 0; });
    ASSERT_EQ(countFor(*s_db, "MON$ATTACHMENTS", pid), 1);

    ::kill(pid_t(pid), GetParam());
    expectCleanEnd(*s_db, program, pid, "at the login dialog");
}

// A storekeeper logged in with the goods receipt window open, or the login
// just running, while the machine is busy: each of several rounds ends
// cleanly. The user is scripted inside the real program (tests/app/scripteduser.cpp).
TEST_P(SignalTest, LoggedInUnderLoadEndsCleanly)
{
    if (!TestDatabase::throughServer())
        GTEST_SKIP() << "needs the server to watch the attachment from outside";
    QTemporaryDir home;
    writeHome(home, s_db->params());
    BusyMachine busy;
    struct Round {
        const char *marker;   // the scripted user's marker to wait for
        const char *when;
    };
    const Round rounds[] = {{"ready", "window open"}, {"login", "login running"}, {"ready", "window open"},
                            {"login", "login running"}, {"ready", "window open"}, {"login", "login running"}};
    for (const Round &round : rounds) {
        QTemporaryDir markers;
        QProcess program;
        startProgram(program, scriptedEnvironment(home, markers, QStringLiteral("Áru &beérkezés")));
        ASSERT_TRUE(program.waitForStarted());
        const qint64 pid = program.processId();

        ASSERT_TRUE(waitForMarker(program, markers, round.marker))
            << round.when << ": the scripted user did not get there (markers: "
            << QDir(markers.path()).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString() << ")";
        ::kill(pid_t(pid), GetParam());
        expectCleanEnd(*s_db, program, pid, round.when);
    }
}

// The start-up box that says the connection failed: the signal closes it and
// ends the program, as its OK would (exit code 1).
TEST_P(SignalTest, EndsAtTheConnectionFailureBox)
{
    QTemporaryDir home;
    QTemporaryDir markers;
    ASSERT_TRUE(home.isValid());
    db::ConnectionParams params;
    params.database = home.filePath(QStringLiteral("nincs/ilyen.fdb"));
    if (TestDatabase::throughServer())
        params.database.prepend(qEnvironmentVariable("KORVEL_TEST_SERVER") + QLatin1Char(':'));
    params.userName = QStringLiteral("SYSDBA");
    params.password = qEnvironmentVariable("KORVEL_TEST_PASSWORD");
    writeHome(home, params);
    QProcess program;
    startProgram(program, scriptedEnvironment(home, markers, QString()));
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(waitForMarker(program, markers, "box")) << "no message box";
    QThread::msleep(300);
    ASSERT_EQ(program.state(), QProcess::Running) << "the box did not wait";

    ::kill(pid_t(program.processId()), GetParam());
    const bool ended = program.waitForFinished(5000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the box stayed after the signal";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, SignalTest, ::testing::Values(SIGTERM, SIGINT));

// A storekeeper at work when the signal comes: a wait for another user's row
// is cancelled on the server at once; a long query the server is computing
// ends at the latest when the link is cut, 1.5 s after the signal (as when
// the server does not answer); the program ends within 5 seconds with exit
// code 0, and nothing is written.
enum class Work {
    LongQuery,      // "Mozgások" over 300,000 movement rows
    LockWait,       // an issue to a work sheet waiting for the lot another user holds
    SilentNetwork,  // the same issue while the network to the server forwards nothing
};

struct WorkCase {
    Work work;
    int signo;
    const char *name;
    // A second signal soon after the first: the program ends at once, with
    // exit code 1 (the clean-up was not done), not by the signal itself.
    bool secondSignal = false;
};

const QString kLotPosition = QStringLiteral("0001000100010001");
constexpr int kQueryRows = 300000;

class SignalDuringWorkTest : public ::testing::TestWithParam<WorkCase> {
protected:
    static void SetUpTestSuite()
    {
        if (!TestDatabase::throughServer())
            return;
        s_world = std::make_unique<StockWorld>(QStringLiteral("app_signal_work"));
        w().exec(QStringLiteral("INSERT INTO TBEALLIT (FDEFRAKTAR) VALUES (1)"));
        s_lot = w().addLot(QStringLiteral("A1"), kLotPosition, 10, 10);
        // Unposted receipts of another item: what the movement query lists.
        w().exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                "INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FANYAGNEV, FNETTOAR, "
                                "FEGYSEG, FMENNYISEG, FKTGH_ROL, FKTGH_RE, FCEG, FBIZONYLATSZAM, FUSER, FELOZMENY, "
                                "FKONYVELVE, FIDO, FFIFO) VALUES (CURRENT_TIMESTAMP, 1, 'A', 'Tétel A', 10, 'DB', "
                                "1, '', '0001', 7, 'SZ-' || :I, 'tellam', 0, 0, CURRENT_TIMESTAMP, 0); "
                                "I = I + 1; END END")
                     .arg(kQueryRows));
    }
    static void TearDownTestSuite() { s_world.reset(); }
    void SetUp() override
    {
        if (!TestDatabase::throughServer())
            GTEST_SKIP() << "needs the server to watch the program from outside";
    }

    static StockWorld &w() { return *s_world; }

    static int movementCount()
    {
        db::Statement q(w().dm->conDB, QStringLiteral("SELECT COUNT(*) AS N FROM TANYAGMOZGAS"));
        q.open();
        const int n = q.field("N").asInteger();
        q.close();
        return n;
    }

    // Whether the program's attachment runs a statement holding the text
    // (state 1: running or waiting for a lock; 2: a cursor between fetches).
    bool runs(qint64 pid, const QString &text)
    {
        db::Connection c;
        w().tdb.connect(c);
        db::Statement q(c, QStringLiteral("SELECT COUNT(*) AS N FROM MON$STATEMENTS S JOIN MON$ATTACHMENTS A ON "
                                          "A.MON$ATTACHMENT_ID = S.MON$ATTACHMENT_ID WHERE A.MON$REMOTE_PID = :P "
                                          "AND S.MON$STATE > 0 AND S.MON$SQL_TEXT CONTAINING :T"));
        q.param("P").setAsInteger(pid);
        q.param("T").setAsString(text);
        q.open();
        const bool running = q.field("N").asInteger() > 0;
        q.close();
        return running;
    }

    static inline std::unique_ptr<StockWorld> s_world;
    static inline int s_lot = 0;
};

TEST_P(SignalDuringWorkTest, EndsWithinFiveSecondsWritingNothing)
{
    const WorkCase &c = GetParam();
    const bool query = c.work == Work::LongQuery;
    const int movementsBefore = movementCount();

    // Another storekeeper holds the lot the issue takes from.
    db::Connection holder;
    std::unique_ptr<db::Transaction> holding;
    if (c.work == Work::LockWait) {
        w().tdb.connect(holder);
        holding = std::make_unique<db::Transaction>(holder);
        holder.executeImmediate(QStringLiteral("UPDATE TANYAGMOZGAS SET FFIFO = FFIFO WHERE FAZONOSITO = %1").arg(s_lot));
    }
    // Bounded in time: it closes everything by itself even if this test stops half-way.
    std::unique_ptr<TcpRelay> relay;
    db::ConnectionParams params = w().tdb.params();
    if (c.work == Work::SilentNetwork) {
        relay = std::make_unique<TcpRelay>(3050, std::chrono::minutes(4));
        ASSERT_TRUE(relay->isListening());
        params.database = QStringLiteral("127.0.0.1/%1:%2").arg(relay->port()).arg(w().tdb.path());
    }

    QTemporaryDir home;
    QTemporaryDir markers;
    writeHome(home, params);
    QProcessEnvironment env =
        scriptedEnvironment(home, markers, query ? QStringLiteral("Mozgások") : QStringLiteral("Kiadás &raktárból munkalapra"));
    if (query) {
        env.insert(QStringLiteral("KORVEL_SCRIPT_PRESS"), QStringLiteral("btnOK"));
    } else {
        env.insert(QStringLiteral("KORVEL_SCRIPT_FIELDS"), QStringLiteral("ed_Munkalap=ML-1;ed_RaktKod=A1;ed_Mennyiseg=3"));
        env.insert(QStringLiteral("KORVEL_SCRIPT_PRESS"), QStringLiteral("btn_Ok"));
    }
    QProcess program;
    startProgram(program, env);
    ASSERT_TRUE(program.waitForStarted());
    const qint64 pid = program.processId();
    ASSERT_TRUE(waitForMarker(program, markers, "ready")) << c.name << ": the window did not open";
    if (relay)
        relay->silence();
    QFile go(markers.filePath(QStringLiteral("go")));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    ASSERT_TRUE(waitForMarker(program, markers, "running")) << c.name;

    switch (c.work) {
    case Work::LongQuery:
        ASSERT_TRUE(waitFor(program, [&] { return runs(pid, QStringLiteral("tAnyagMozgas AM")); }))
            << "the query never ran";
        break;
    case Work::LockWait:
        ASSERT_TRUE(waitFor(program, [&] { return runs(pid, QStringLiteral("SET fFifo")); })) << "the issue never waited";
        break;
    case Work::SilentNetwork:
        QThread::msleep(1000);   // the request is on its way into the silent network
        break;
    }
    ASSERT_EQ(program.state(), QProcess::Running) << c.name << ": the work ended before the signal";

    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(pid_t(pid), c.signo);
    if (c.secondSignal) {
        QThread::msleep(300);
        ::kill(pid_t(pid), c.signo);
    }
    // How long the statement stays on the server after the signal.
    qint64 statementGone = -1;
    if (!relay) {
        const QString text = query ? QStringLiteral("tAnyagMozgas AM") : QStringLiteral("SET fFifo");
        while (runs(pid, text) && sinceSignal.elapsed() < 5000)
            QThread::msleep(20);
        statementGone = sinceSignal.elapsed();
    }
    const bool ended = program.waitForFinished(5000);
    const qint64 took = sinceSignal.elapsed();
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    ASSERT_TRUE(ended) << c.name << ": still running 5 seconds after the signal";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.name;
    EXPECT_EQ(program.exitCode(), c.secondSignal ? 1 : 0) << c.name << " (ended " << took << " ms after the signal)";
    if (c.secondSignal)
        EXPECT_LT(took, 1500) << c.name;   // before the link would have been cut
    // A wait for a row is cancelled on the server at once; a statement the
    // server is computing ends at the latest with the link, cut 1.5 s after
    // the signal (the margin: a busy machine).
    if (c.work == Work::LockWait)
        EXPECT_LT(statementGone, 1000) << c.name;
    if (query)
        EXPECT_LT(statementGone, 1500 + 1000) << c.name;
    std::cout << c.name << ": the statement left the server " << statementGone << " ms, the program ended " << took
              << " ms after the signal" << std::endl;

    if (holding)
        holding->rollback();
    if (relay) {
        // The server learns that the client went once the silent link closes.
        relay->stop();
        const QDeadlineTimer deadline(60000);
        while (countFor(w().tdb, "MON$ATTACHMENTS", pid) > 0 && !deadline.hasExpired())
            QThread::msleep(100);
    }
    EXPECT_EQ(countFor(w().tdb, "MON$ATTACHMENTS", pid), 0) << c.name;
    EXPECT_EQ(countFor(w().tdb, "MON$TRANSACTIONS", pid), 0) << c.name;
    EXPECT_EQ(movementCount(), movementsBefore) << c.name;
    EXPECT_DOUBLE_EQ(w().stock(kLotPosition, QStringLiteral("A1")).mennyiseg, 10) << c.name;
    // Nothing came to the sheet: the stock row made for it may stay, empty.
    const StockRow sheet = w().stock(QStringLiteral("0000MLAP00000000ML-1"), QStringLiteral("A1"));
    EXPECT_DOUBLE_EQ(sheet.mennyiseg, 0) << c.name;
    EXPECT_DOUBLE_EQ(sheet.ertek, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Work, SignalDuringWorkTest,
                         ::testing::Values(WorkCase{Work::LongQuery, SIGTERM, "long query"},
                                           WorkCase{Work::LockWait, SIGTERM, "lock wait"},
                                           WorkCase{Work::LockWait, SIGINT, "lock wait, SIGINT"},
                                           WorkCase{Work::SilentNetwork, SIGTERM, "silent network"},
                                           WorkCase{Work::SilentNetwork, SIGTERM, "silent network, second signal",
                                                    true}),
                         [](const auto &info) {
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
