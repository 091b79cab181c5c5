#include "platform/database.h"
#include "platform/latin2.h"
#include "support/testdb.h"

#include <ibase.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <ibase.h>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <optional>

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = new TestDatabase(QStringLiteral("platform")); }
    static void TearDownTestSuite() { delete s_db; s_db = nullptr; }
    void SetUp() override { s_db->connect(conn); }
    static TestDatabase *s_db;
    db::Connection conn;
};
TestDatabase *DatabaseTest::s_db = nullptr;

// The engine's texts mix parts of two encodings: its own words and the
// database's names in ISO-8859-2, what the operating system adds (the reason
// for a failed file operation, a file name) in UTF-8. Each part reads right.
TEST(EngineText, EachPartIsReadInItsOwnEncoding)
{
    const QByteArray exists = QStringLiteral("A fájl már létezik").toUtf8();
    const QByteArray denied = QStringLiteral("Engedély megtagadva").toUtf8();
    const QByteArray utf8Path = QStringLiteral("/adat/árvíztűrő.fdb").toUtf8();
    const QByteArray latin2Name = *latin2::encode(QStringLiteral("TÖRZS_KÓD"));
    const QByteArray latin2Text = *latin2::encode(QStringLiteral("Hibás érték: őrült űrhajó"));
    const auto str = [](const QByteArray &bytes) {
        return ISC_STATUS(reinterpret_cast<std::intptr_t>(bytes.constData()));
    };
    const QByteArray open = "open";

    const struct {
        const char *name;
        std::vector<ISC_STATUS> status;
        QString text;
    } cases[] = {
        {"system reason in UTF-8",
         {isc_arg_gds, isc_io_error, isc_arg_string, str(open), isc_arg_string, str(open), isc_arg_gds,
          isc_io_open_err, isc_arg_interpreted, str(exists), isc_arg_end},
         QStringLiteral("I/O error during \"open\" operation for file \"open\"\nError while trying to open "
                        "file\nA fájl már létezik")},
        {"file name and reason in UTF-8",
         {isc_arg_gds, isc_io_error, isc_arg_string, str(open), isc_arg_string, str(utf8Path), isc_arg_gds,
          isc_io_open_err, isc_arg_interpreted, str(denied), isc_arg_end},
         QStringLiteral("I/O error during \"open\" operation for file \"/adat/árvíztűrő.fdb\"\nError while "
                        "trying to open file\nEngedély megtagadva")},
        {"database name in ISO-8859-2, reason in UTF-8",
         {isc_arg_gds, isc_random, isc_arg_string, str(latin2Name), isc_arg_interpreted, str(denied), isc_arg_end},
         QStringLiteral("TÖRZS_KÓD\nEngedély megtagadva")},
        {"engine text in ISO-8859-2",
         {isc_arg_gds, isc_random, isc_arg_string, str(latin2Text), isc_arg_end},
         QStringLiteral("Hibás érték: őrült űrhajó")},
        {"plain ASCII",
         {isc_arg_gds, isc_random, isc_arg_string, str(open), isc_arg_end},
         QStringLiteral("open")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db::errorFromStatus(c.status.data()).message(), c.text);
    }
    // The names the message mentions read the same way.
    std::vector<ISC_STATUS> names{isc_arg_gds, isc_random, isc_arg_string, str(latin2Name), isc_arg_gds, isc_random,
                                  isc_arg_string, str(utf8Path), isc_arg_end};
    EXPECT_EQ(db::errorFromStatus(names.data()).names(),
              (QStringList{QStringLiteral("TÖRZS_KÓD"), QStringLiteral("/adat/árvíztűrő.fdb")}));
}

TEST(NamedParams, ParsedByWholeNameOutsideQuotes)
{
    const auto p = db::parseNamedParams(
        QStringLiteral("SELECT ':X' FROM T WHERE A = :user AND B = :USERID -- :C\n AND C = :User /* :D */"));
    EXPECT_EQ(p.sql, QStringLiteral("SELECT ':X' FROM T WHERE A = ? AND B = ? -- :C\n AND C = ? /* :D */"));
    EXPECT_EQ(p.names, (QStringList{"USER", "USERID", "USER"}));
}

