// The server's unique-key, foreign-key and lock refusals of master-data
// writes, read from a real database and told in Hungarian.

#include "core/dbrefusal.h"
#include "platform/database.h"
#include "support/testdb.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DbRefusal : public ::testing::Test {
protected:
    // Seeds one row for each master-data table, so that every unique-key case has a name to
    // collide with and every foreign-key case has a row that still refers to another. The item
    // CS-1 takes its supplier (FTIPUS 1) and maker (FTIPUS 0) by name from the two partners. The
    // cross join of the single type and the single VAT row yields exactly one item. The movement
    // row then keeps CS-1 in use.
    static void SetUpTestSuite()
    {
        s_db = std::make_unique<TestDatabase>(QStringLiteral("dbrefusal"));
        s_con = std::make_unique<db::Connection>();
        s_db->connect(*s_con);
        // Order matters here: later statements select keys of rows inserted above. The doubled
        // quote stores the partner name O'Brien Kft., so the name in the refusal texts carries an
        // apostrophe.
        for (const char *sql : {
                 "INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Főraktár', 1)",
                 "INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Csavarok', 0)",
                 "INSERT INTO TTIPUSOK (FNEV, FCSOPORT) SELECT 'M8', FAZONOSITO FROM TCSOPORTOK",
                 "INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('27%', 27)",
                 "INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS) VALUES ('Szín', 1)",
                 "INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('O''Brien Kft.', 1)",
                 "INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Gyártó Zrt.', 0)",
                 "INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS) "
                 "SELECT 'CS-1', 'R1', 'Csavar', p.FAZONOSITO, g.FAZONOSITO, t.FAZONOSITO, a.FAZONOSITO "
                 "FROM TPARTNEREK p, TPARTNEREK g, TTIPUSOK t, TAFATIPUSOK a "
                 "WHERE p.FNEV = 'O''Brien Kft.' AND g.FNEV = 'Gyártó Zrt.'",
                 "INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FNETTOAR, FMENNYISEG, FELOZMENY, "
                 "FKONYVELVE) VALUES ('2024-05-06', 1, 'CS-1', 10, 2, 0, 0)",
             })
            s_con->executeImmediate(QString::fromUtf8(sql));
    }
    static void TearDownTestSuite()
    {
        // The connection goes before the test database it is attached to.
        s_con.reset();
        s_db.reset();
    }

    // The error the server gives for sql, run in a transaction that is rolled back.
    static std::unique_ptr<db::Error> refusalOf(const QString &sql)
    {
        // Nothing commits this transaction, so every statement, refused or accepted, is undone.
        // Each case in a loop therefore starts from the seeded rows.
        db::Transaction transaction(*s_con);
        try {
            s_con->executeImmediate(sql);
        } catch (const db::Error &e) {
            // The caught error lives only inside the catch block, so it is copied to the heap for
            // the caller.
            return std::make_unique<db::Error>(e);
        }
        // A null result means the server accepted the statement.
        return nullptr;
    }

    // Shared by every test of the suite and set only in SetUpTestSuite.
    static std::unique_ptr<TestDatabase> s_db;
    static std::unique_ptr<db::Connection> s_con;
};

std::unique_ptr<TestDatabase> DbRefusal::s_db;
std::unique_ptr<db::Connection> DbRefusal::s_con;

using dbrefusal::Action;

TEST_F(DbRefusal, UniqueKeysOfEveryKindNameTheValue)
{
    // A null text means the statement must be accepted.
    const struct {
        const char *kind;
        const char *sql;
        const char *text;
    } cases[] = {
        {"cost centre", "INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Főraktár', 0)",
         "Már van ilyen nevű költséghely vagy raktár: Főraktár"},
        {"group", "INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Csavarok', 1)",
         "Már van ilyen nevű csoport: Csavarok"},
        {"type in its group", "INSERT INTO TTIPUSOK (FNEV, FCSOPORT) SELECT 'M8', FAZONOSITO FROM TCSOPORTOK",
         "Ebben a csoportban már van ilyen nevű típus: M8"},
        {"VAT key", "UPDATE TAFATIPUSOK SET FNEV = '27%'", nullptr},   // its own row: no refusal
        {"VAT key", "INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('27%', 5)", "Már van ilyen nevű ÁFA-típus: 27%"},
        {"property", "INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS) VALUES ('Szín', 2)",
         "Már van ilyen nevű tulajdonság: Szín"},
        {"partner", "INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('O''Brien Kft.', 0)",
         "Már van ilyen nevű partner: O'Brien Kft."},
        {"item", "INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS) "
                 "SELECT FRAKTKOD, 'X', 'Más', FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS FROM TTORZS",
         "Már van ilyen raktári kódú törzstétel: CS-1"},
        {"user", "INSERT INTO TUSERS (FUSERID, FPASSWORD, FTIPUS) VALUES ('tellam', '-', 'Raktáros')",
         "Már van ilyen nevű felhasználó: tellam"},
    };
    for (const auto &c : cases) {
        // Failures are labelled with the case's kind. The two VAT-key cases share a label, so the
        // message order tells them apart.
        SCOPED_TRACE(c.kind);
        const auto error = refusalOf(QString::fromUtf8(c.sql));
        if (!c.text) {
            EXPECT_EQ(error, nullptr);
            continue;
        }
        ASSERT_NE(error, nullptr);
        // The raw server message is printed only when the comparison fails. For a recognised
        // refusal, Text and UserText must give the same Hungarian sentence.
        EXPECT_EQ(dbrefusal::Text(*error, Action::Save), QString::fromUtf8(c.text)) << error->message().toStdString();
        EXPECT_EQ(dbrefusal::UserText(*error, Action::Save), QString::fromUtf8(c.text));
    }
}

