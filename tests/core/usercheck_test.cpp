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
    s_dm->conDB.executeImmediate(
        QStringLiteral("INSERT INTO TUSERS (FUSERID, FPASSWORD, FTIPUS) VALUES ('regi', 'titok', 'Régi')"));

    EXPECT_FALSE(usercheck::CheckLogin(*s_dm, QStringLiteral("regi"), QStringLiteral("Titok")).ok);
    EXPECT_EQ(storedPassword(QStringLiteral("regi")), "titok");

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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