TEST_F(DatabaseTest, ParametersMatchByCaseAndWholeName)
{
    db::Statement ins(conn, "INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS, FUSER) VALUES (:Nev, :TIPUS, :user)",
                      {{"NEV", db::ParamType::Text}, {"TIPUS", db::ParamType::Integer}});
    ins.param("nev").setAsString("Raktár A");
    ins.param("Tipus").setAsInteger(1);
    ins.param("USER").setAsString("u1");
    EXPECT_EQ(ins.execute(), 1);
    EXPECT_THROW(ins.param("USERID"), db::Error);

    db::Statement q(conn, "SELECT FNEV, FUSER FROM TKOLTSEGHELYEK WHERE FUSER = :USER OR FNEV = :USERID");
    q.param("user").setAsString("u1");
    q.param("userid").setAsString("nincs");
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field("fnev").asString(), QStringLiteral("Raktár A"));
    q.next();
    EXPECT_TRUE(q.eof());
    q.close();
}

TEST_F(DatabaseTest, RowsAffectedAndRollback)
{
    db::Statement ins(conn, "INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES (:NEV, 0)");
    db::Statement upd(conn, "UPDATE TCSOPORTOK SET FLEIRAS = 'x' WHERE FNEV = :NEV");
    db::Statement cnt(conn, "SELECT COUNT(*) AS N FROM TCSOPORTOK WHERE FNEV = :NEV");
    {
        db::Transaction tr(conn);
        ins.param("NEV").setAsString("Eldobott");
        EXPECT_EQ(ins.execute(), 1);
        upd.param("NEV").setAsString("Eldobott");
        EXPECT_EQ(upd.execute(), 1);
    } // rolled back
    upd.param("NEV").setAsString("Eldobott");
    EXPECT_EQ(upd.execute(), 0);
    cnt.param("NEV").setAsString("Eldobott");
    cnt.open();
    EXPECT_EQ(cnt.field("N").asInteger(), 0);
    cnt.close();

    db::Transaction tr(conn);
    ins.param("NEV").setAsString("Megmarad");
    ins.execute();
    tr.commit();
    cnt.param("NEV").setAsString("Megmarad");
    cnt.open();
    EXPECT_EQ(cnt.field("N").asInteger(), 1);
    cnt.close();

    // Run without the count: the write commits by itself as a counted one
    // does, and no earlier run's count is left to be read as this one's.
    upd.param("NEV").setAsString("Megmarad");
    EXPECT_EQ(upd.execute(), 1);
    ins.param("NEV").setAsString("Számolatlan");
    ins.executeUncounted();
    EXPECT_EQ(ins.rowsAffected(), 0);
    EXPECT_FALSE(conn.inTransaction());
    cnt.param("NEV").setAsString("Számolatlan");
    cnt.open();
    EXPECT_EQ(cnt.field("N").asInteger(), 1);
    cnt.close();
}

// A checking transaction's read fails at once, never waits, on a row that
// another transaction has written or locked and not committed, and only on
// the rows it visits; a waiting transaction's read sees the last committed
// version. A side transaction runs beside the explicit one on the same
// connection: the statements go to it while it is open, and its commit is
// seen by the explicit one at once.
TEST_F(DatabaseTest, ACheckingReadFailsAtOnceOnlyOnTheRowsOthersHoldUncommitted)
{
    db::Connection other;
    s_db->connect(other);
    conn.executeImmediate("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Ellenőrzött', 0)");
    conn.executeImmediate("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Másik', 0)");
    const auto idOf = [&](const char *name) {
        db::Statement q(conn, QStringLiteral("SELECT FAZONOSITO FROM TCSOPORTOK WHERE FNEV = '%1'")
                                  .arg(QString::fromUtf8(name)));
        q.open();
        const int id = q.field(0).asInteger();
        q.close();
        return id;
    };
    const int checked = idOf("Ellenőrzött");
    const int elsewhere = idOf("Másik");
    db::Statement read(conn, "SELECT FFUNKCIO FROM TCSOPORTOK WHERE FAZONOSITO = :ID");
    const auto readIn = [&](db::TransactionMode mode, int id) {
        db::Transaction transaction(conn, 1, mode);
        read.param("ID").setAsInteger(id);
        read.open();
        const int funkcio = read.field(0).asInteger();
        read.close();
        transaction.commit();
        return funkcio;
    };
    const struct {
        const char *name;
        QString held;   // what the other transaction does and keeps uncommitted
    } cases[] = {
        {"an update", QStringLiteral("UPDATE TCSOPORTOK SET FFUNKCIO = 1 WHERE FAZONOSITO = %1").arg(checked)},
        {"a lock", QStringLiteral("SELECT FIDO FROM TCSOPORTOK WHERE FAZONOSITO = %1 WITH LOCK").arg(checked)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db::Transaction holding(other);
        db::Statement hold(other, c.held);
        if (hold.sql().startsWith(QStringLiteral("SELECT"))) {
            hold.open();
            hold.close();
        } else {
            hold.execute();
        }
        try {
            readIn(db::TransactionMode::Checking, checked);
            ADD_FAILURE() << "the checking read went past the row in flight";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.conflict()) << e.what();
        }
        EXPECT_FALSE(conn.inTransaction());
        EXPECT_EQ(readIn(db::TransactionMode::Checking, elsewhere), 0);
        EXPECT_EQ(readIn(db::TransactionMode::Waiting, checked), 0);
        holding.rollback();
        EXPECT_EQ(readIn(db::TransactionMode::Checking, checked), 0);
    }

    // A side transaction beside the explicit one.
    db::Transaction outer(conn);
    {
        db::SideTransaction side(conn, db::TransactionMode::Waiting);
        conn.executeImmediate("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Mellékes', 0)");
        side.commit();
    }
    db::Statement cnt(conn, "SELECT COUNT(*) FROM TCSOPORTOK WHERE FNEV = 'Mellékes'");
    cnt.open();
    EXPECT_EQ(cnt.field(0).asInteger(), 1);
    cnt.close();
    outer.rollback();
    cnt.open();
    EXPECT_EQ(cnt.field(0).asInteger(), 1);   // committed on its own
    cnt.close();
}