TEST_F(DbRefusal, ForeignKeysSayWhatStillUsesTheRowOrWhatIsGone)
{
    // For deletes, subject is the name quoted in the text. For a save that refers to a missing
    // row, the text names the field and the key the server reports (999) instead.
    const struct {
        const char *kind;
        Action action;
        const char *subject;
        const char *sql;
        const char *text;
    } cases[] = {
        {"group of a type", Action::Delete, "Csavarok", "DELETE FROM TCSOPORTOK",
         "A(z) \"Csavarok\" nem törölhető, mert használatban van: csoporttípusok csoportja."},
        {"type of an item", Action::Delete, "M8", "DELETE FROM TTIPUSOK",
         "A(z) \"M8\" nem törölhető, mert használatban van: törzstételek típusa."},
        {"VAT key of an item", Action::Delete, "27%", "DELETE FROM TAFATIPUSOK",
         "A(z) \"27%\" nem törölhető, mert használatban van: törzstételek ÁFA-típusa."},
        {"supplier of an item", Action::Delete, "O'Brien Kft.", "DELETE FROM TPARTNEREK WHERE FTIPUS = 1",
         "A(z) \"O'Brien Kft.\" nem törölhető, mert használatban van: törzstételek beszállítója."},
        {"maker of an item", Action::Delete, "Gyártó Zrt.", "DELETE FROM TPARTNEREK WHERE FTIPUS = 0",
         "A(z) \"Gyártó Zrt.\" nem törölhető, mert használatban van: törzstételek gyártója."},
        {"item of a movement", Action::Delete, "Csavar", "DELETE FROM TTORZS",
         "A(z) \"Csavar\" nem törölhető, mert használatban van: anyagmozgások."},
        {"property value of a deleted definition", Action::Save, "",
         "INSERT INTO TTULAJERTEK (FRAKTKOD, FTULAJDONSAG, FSTRING) VALUES ('CS-1', 999, 'x')",
         "A(z) „Tulajdonság” mezőben megadott tulajdonság már nem létezik (időközben törölhették): 999"},
        {"item of a deleted VAT key", Action::Save, "Csavar", "UPDATE TTORZS SET FAFATIPUS = 999",
         "A(z) „ÁFA” mezőben megadott ÁFA-típus már nem létezik (időközben törölhették): 999"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const auto error = refusalOf(QString::fromUtf8(c.sql));
        // Every case here must be refused by the server.
        ASSERT_NE(error, nullptr);
        const QString text = dbrefusal::Text(*error, c.action, QString::fromUtf8(c.subject));
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << error->message().toStdString();
        // None of the server's own constraint wording may reach the user.
        EXPECT_FALSE(text.contains(QLatin1String("violation")));
    }
}

TEST_F(DbRefusal, ARowHeldByAnotherUserEndsAtTheLockTimeoutWithTheMessage)
{
    // A second attachment plays the other user; its uncommitted update keeps the supplier row
    // locked.
    db::Connection other;
    s_db->connect(other);
    db::Transaction holder(other);
    other.executeImmediate(QStringLiteral("UPDATE TPARTNEREK SET FTELEFON = '1' WHERE FTIPUS = 1"));

    std::unique_ptr<db::Error> error;
    {
        // This transaction's update meets the held row and must end with an error rather than wait
        // until the holder finishes.
        db::Transaction transaction(*s_con, 1);
        try {
            s_con->executeImmediate(QStringLiteral("UPDATE TPARTNEREK SET FTELEFON = '2' WHERE FTIPUS = 1"));
        } catch (const db::Error &e) {
            error = std::make_unique<db::Error>(e);
        }
    }
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(dbrefusal::Text(*error, Action::Save, QStringLiteral("O'Brien Kft.")),
              "A(z) \"O'Brien Kft.\" tételt éppen más felhasználó módosítja, ezért most nem menthető. "
              "Próbálja újra később.")
        << error->message().toStdString();
    // Releasing the lock leaves the partner row as seeded for the tests that follow.
    holder.rollback();
}

TEST_F(DbRefusal, OtherErrorsKeepTheirOwnText)
{
    const auto error = refusalOf(QStringLiteral("SELECT * FROM NINCS_ILYEN"));
    ASSERT_NE(error, nullptr);
    // An error that is not a unique-key, foreign-key or lock refusal gets no text of its own from
    // Text. UserText then falls back to the server's message.
    EXPECT_TRUE(dbrefusal::Text(*error, Action::Save).isEmpty());
    EXPECT_EQ(dbrefusal::UserText(*error, Action::Save), error->message());
    const std::runtime_error plain("sima hiba");
    // UserText also takes a plain standard exception and returns its message unchanged.
    EXPECT_EQ(dbrefusal::UserText(plain, Action::Delete), "sima hiba");
}

} // namespace

int main(int argc, char **argv)
{
    // The application object exists for the whole run, before any test starts.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
