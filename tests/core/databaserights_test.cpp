// The program's own server user: after GrantProgramRights it reads and writes
// our tables, draws keys from the generators and calls our functions, and
// can do nothing else: no structure changes, no other database, no list of
// the server's users.

#include "core/databaserights.h"
#include "platform/database.h"
#include "support/testdb.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

// Shares one test database, a second database and one server user, all created once for the suite.
// The user name and password carry the process id, so two runs at once use different users.
class ProgramUserRights : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without the server, s_db stays null. TearDownTestSuite then returns early and SetUp
        // skips every test.
        if (!TestDatabase::throughServer())
            return;
        s_db = std::make_unique<TestDatabase>(QStringLiteral("rights"));
        s_other = std::make_unique<TestDatabase>(QStringLiteral("rights_other"));
        db::Connection admin;
        s_db->connect(admin);
        // A server user is not tied to one database, so the same login can also attach to s_other.
        // The first test relies on this.
        admin.executeImmediate(QStringLiteral("CREATE USER %1 PASSWORD '%2'").arg(user(), password()));
        admin.close();
    }
    static void TearDownTestSuite()
    {
        if (!s_db)
            return;
        // An error from DROP USER is ignored so that both databases are still released.
        try {
            db::Connection admin;
            s_db->connect(admin);
            admin.executeImmediate(QStringLiteral("DROP USER %1").arg(user()));
            admin.close();
        } catch (const db::Error &) {
        }
        s_other.reset();
        s_db.reset();
    }
    void SetUp() override
    {
        if (!TestDatabase::throughServer())
            GTEST_SKIP() << "server users need the server";
    }

    static QString user() { return QStringLiteral("KORVEL_T%1").arg(::getpid()); }
    static QString password() { return QStringLiteral("Jelsz0%1").arg(::getpid()); }

    static void grant()
    {
        db::Connection admin;
        s_db->connect(admin);
        dbrights::GrantProgramRights(admin, user());
        admin.close();
    }
    static db::ConnectionParams asProgramUser(const TestDatabase &database)
    {
        db::ConnectionParams p = database.params();
        p.userName = user();
        p.password = password();
        return p;
    }
    // The server's refusal of one statement, or "" when it ran.
    static QString refusal(db::Connection &c, const QString &sql)
    {
        try {
            db::Statement s(c, sql);
            if (sql.startsWith(QLatin1String("SELECT"))) {
                s.open();
                s.close();
            } else {
                s.execute();
            }
            return QString();
        } catch (const db::Error &e) {
            // An empty server message becomes "?" so that a refusal never looks like a statement
            // that ran.
            return e.message().isEmpty() ? QStringLiteral("?") : e.message();
        }
    }

    static std::unique_ptr<TestDatabase> s_db;
    static std::unique_ptr<TestDatabase> s_other;
};
std::unique_ptr<TestDatabase> ProgramUserRights::s_db;
std::unique_ptr<TestDatabase> ProgramUserRights::s_other;

TEST_F(ProgramUserRights, WorksWithTheTablesAndNothingElse)
{
    grant();
    // A second grant must not throw. An exception escaping the test body would fail the test.
    grant();   // a second run changes nothing and fails nothing
    db::Connection c;
    c.open(asProgramUser(*s_db));

    struct Case {
        const char *sql;
        bool allowed;
    };
    // The DML rows depend on each other in order: the INSERT creates 'Raktár', the UPDATE renames
    // it, the SELECT finds it and the DELETE removes it. TMOZGASTIPUSOK may be read but not
    // written, and TFIZMOD may not be read at all.
    const Case cases[] = {
        {"SELECT COUNT(*) FROM TUSERS", true},
        {"INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Raktár', 1)", true},   // trigger and generator
        {"UPDATE TKOLTSEGHELYEK SET FNEV = 'Főraktár' WHERE FNEV = 'Raktár'", true},
        {"SELECT FAZONOSITO FROM TKOLTSEGHELYEK WHERE FNEV = 'Főraktár'", true},
        {"SELECT SUBSTR('0001000200030004', 5, 8), RTRIM('a  '), LTRIM('  a') FROM RDB$DATABASE", true},
        {"SELECT FKOD FROM TMOZGASTIPUSOK", true},
        {"DELETE FROM TKOLTSEGHELYEK WHERE FNEV = 'Főraktár'", true},
        {"INSERT INTO TMOZGASTIPUSOK (FKOD, FNEV) VALUES (99, 'Idegen')", false},
        {"SELECT COUNT(*) FROM TFIZMOD", false},
        {"CREATE TABLE TIDEGEN (I INTEGER)", false},
        {"ALTER TABLE TUSERS ADD FIDEGEN INTEGER", false},
        {"DROP TABLE TKESZLET", false},
        {"CREATE GENERATOR IDEGEN_GEN", false},
        {"CREATE INDEX IDEGEN ON TTORZS (FNEV)", false},
        {"DROP FUNCTION SUBSTR", false},
        {"GRANT SELECT ON TFIZMOD TO PUBLIC", false},
    };
    for (const Case &k : cases) {
        const QString why = refusal(c, QString::fromUtf8(k.sql));
        // On a mismatch, the server's refusal text is printed next to the statement.
        EXPECT_EQ(why.isEmpty(), k.allowed) << k.sql << ": " << why.toStdString();
    }

    // The server's users: only itself.
    db::Statement users(c, QStringLiteral("SELECT SEC$USER_NAME FROM SEC$USERS"));
    QStringList seen;
    for (users.open(); !users.eof(); users.next())
        seen << users.field(0).asString().trimmed();
    users.close();
    // Exactly one row is expected: the program user's own name.
    EXPECT_EQ(seen, QStringList{user()});
    c.close();

    // Another database of the server: attaching is not reading.
    db::Connection other;
    // Opening the connection must succeed; the next two checks require the read and the write to
    // be refused.
    other.open(asProgramUser(*s_other));
    EXPECT_FALSE(refusal(other, QStringLiteral("SELECT COUNT(*) FROM TUSERS")).isEmpty());
    EXPECT_FALSE(refusal(other, QStringLiteral("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('x', 1)")).isEmpty());
    other.close();
}

TEST_F(ProgramUserRights, NameThatWouldChangeTheStatementIsRefused)
{
    // Refused names: empty, starting with a digit, containing a semicolon, containing a space,
    // containing a non-ASCII letter, and one of 33 characters.
    for (const char *name : {"", "1KORVEL", "KORVEL; DROP TABLE TUSERS", "KOR VEL", "KÖRVEL",
                             "A23456789012345678901234567890123"})
        EXPECT_FALSE(dbrights::IsPlainUserName(QString::fromUtf8(name))) << name;
    // Lowercase letters, underscore and dollar are accepted.
    for (const char *name : {"KORVEL", "korvel_2", "K$"})
        EXPECT_TRUE(dbrights::IsPlainUserName(QString::fromUtf8(name))) << name;
    db::Connection admin;
    s_db->connect(admin);
    // A name that is not plain must make GrantProgramRights throw db::Error rather than complete.
    EXPECT_THROW(dbrights::GrantProgramRights(admin, QStringLiteral("PUBLIC; DROP")), db::Error);
}

} // namespace

int main(int argc, char **argv)
{
    // A QCoreApplication exists before any test runs.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