TEST_F(DatabaseTest, BlobRoundTrip)
{
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i)
        bytes.append(char(i * 7));
    db::Statement ins(conn, "INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, "
                            "FAFATIPUS, FIMAGE) VALUES ('B1', 'R', 'N', :P, :P, :T, :A, :IMG)",
                      {{"IMG", db::ParamType::Blob}});
    // referenced rows
    conn.executeImmediate("INSERT INTO TPARTNEREK (FNEV) VALUES ('Blob partner')");
    conn.executeImmediate("INSERT INTO TCSOPORTOK (FNEV) VALUES ('Blob csoport')");
    conn.executeImmediate("INSERT INTO TTIPUSOK (FNEV, FCSOPORT) SELECT 'Blob típus', FAZONOSITO FROM TCSOPORTOK "
                          "WHERE FNEV = 'Blob csoport'");
    conn.executeImmediate("INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('Blob áfa', 27)");
    db::Statement ids(conn, "SELECT (SELECT FAZONOSITO FROM TPARTNEREK WHERE FNEV = 'Blob partner') AS P, "
                            "(SELECT FAZONOSITO FROM TTIPUSOK WHERE FNEV = 'Blob típus') AS T, "
                            "(SELECT FAZONOSITO FROM TAFATIPUSOK WHERE FNEV = 'Blob áfa') AS A FROM RDB$DATABASE");
    ids.open();
    ins.param("P").setAsInteger(ids.field("P").asInteger());
    ins.param("T").setAsInteger(ids.field("T").asInteger());
    ins.param("A").setAsInteger(ids.field("A").asInteger());
    ids.close();
    ins.param("IMG").setAsBlob(bytes);
    EXPECT_EQ(ins.execute(), 1);
    db::Statement q(conn, "SELECT FIMAGE FROM TTORZS WHERE FRAKTKOD = 'B1'");
    q.open();
    EXPECT_EQ(q.field("FIMAGE").asBlob(), bytes);
    q.close();
}

TEST_F(DatabaseTest, HungarianTextTravelsAsLatin2)
{
    const QString name = QStringLiteral("Főraktár ő ű Ő Ű");
    db::Statement ins(conn, "INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES (:NEV, :AFA)",
                      {{"NEV", db::ParamType::Text}, {"AFA", db::ParamType::Float}});
    ins.param("NEV").setAsString(name);
    ins.param("AFA").setAsFloat(1234567.89);
    ins.execute();
    db::Statement q(conn, "SELECT FNEV, FAFA, CAST(FNEV AS VARCHAR(100) CHARACTER SET OCTETS) AS RAW "
                          "FROM TAFATIPUSOK WHERE FNEV = :NEV");
    q.param("NEV").setAsString(name);
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field("FNEV").asString(), name);
    EXPECT_DOUBLE_EQ(q.field("FAFA").asFloat(), 1234567.89);
    EXPECT_EQ(q.field("RAW").asBlob(), *latin2::encode(name));
    EXPECT_EQ(q.field("RAW").asBlob().at(1), char(0xF5)); // "ő" in ISO-8859-2
    q.close();
}

