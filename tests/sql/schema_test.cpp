/*
 * Checks the schema's foreign keys, unique and check constraints, key generator, decimal precision
 * and string functions through a db::Connection. One TestDatabase is created per suite and seeded
 * once with rows that reference each other. Each test connects its own connection to it. errorOf
 * turns a failed statement into its message, so a test can expect success as an empty string or
 * name the constraint it expects to break.
 */
#include "platform/database.h"
#include "support/testdb.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class SchemaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = new TestDatabase(QStringLiteral("schema"));
        db::Connection c;
        s_db->connect(c);
        // The order follows the references: each row uses keys of rows inserted before it, so the
        // first partner, group, type, VAT type and property each get key 1 and master row T1
        // points at them.
        for (const char *sql : {
                 "INSERT INTO TPARTNEREK (FNEV) VALUES ('Szállító Kft.')",
                 "INSERT INTO TCSOPORTOK (FNEV) VALUES ('Csavarok')",
                 "INSERT INTO TCSOPORTOK (FNEV) VALUES ('Anyák')",
                 "INSERT INTO TTIPUSOK (FNEV, FCSOPORT) VALUES ('M6', 1)",
                 "INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('27%', 27)",
                 "INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS) VALUES ('Hossz', 1)",
                 "INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS) "
                 "VALUES ('T1', 'R1', 'Csavar M6', 1, 1, 1, 1)",
                 "INSERT INTO TTULAJERTEK (FRAKTKOD, FTULAJDONSAG, FSTRING) VALUES ('T1', 1, '40')",
             })
            c.executeImmediate(QString::fromUtf8(sql));
    }
    static void TearDownTestSuite() { delete s_db; }
    void SetUp() override { s_db->connect(conn); }

    // Returns the empty string when the statement succeeds and the db::Error message when it
    // fails; other exceptions pass through.
    QString errorOf(const char *sql)
    {
        try {
            conn.executeImmediate(QString::fromUtf8(sql));
        } catch (const db::Error &e) {
            return e.message();
        }
        return QString();
    }

    static TestDatabase *s_db;
    db::Connection conn;
};
TestDatabase *SchemaTest::s_db = nullptr;

TEST_F(SchemaTest, ReferencedRowsCannotBeDeleted)
{
    const char *deletes[] = {
        "DELETE FROM TPARTNEREK WHERE FAZONOSITO = 1",
        "DELETE FROM TTIPUSOK WHERE FAZONOSITO = 1",
        "DELETE FROM TAFATIPUSOK WHERE FAZONOSITO = 1",
        "DELETE FROM TCSOPORTOK WHERE FAZONOSITO = 1",
        "DELETE FROM TTORZS WHERE FRAKTKOD = 'T1'",
        "DELETE FROM TTULAJDONSAGOK WHERE FAZONOSITO = 1",
    };
    // Every seeded row is still referenced by another one, such as partner 1 by T1, and T1 and
    // property 1 by their property value, so each delete must fail; the statement is printed when
    // one succeeds.
    for (const char *sql : deletes)
        EXPECT_FALSE(errorOf(sql).isEmpty()) << sql;
}

TEST_F(SchemaTest, GeneratorOverridesAnExplicitKey)
{
    // Both inserts give key 500, yet the rows read back as 1 and 2, so the key comes from the
    // generator and the repeated 500 never collides.
    conn.executeImmediate("INSERT INTO TKOLTSEGHELYEK (FAZONOSITO, FNEV, FTIPUS) VALUES (500, 'Főraktár', 1)");
    conn.executeImmediate("INSERT INTO TKOLTSEGHELYEK (FAZONOSITO, FNEV, FTIPUS) VALUES (500, 'Műhely', 0)");
    db::Statement q(conn, "SELECT FAZONOSITO FROM TKOLTSEGHELYEK ORDER BY FAZONOSITO");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
    q.next();
    EXPECT_EQ(q.field(0).asInteger(), 2);
    q.close();
}

TEST_F(SchemaTest, TypeNamesAreUniqueWithinAGroupOnly)
{
    // 'M8' is accepted in group 2 and then in group 1; only the repeat in group 1 breaks
    // TIPUSOK_NEV.
    EXPECT_TRUE(errorOf("INSERT INTO TTIPUSOK (FNEV, FCSOPORT) VALUES ('M8', 2)").isEmpty());
    EXPECT_TRUE(errorOf("INSERT INTO TTIPUSOK (FNEV, FCSOPORT) VALUES ('M8', 1)").isEmpty());
    EXPECT_TRUE(errorOf("INSERT INTO TTIPUSOK (FNEV, FCSOPORT) VALUES ('M8', 1)").contains("TIPUSOK_NEV"));
}

TEST_F(SchemaTest, MovementCodesMustBeKnown)
{
    db::Statement q(conn, "SELECT COUNT(*) FROM TMOZGASTIPUSOK WHERE FKOD BETWEEN 1 AND 10");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 10);
    q.close();
    // Codes 1 to 10 are present, so 11 is the first unknown code and must be refused by
    // ANYAGMOZGAS_MOZGASKOD.
    const QString err = errorOf("INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FNETTOAR, FMENNYISEG, "
                                "FELOZMENY, FKONYVELVE) VALUES ('2020-01-01', 11, 'T1', 1, 1, 0, 0)");
    EXPECT_TRUE(err.contains("ANYAGMOZGAS_MOZGASKOD")) << err.toStdString();
}

TEST_F(SchemaTest, QuantitiesKeepTheirCents)
{
    conn.executeImmediate("INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG, FERTEK) "
                          "VALUES ('0001', 'T1', 1234567.89, 98765.4321)");
    db::Statement q(conn, "SELECT FMENNYISEG, FERTEK FROM TKESZLET WHERE FKTGH = '0001'");
    q.open();
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, so FMENNYISEG must keep two
    // decimals and FERTEK four.
    EXPECT_DOUBLE_EQ(q.field(0).asFloat(), 1234567.89);
    EXPECT_DOUBLE_EQ(q.field(1).asFloat(), 98765.4321);
    q.close();
}

TEST_F(SchemaTest, StringFunctionsCutPositionCodes)
{
    // SUBSTR takes a start and a length: a length past the end stops there ('0001ABC' from 5 gives
    // 'ABC'), a start past the end gives an empty string, and a NULL input gives NULL.
    db::Statement q(conn, "SELECT SUBSTR('0001000100020003', 1, 4) AS A, SUBSTR('0001ABC', 5, 100) AS B, "
                          "RTRIM('ab  ') AS C, LTRIM('  ab') AS D, SUBSTR('abc', 5, 9) AS E, "
                          "SUBSTR(CAST(NULL AS VARCHAR(10)), 1, 2) AS F FROM RDB$DATABASE");
    q.open();
    EXPECT_EQ(q.field("A").asString(), "0001");
    EXPECT_EQ(q.field("B").asString(), "ABC");
    EXPECT_EQ(q.field("C").asString(), "ab");
    EXPECT_EQ(q.field("D").asString(), "ab");
    EXPECT_EQ(q.field("E").asString(), "");
    EXPECT_TRUE(q.field("F").isNull());
    q.close();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
