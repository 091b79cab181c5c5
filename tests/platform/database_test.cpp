#include "platform/database.h"
#include "platform/latin2.h"
#include "support/testdb.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