TEST_F(DatabaseTest, UnstorableTextIsRefusedWithAMessage)
{
    db::Statement ins(conn, "INSERT INTO TAFATIPUSOK (FNEV) VALUES (:NEV)");
    struct Case {
        QString value;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("Ára 5 €"), QStringLiteral("nem tárolható")},
        {QString(71, QLatin1Char('a')), QStringLiteral("túl hosszú: 71 karakter, legfeljebb 70")},
    };
    for (const auto &c : cases) {
        ins.param("NEV").setAsString(c.value);
        try {
            ins.execute();
            ADD_FAILURE() << "accepted " << c.value.toStdString();
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().contains(c.expected)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("NEV")));
        }
    }
    ins.param("NEV").setAsString(QString(70, QLatin1Char('a')));
    EXPECT_EQ(ins.execute(), 1);
}

TEST_F(DatabaseTest, ServerErrorsCarryTheServerText)
{
    db::Statement bad(conn, "INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FNETTOAR, FMENNYISEG, "
                            "FELOZMENY, FKONYVELVE) VALUES ('2020-01-01', 1, 'nincs', 1, 1, 0, 0)");
    try {
        bad.execute();
        FAIL();
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains("FOREIGN KEY")) << e.message().toStdString();
    }
}

TEST_F(DatabaseTest, StatementsPrepareAgainAfterAReconnect)
{
    db::Statement q(conn, "SELECT COUNT(*) AS N FROM TMOZGASTIPUSOK");
    q.open();
    EXPECT_EQ(q.field("N").asInteger(), 10);
    q.close();
    conn.close();
    EXPECT_THROW(q.open(), db::Error);
    s_db->connect(conn);
    q.open();
    EXPECT_EQ(q.field("N").asInteger(), 10);
    q.close();
}

TEST_F(DatabaseTest, WrongPasswordGivesTheServersMessage)
{
    if (!TestDatabase::throughServer())
        GTEST_SKIP() << "the embedded engine does not check passwords";
    db::ConnectionParams p = s_db->params();
    p.password = "rossz-jelszo";
    db::Connection c;
    try {
        c.open(p);
        FAIL();
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains("password")) << e.message().toStdString();
    }
}

// A folder and a file name with accented letters: the file on disk carries the
// UTF-8 name, and the database opens again under it.
TEST(DatabaseFileNames, AccentedPathIsCreatedAndOpened)
{
    const QString base = QDir::tempPath() + QStringLiteral("/korvel-tests");
    QDir().mkpath(base);
    const QString dir = QStringLiteral("%1/raktár-ő-%2").arg(base).arg(::getpid());
    ASSERT_TRUE(QDir().mkpath(dir));
    // The server's own user creates the file through the server.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                   QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                   QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString path = dir + QStringLiteral("/józsef árvíztűrő.fdb");
    db::ConnectionParams params;
    params.userName = QStringLiteral("SYSDBA");
    if (TestDatabase::throughServer()) {
        params.database = qEnvironmentVariable("KORVEL_TEST_SERVER") + QLatin1Char(':') + path;
        params.userName = qEnvironmentVariable("KORVEL_TEST_USER", QStringLiteral("SYSDBA"));
        params.password = qEnvironmentVariable("KORVEL_TEST_PASSWORD", QStringLiteral("masterkey"));
    } else {
        params.database = path;
    }
    {
        db::Connection c;
        c.createDatabase(params);
        c.executeImmediate(QStringLiteral("CREATE TABLE T (N INTEGER)"));
        c.executeImmediate(QStringLiteral("INSERT INTO T VALUES (7)"));
        c.close();
    }
    EXPECT_TRUE(QFileInfo::exists(path));
    {
        db::Connection c;
        c.open(params);
        db::Statement q(c, QStringLiteral("SELECT N, MON$SQL_DIALECT AS D FROM T, MON$DATABASE"));
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.field("N").asInteger(), 7);
        EXPECT_EQ(q.field("D").asInteger(), 1);
        q.close();
        c.close();
    }
    QFile::remove(path);
    QDir().rmdir(dir);
}

