/*
 * Checks usercheck's login and user rules against one test database. It covers right and wrong
 * passwords, a stored value that is a hash which still verifies, a plain-text row that becomes a
 * hash on its first right login and only then, and the pure rules on administrator types, on
 * managing users, and on deletes and type changes. The fixture opens one database and one data
 * module for the whole suite, and nothing clears TUSERS between tests, so the rows a test inserts
 * stay for the tests after it.
 */
#include "core/datamodule.h"
#include "core/usercheck.h"
#include "platform/passwordhash.h"
#include "support/testdb.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class UserCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The database is made before the data module connects with its parameters, and the
        // teardown closes the data module first.
        s_db = std::make_unique<TestDatabase>(QStringLiteral("usercheck"));
        s_dm = std::make_unique<TDM>();
        s_dm->conDB.open(s_db->params());
    }
    static void TearDownTestSuite()
    {
        s_dm.reset();
        s_db.reset();
    }
    static QString storedPassword(const QString &user)
    {
        db::Statement q(s_dm->conDB, QStringLiteral("SELECT FPASSWORD FROM TUSERS WHERE FUSERID = :U"));
        q.param(QStringLiteral("U")).setAsString(user);
        q.open();
        // A user with no row gives an empty string, the same as a row whose stored value is empty.
        const QString p = q.eof() ? QString() : q.field(0).asString();
        q.close();
        return p;
    }
    static std::unique_ptr<TestDatabase> s_db;
    static std::unique_ptr<TDM> s_dm;
};
std::unique_ptr<TestDatabase> UserCheck::s_db;
std::unique_ptr<TDM> UserCheck::s_dm;

TEST_F(UserCheck, RightAndWrongPasswords)
{
    struct Case {
        QString user;
        QString password;
        bool ok;
    };
    // Names and passwords are compared exactly: an extra character, an empty password or a
    // trailing space in the name fails, as does an unknown user.
    const Case cases[] = {
        {"tellam", TestDatabase::adminPassword(), true},
        {"tellam", TestDatabase::adminPassword() + "x", false},
        {"tellam", "", false},
        {"tellam ", TestDatabase::adminPassword(), false},
        {"senki", TestDatabase::adminPassword(), false},
    };
    for (const Case &c : cases) {
        const auto r = usercheck::CheckLogin(*s_dm, c.user, c.password);
        EXPECT_EQ(r.ok, c.ok) << c.user.toStdString() << "/" << c.password.toStdString();
        // No case expects an upgrade, not even the right login, so this user's stored value needs
        // none.
        EXPECT_FALSE(r.upgraded);
        if (c.ok) {
            EXPECT_EQ(r.userType, "Administrator");
        }
    }
}

TEST_F(UserCheck, StoredValueIsAHashNotThePassword)
{
    const QString password = QStringLiteral("Árvíztűrő tükörfúrógép");
    db::Statement &ins = s_dm->stmt(QStringLiteral("iUser"));
    ins.param(QStringLiteral("USERID")).setAsString(QStringLiteral("raktaros"));
    // The row gets what PasswordToStore makes of the password; the checks below show it differs
    // from the password, is a hash, and verifies only the exact text, not one with a lower-case
    // first letter.
    ins.param(QStringLiteral("PASSWORD")).setAsString(usercheck::PasswordToStore(password));
    ins.param(QStringLiteral("TIPUS")).setAsString(QStringLiteral("Felhasználó"));
    ins.param(QStringLiteral("IDO")).setAsDateTime(QDateTime::currentDateTime());
    ins.param(QStringLiteral("USER")).setAsString(QStringLiteral("tellam"));
    ASSERT_EQ(ins.execute(), 1);

    const QString stored = storedPassword(QStringLiteral("raktaros"));
    EXPECT_NE(stored, password);
    EXPECT_TRUE(passwordhash::isHash(stored));
    EXPECT_TRUE(usercheck::CheckLogin(*s_dm, QStringLiteral("raktaros"), password).ok);
    EXPECT_FALSE(usercheck::CheckLogin(*s_dm, QStringLiteral("raktaros"), QStringLiteral("árvíztűrő tükörfúrógép")).ok);
}