// A single-precision column reads back as the decimal that was written.
TEST_F(DatabaseTest, SinglePrecisionReadsAsWritten)
{
    db::Statement q(conn, "SELECT CAST(12.3 AS FLOAT) AS F, CAST(0.1 AS FLOAT) AS G, CAST(1234.56 AS FLOAT) AS H "
                          "FROM RDB$DATABASE");
    q.open();
    EXPECT_EQ(q.field("F").asFloat(), 12.3);
    EXPECT_EQ(q.field("G").asFloat(), 0.1);
    EXPECT_EQ(q.field("H").asFloat(), 1234.56);
    q.close();
}

// The server drops the attachment (it is killed from a second connection):
// the next action reports it in Hungarian and writes nothing, the one after
// attaches again with the same parameters.
class LostConnectionTest : public DatabaseTest {
protected:
    static qint64 attachmentId(db::Connection &c) { return TestDatabase::attachmentId(c); }
    void kill(qint64 id) { s_db->killAttachment(id); }
    int rowsNamed(const QString &name)
    {
        db::Connection other;
        s_db->connect(other);
        db::Statement q(other, QStringLiteral("SELECT COUNT(*) AS N FROM TCSOPORTOK WHERE FNEV = :NEV"));
        q.param("NEV").setAsString(name);
        q.open();
        const int n = q.field("N").asInteger();
        q.close();
        return n;
    }
};

TEST_F(LostConnectionTest, ReportedInHungarianThenReconnected)
{
    struct Case {
        const char *name;
        bool insideTransaction;   // killed after the first row of a two-row transaction
    };
    const Case cases[] = {{"Elveszett kapcsolat A", false}, {"Elveszett kapcsolat B", true}};
    db::Statement ins(conn, "INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES (:NEV, 0)");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const qint64 before = attachmentId(conn);
        // The retry writes other names: the server may roll the dead
        // attachment's transaction back only later, and a unique name it
        // wrote would hold the retry until then.
        auto twoRows = [&](const QString &name) {
            db::Transaction tr(conn);
            ins.param("NEV").setAsString(name);
            ins.execute();
            if (c.insideTransaction)
                kill(before);
            ins.param("NEV").setAsString(name + QStringLiteral(" 2"));
            ins.execute();
            tr.commit();
        };
        if (!c.insideTransaction)
            kill(before);
        try {
            twoRows(name);
            ADD_FAILURE() << "the lost connection went unnoticed";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.connectionLost());
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Megszakadt a kapcsolat az adatbázissal")))
                << e.message().toStdString();
        }
        EXPECT_TRUE(conn.isLost());
        EXPECT_FALSE(conn.inTransaction());
        EXPECT_EQ(rowsNamed(name), 0);

        const QString again = name + QStringLiteral(" újra");
        twoRows(again);   // attaches again with the same parameters
        EXPECT_TRUE(conn.isOpen());
        EXPECT_FALSE(conn.isLost());
        EXPECT_EQ(conn.params().database, s_db->params().database);
        EXPECT_NE(attachmentId(conn), before);
        EXPECT_EQ(rowsNamed(again), 1);
        EXPECT_EQ(rowsNamed(again + QStringLiteral(" 2")), 1);
    }
}

// The connection goes inside a transaction: that statement and every later
// one of the same transaction fail, none of them runs on a new attachment in
// a transaction of its own; its commit fails too. Only after the rollback
// does the next statement attach again.
TEST_F(LostConnectionTest, StatementsAfterTheLossInsideATransactionFailInsteadOfRunningAlone)
{
    db::Statement ins(conn, "INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES (:NEV, 0)");
    const qint64 before = attachmentId(conn);
    const auto lostError = [&](const std::function<void()> &f) {
        try {
            f();
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
            EXPECT_FALSE(e.outcomeUnknown());
            return e.message();
        }
        return QStringLiteral("(nem volt hiba)");
    };
    {
        db::Transaction tr(conn);
        ins.param("NEV").setAsString(QStringLiteral("Tranzakcióban 1"));
        ins.execute();
        kill(before);
        for (const char *name : {"Tranzakcióban 2", "Tranzakcióban 3"}) {
            const QString message = lostError([&] {
                ins.param("NEV").setAsString(QString::fromUtf8(name));
                ins.execute();
            });
            EXPECT_TRUE(message.startsWith(QStringLiteral("Megszakadt a kapcsolat az adatbázissal")))
                << message.toStdString();
        }
        EXPECT_FALSE(conn.isOpen()) << "attached again inside the lost transaction";
        EXPECT_TRUE(conn.inTransaction());
        const QString atCommit = lostError([&] { tr.commit(); });
        EXPECT_TRUE(atCommit.startsWith(QStringLiteral("Megszakadt a kapcsolat az adatbázissal")))
            << atCommit.toStdString();
        EXPECT_TRUE(atCommit.contains(QStringLiteral("semmi sem került")));
    }
    EXPECT_FALSE(conn.inTransaction());
    for (const char *name : {"Tranzakcióban 1", "Tranzakcióban 2", "Tranzakcióban 3"})
        EXPECT_EQ(rowsNamed(QString::fromUtf8(name)), 0) << name;

    ins.param("NEV").setAsString(QStringLiteral("Tranzakció után"));
    ins.execute();   // the next action attaches again
    EXPECT_TRUE(conn.isOpen());
    EXPECT_NE(attachmentId(conn), before);
    EXPECT_EQ(rowsNamed(QStringLiteral("Tranzakció után")), 1);
}

// The connection goes at the commit: the server may or may not have
// committed, and the message says so instead of "nothing was written".
// What the message says depends on what went with the connection: a read of
// its own is not reported as work that did not happen, but as data that could
// not be read, with nothing changed. Work in a transaction, or a write of its
// own, did not happen.
TEST_F(LostConnectionTest, TheMessageSaysWhetherTheLostWorkWasToWrite)
{
    struct Case {
        const char *name;
        bool explicitTransaction;
        bool writeFirst;   // in the explicit transaction, before the loss
        bool lostOnWrite;  // the statement that meets the loss writes
        bool writing;      // the work was to write
    };
    const Case cases[] = {
        {"select of its own", false, false, false, false},
        {"select in a transaction", true, false, false, true},
        {"write of its own", false, false, true, true},
        {"select in a transaction that wrote", true, true, false, true},
    };
    db::Statement sel(conn, "SELECT COUNT(*) AS N FROM TCSOPORTOK");
    db::Statement ins(conn, "INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES (:NEV, 0)");
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString message;
        try {
            std::optional<db::Transaction> tr;
            if (c.explicitTransaction)
                tr.emplace(conn);
            if (c.writeFirst) {
                ins.param("NEV").setAsString(QStringLiteral("Írt %1").arg(++n));
                ins.execute();
            }
            kill(attachmentId(conn));
            if (c.lostOnWrite) {
                ins.param("NEV").setAsString(QStringLiteral("Írt %1").arg(++n));
                ins.execute();
            } else {
                sel.open();
                sel.close();
            }
            ADD_FAILURE() << "the lost connection went unnoticed";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.connectionLost());
            message = e.message();
        }
        EXPECT_TRUE(message.startsWith(QStringLiteral("Megszakadt a kapcsolat az adatbázissal"))) << message.toStdString();
        EXPECT_EQ(message.contains(QStringLiteral("A művelet nem történt meg, semmi sem került félig")), c.writing)
            << message.toStdString();
        EXPECT_EQ(message.contains(QStringLiteral("az adatokat nem sikerült beolvasni. Ez semmit sem változtatott az "
                                                  "adatbázisban.")),
                  !c.writing)
            << message.toStdString();
        sel.open();   // attaches again
        sel.close();
    }
}

TEST_F(LostConnectionTest, ACommitThatLosesTheConnectionHasAnUnknownOutcome)
{
    db::Statement ins(conn, "INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES (:NEV, 0)");
    const qint64 before = attachmentId(conn);
    {
        db::Transaction tr(conn);
        ins.param("NEV").setAsString(QStringLiteral("Véglegesítés"));
        ins.execute();
        kill(before);
        try {
            tr.commit();
            ADD_FAILURE() << "the lost connection went unnoticed";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.connectionLost());
            EXPECT_TRUE(e.outcomeUnknown());
            EXPECT_TRUE(e.message().contains(QStringLiteral("Nem tudható, hogy a művelet bekerült-e")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("ellenőrizze")));
            EXPECT_FALSE(e.message().contains(QStringLiteral("semmi sem került")));
        }
    }
    ins.param("NEV").setAsString(QStringLiteral("Véglegesítés után"));
    ins.execute();
    EXPECT_EQ(rowsNamed(QStringLiteral("Véglegesítés után")), 1);
}