TEST_F(UserCheck, PlainTextRowIsUpgradedOnTheFirstRightLogin)
{
    // Inserted directly, bypassing PasswordToStore, so the row holds its password in plain text.
    s_dm->conDB.executeImmediate(
        QStringLiteral("INSERT INTO TUSERS (FUSERID, FPASSWORD, FTIPUS) VALUES ('regi', 'titok', 'Régi')"));

    // A password differing only in case is refused and leaves the plain-text value untouched.
    EXPECT_FALSE(usercheck::CheckLogin(*s_dm, QStringLiteral("regi"), QStringLiteral("Titok")).ok);
    EXPECT_EQ(storedPassword(QStringLiteral("regi")), "titok");

    // The first right login succeeds, reports the upgrade and the row's user type, and rewrites
    // the value as a hash of the same password; a second right login then needs no upgrade.
    const auto first = usercheck::CheckLogin(*s_dm, QStringLiteral("regi"), QStringLiteral("titok"));
    EXPECT_TRUE(first.ok);
    EXPECT_TRUE(first.upgraded);
    EXPECT_EQ(first.userType, "Régi");
    const QString stored = storedPassword(QStringLiteral("regi"));
    EXPECT_TRUE(passwordhash::isHash(stored));
    EXPECT_TRUE(passwordhash::verify(QStringLiteral("titok"), stored));

    const auto second = usercheck::CheckLogin(*s_dm, QStringLiteral("regi"), QStringLiteral("titok"));
    EXPECT_TRUE(second.ok);
    EXPECT_FALSE(second.upgraded);
    // The hash itself is no password.
    EXPECT_FALSE(usercheck::CheckLogin(*s_dm, QStringLiteral("regi"), stored).ok);
}

// Both spellings count and surrounding spaces are ignored, but case matters; MayManageUsers also
// needs admin mode.
TEST(UserRules, AdministratorTypesAndTheRightToManageUsers)
{
    EXPECT_TRUE(usercheck::IsAdministratorType("Administrátor"));
    EXPECT_TRUE(usercheck::IsAdministratorType("Administrator"));
    EXPECT_TRUE(usercheck::IsAdministratorType(" Administrator "));
    EXPECT_FALSE(usercheck::IsAdministratorType("Raktáros"));
    EXPECT_FALSE(usercheck::IsAdministratorType("administrator"));
    EXPECT_FALSE(usercheck::IsAdministratorType(""));

    const struct {
        bool adminMode;
        const char *type;
        bool allowed;
    } cases[] = {
        {true, "Administrátor", true}, {true, "Administrator", true}, {true, "Raktáros", false},
        {true, "Lekérdező", false},    {true, "", false},             {false, "Administrátor", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(usercheck::MayManageUsers(c.adminMode, QString::fromUtf8(c.type)), c.allowed)
            << c.adminMode << " " << c.type;
}

// The lists differ only in whether a second user has an administrator type; the structs below hold
// references to them.
TEST(UserRules, TheLoggedInUserAndTheLastAdministratorStay)
{
    const std::vector<usercheck::UserRow> oneAdmin{
        {"tellam", "Administrator"}, {"anna", "Raktáros"}, {"bela", "Lekérdező"}};
    const std::vector<usercheck::UserRow> twoAdmins{
        {"tellam", "Administrator"}, {"anna", "Administrátor"}, {"bela", "Lekérdező"}};

    const struct {
        const char *label;
        const std::vector<usercheck::UserRow> &users;
        const char *user;
        const char *current;
        const char *problem;   // the start of the message; "" when allowed
    } deletes[] = {
        {"self", twoAdmins, "tellam", "tellam", "A bejelentkezett felhasználó (\"tellam\") nem törölhető!"},
        {"last admin", oneAdmin, "tellam", "anna", "\"tellam\" az utolsó adminisztrátor típusú felhasználó"},
        {"one of two admins", twoAdmins, "tellam", "anna", ""},
        {"not an admin", oneAdmin, "anna", "tellam", ""},
        {"unknown user", oneAdmin, "senki", "tellam", ""},
    };
    for (const auto &c : deletes) {
        const QString problem = usercheck::DeleteUserProblem(c.users, c.user, c.current);
        // A refusal is matched only by the start of its message; an allowed delete, an unknown
        // user's included, must give an empty string.
        if (*c.problem)
            EXPECT_TRUE(problem.startsWith(QString::fromUtf8(c.problem))) << c.label << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.isEmpty()) << c.label << ": " << problem.toStdString();
    }

    const struct {
        const char *label;
        const std::vector<usercheck::UserRow> &users;
        const char *user;
        const char *type;
        bool refused;
    } changes[] = {
        {"last admin to Raktáros", oneAdmin, "tellam", "Raktáros", true},
        {"last admin to empty", oneAdmin, "tellam", "", true},
        {"last admin keeps an admin type", oneAdmin, "tellam", "Administrátor", false},
        {"one of two admins", twoAdmins, "anna", "Raktáros", false},
        {"a user becomes admin", oneAdmin, "anna", "Administrátor", false},
        {"a new user", oneAdmin, "cili", "Raktáros", false},
    };
    for (const auto &c : changes) {
        // Demoting the last administrator to another or an empty type is refused; keeping an
        // administrator type, demoting one of two, or a user not in the list is allowed.
        const QString problem = usercheck::TypeChangeProblem(c.users, c.user, QString::fromUtf8(c.type));
        EXPECT_EQ(!problem.isEmpty(), c.refused) << c.label << ": " << problem.toStdString();
        if (c.refused)
            EXPECT_TRUE(problem.contains("típusa nem változtatható meg")) << problem.toStdString();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