// While the database cannot be reached the message is ours; the server's
// own text follows at most on a second, labelled line.
TEST_F(LostConnectionTest, WhileTheDatabaseIsUnreachableTheMessageIsHungarian)
{
    if (TestDatabase::throughServer())
        GTEST_SKIP() << "the server keeps the file open; the file is moved away only without one";
    TestDatabase own(QStringLiteral("platform-unreachable"));
    db::Connection c;
    own.connect(c);
    db::Statement q(c, QStringLiteral("SELECT COUNT(*) AS N FROM RDB$DATABASE"));
    {
        own.killAttachment(attachmentId(c));
    }
    EXPECT_THROW(q.open(), db::Error);   // the loss itself
    const QString away = own.path() + QStringLiteral(".away");
    ASSERT_TRUE(QFile::rename(own.path(), away));
    QString message;
    try {
        q.open();
    } catch (const db::Error &e) {
        message = e.message();
        EXPECT_TRUE(e.connectionLost());
    }
    ASSERT_TRUE(QFile::rename(away, own.path()));
    const QStringList lines = message.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << message.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Az adatbázis-kapcsolat nem állt helyre, próbálja újra később."));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("A kiszolgáló üzenete: "))) << message.toStdString();
    q.open();   // reachable again
    EXPECT_EQ(q.field("N").asInteger(), 1);
    q.close();
}

// Another process holds the database through the embedded engine.
TEST_F(DatabaseTest, EmbeddedDatabaseInUseByAnotherProgram)
{
    if (TestDatabase::throughServer())
        GTEST_SKIP() << "the server shares its databases";
    conn.close();
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), s_db->params().database});
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("open"));
    db::Connection c;
    try {
        c.open(s_db->params());
        ADD_FAILURE() << "opened beside another program";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Az adatbázist egy másik program már használja: ")
                                           + s_db->params().database))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Firebird-kiszolgálón keresztül")));
    }
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(60000));
    c.open(s_db->params());   // free again
    EXPECT_TRUE(c.isOpen());
}

// Stopped from another thread while it waits for a row another connection
// holds: the wait ends at once (cancelled, or the link cut), nothing further
// runs or attaches again, the rollback and the close still work, and opening
// again works as before.
TEST_F(LostConnectionTest, StoppedFromAnotherThreadWhileWaitingForARow)
{
    struct Case {
        const char *name;
        bool dropLink;
    };
    const Case cases[] = {{"Megállított mentés", false}, {"Elvágott kapcsolat", true}};
    db::Statement ins(conn, "INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES (:NEV, 0)");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        ins.param("NEV").setAsString(name);
        ins.execute();
        db::Connection holder;
        s_db->connect(holder);
        db::Transaction holding(holder);
        holder.executeImmediate(QStringLiteral("UPDATE TCSOPORTOK SET FLEIRAS = 'foglalt' WHERE FNEV = '%1'").arg(name));

        const qint64 waiter = attachmentId(conn);
        std::thread stopper([&] {
            db::Connection monitor;
            s_db->connect(monitor);
            db::Statement waiting(monitor, QStringLiteral("SELECT COUNT(*) AS N FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                                                          "AND MON$ATTACHMENT_ID = :A AND MON$SQL_TEXT CONTAINING 'FLEIRAS'"));
            for (int look = 0; look < 3000; ++look) {
                waiting.param("A").setAsInteger(waiter);
                waiting.open();
                const bool seen = waiting.field("N").asInteger() > 0;
                waiting.close();
                if (seen)
                    break;
                QThread::msleep(10);
            }
            conn.stopWork(c.dropLink);
        });
        db::Statement upd(conn, QStringLiteral("UPDATE TCSOPORTOK SET FLEIRAS = 'enyém' WHERE FNEV = :NEV"));
        try {
            db::Transaction tr(conn);
            upd.param("NEV").setAsString(name);
            upd.execute();
            tr.commit();
            ADD_FAILURE() << "the wait was not stopped";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.connectionLost(), c.dropLink) << e.message().toStdString();
            if (!c.dropLink) {
                EXPECT_EQ(e.gdsCode(), long(isc_cancelled)) << e.message().toStdString();
            }
        }
        stopper.join();

        // Nothing further reaches the server: not a statement (it would wait
        // for the held row again), not a transaction, not a new attachment.
        for (const auto &further : std::vector<std::function<void()>>{
                 [&] { upd.execute(); }, [&] { conn.startTransaction(); }, [&] { conn.executeImmediate("COMMIT"); }}) {
            try {
                further();
                ADD_FAILURE() << "ran after the stop";
            } catch (const db::Error &e) {
                EXPECT_EQ(e.gdsCode(), long(isc_cancelled)) << e.message().toStdString();
            }
        }
        EXPECT_FALSE(conn.inTransaction());
        conn.rollback();
        conn.close();
        EXPECT_FALSE(conn.isOpen());

        holding.rollback();
        s_db->connect(conn);   // open again: works as before
        upd.param("NEV").setAsString(name);
        EXPECT_EQ(upd.execute(), 1);
    }
}

// Stopped from another thread while it reads a long result: the read fails
// as stopped at once, the statement is gone from the server (not merely
// left between fetches), and the rollback and the close work.
TEST_F(LostConnectionTest, StoppedFromAnotherThreadWhileFetching)
{
    db::Statement q(conn, QStringLiteral("SELECT A.RDB$FIELD_NAME AS A, B.RDB$FIELD_NAME AS B FROM RDB$FIELDS A, "
                                         "RDB$FIELDS B, RDB$FIELDS C"));
    const qint64 reader = attachmentId(conn);
    std::atomic<bool> reading{false};
    std::atomic<qint64> stoppedAt{0};
    QElapsedTimer clock;
    clock.start();
    std::thread stopper([&] {
        while (!reading.load())
            QThread::msleep(1);
        QThread::msleep(300);
        stoppedAt = clock.elapsed();
        conn.stopWork(false);
    });
    qint64 rows = 0;
    try {
        q.open();
        reading = true;
        for (; !q.eof(); q.next())
            ++rows;
        ADD_FAILURE() << "read to the end: " << rows;
    } catch (const db::Error &e) {
        EXPECT_EQ(e.gdsCode(), long(isc_cancelled)) << e.message().toStdString();
    }
    q.close();
    const qint64 failedAt = clock.elapsed();
    reading = true;
    stopper.join();
    std::cout << "fetch stopped " << (failedAt - stoppedAt.load()) << " ms after the stop, " << rows << " rows" << std::endl;
    EXPECT_LT(failedAt - stoppedAt.load(), 500);
    db::Connection monitor;
    s_db->connect(monitor);
    db::Statement active(monitor, QStringLiteral("SELECT COUNT(*) AS N FROM MON$STATEMENTS WHERE MON$STATE > 0 "
                                                 "AND MON$ATTACHMENT_ID = :A"));
    active.param("A").setAsInteger(reader);
    active.open();
    EXPECT_EQ(active.field("N").asInteger(), 0);
    active.close();
    conn.rollback();
    conn.close();
}

// Stopped from another thread again and again while the owning thread
// attaches, reads, is stopped, closes and attaches again: each read either
// runs or fails as stopped, and the connection opens afresh every time. (A
// ThreadSanitizer build runs it for the sharing of the attachment's handle.)
TEST_F(LostConnectionTest, StoppedFromAnotherThreadWhileClosingAndOpening)
{
    std::atomic<bool> done{false};
    std::atomic<int> stops{0};
    std::thread stopper([&] {
        while (!done.load()) {
            conn.stopWork(stops.fetch_add(1) % 4 == 3);   // now and then the link cut too
            std::this_thread::yield();
        }
    });
    int ran = 0, stopped = 0;
    for (int round = 0; round < 60; ++round) {
        db::Statement q(conn, QStringLiteral("SELECT COUNT(*) AS N FROM RDB$RELATIONS"));
        try {
            q.open();
            EXPECT_GT(q.field("N").asInteger(), 0);
            q.close();
            ++ran;
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.gdsCode() == long(isc_cancelled) || e.connectionLost()) << e.message().toStdString();
            ++stopped;
        }
        conn.rollback();
        conn.close();
        EXPECT_FALSE(conn.isOpen());
        s_db->connect(conn);
        EXPECT_TRUE(conn.isOpen());
    }
    done = true;
    stopper.join();
    EXPECT_EQ(ran + stopped, 60);
    EXPECT_GT(stops.load(), 0);
}

TEST_F(LostConnectionTest, ClosedOnPurposeDoesNotReconnect)
{
    conn.close();
    EXPECT_FALSE(conn.isLost());
    EXPECT_THROW(conn.startTransaction(), db::Error);
    EXPECT_FALSE(conn.isOpen());
}

} // namespace

// "--hold DATABASE": keeps the database open until standard input closes.
int holdDatabase(const QString &database)
{
    db::ConnectionParams params;
    params.database = database;
    params.userName = QStringLiteral("SYSDBA");
    db::Connection c;
    c.open(params);
    QTextStream(stdout) << "open" << Qt::endl;
    QTextStream in(stdin);
    while (!in.atEnd())
        in.readLine();
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--hold"))
        return holdDatabase(args.at(2));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
