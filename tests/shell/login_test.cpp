// The login dialog against a fresh database.

#include "core/datamodule.h"
#include "platform/database.h"
#include "support/recordingdialogs.h"
#include "shell/applicationend.h"
#include "shell/frmjelszo.h"
#include "support/ordinaryuser.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

class LoginTest : public ::testing::Test {
protected:
    // Created once before the first test and shared by every test in the suite, so anything one
    // test writes to the database is still there for the next.
    static void SetUpTestSuite()
    {
        s_db = new TestDatabase(QStringLiteral("shell_login"));
        DM = new TDM;
        DM->conDB.open(s_db->params());
    }
    // Deleted in the reverse order of creation, and DM is set back to null so that no later code
    // sees a dangling pointer.
    static void TearDownTestSuite()
    {
        delete DM;
        DM = nullptr;
        delete s_db;
    }
    // Each test gets its own temporary directory as TempPath and starts with no current user and
    // no pending application end, because these globals outlive a single test.
    void SetUp() override
    {
        // The trailing slash lets loginIni append the file name directly, so a path P becomes P/
        // and then P/Login.ini.
        TempPath = m_temp.path() + QLatin1Char('/');
        CurrentUser.clear();
        CurrentUserType.clear();
        shell::resetApplicationEnd();
    }
    QString loginIni() const { return TempPath + QStringLiteral("Login.ini"); }
    // A missing or unreadable file yields a marker text rather than empty bytes, so comparisons
    // can tell an absent file from an empty one.
    QByteArray loginIniBytes() const
    {
        QFile f(loginIni());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // ASSERT_TRUE only returns from this void helper, so the calling test keeps running after a
    // failed open.
    void writeLoginIni(const QByteArray &bytes) const
    {
        QFile f(loginIni());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Fills both fields and clicks OK the way a user would, so the dialog's own click handling
    // runs.
    void tryLogin(TfrmJelszo &dialog, const QString &user, const QString &password)
    {
        dialog.txtUser->setText(user);
        dialog.txtPassword->setText(password);
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    }

    static TestDatabase *s_db;
    QTemporaryDir m_temp;
    // Initialised from m_temp, which is declared before it, so the temporary directory exists
    // before its path is read.
    QString m_programDir = m_temp.path();
    // Collects the messages shown during a test; tests read them through messages() and reset them
    // with clear().
    DialogRecorder m_dialogs;
};

TestDatabase *LoginTest::s_db = nullptr;

} // namespace

// With no Login.ini, the constructor creates one, and a successful login writes the user name
// under [Login] so the next dialog starts with it filled in.
TEST_F(LoginTest, FirstRunCreatesEmptyLoginIniAndRightPasswordRemembersUser)
{
    TfrmJelszo dialog({}, m_programDir);
    EXPECT_EQ(dialog.windowTitle(), "Login");
    EXPECT_TRUE(dialog.txtUser->text().isEmpty());
    EXPECT_EQ(dialog.txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(QFile::exists(loginIni()));

    dialog.show();
    // Focus starts in the password field even though the user field is empty.
    EXPECT_EQ(dialog.focusWidget(), dialog.txtPassword);
    tryLogin(dialog, "tellam", TestDatabase::adminPassword());
    EXPECT_TRUE(dialog.loggedIn());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(CurrentUser, "tellam");
    EXPECT_EQ(CurrentUserType, "Administrator");
    EXPECT_FALSE(shell::applicationEndRequested());
    EXPECT_TRUE(m_dialogs.messages().empty());
    EXPECT_TRUE(loginIniBytes().contains("[Login]"));
    EXPECT_TRUE(loginIniBytes().contains("UserID=tellam"));

    // A second dialog reads the saved name back, which shows the write reached the file.
    TfrmJelszo next({}, m_programDir);
    EXPECT_EQ(next.txtUser->text(), "tellam");
}

TEST_F(LoginTest, WrongLoginsLeaveLoginIniAndDialogOpen)
{
    // A preset user ID lets the test check that failed logins leave the file unchanged byte for
    // byte.
    writeLoginIni("[Login]\nUserID=valaki\n");
    const QByteArray before = loginIniBytes();
    TfrmJelszo dialog({}, m_programDir);
    EXPECT_EQ(dialog.txtUser->text(), "valaki");
    dialog.show();

    // Each row fails in one way: a wrong password, a trailing space, upper case, or both fields
    // empty. The upper-case row shows that the name match is case-sensitive.
    const struct {
        const char *user;
        QString password;
    } wrong[] = {
        {"tellam", "rossz"},
        {"tellam ", TestDatabase::adminPassword()},   // a trailing blank finds no row
        {"TELLAM", TestDatabase::adminPassword()},
        {"", ""},
    };
    for (const auto &w : wrong) {
        // Cleared for every row, so each failure is checked to show exactly one message.
        m_dialogs.clear();
        tryLogin(dialog, w.user, w.password);
        EXPECT_TRUE(dialog.isVisible()) << w.user;
        EXPECT_FALSE(dialog.loggedIn()) << w.user;
        ASSERT_EQ(m_dialogs.messages().size(), 1u) << w.user;
        EXPECT_EQ(m_dialogs.messages()[0].text, "Hibás felhasználónév vagy jelszó!");
        // After each failure the password field is emptied while the dialog stays open for another
        // try.
        EXPECT_TRUE(dialog.txtPassword->text().isEmpty());
    }
    EXPECT_TRUE(CurrentUser.isEmpty());
    EXPECT_EQ(loginIniBytes(), before);
    EXPECT_FALSE(shell::applicationEndRequested());

    QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);   // cancelling after a failure ends the program
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(shell::applicationEndRequested());
}

// Escape in the password field acts like cancel: the dialog hides, no one is logged in, the
// program end is requested and no message appears.
TEST_F(LoginTest, EscapeEndsTheProgram)
{
    TfrmJelszo dialog({}, m_programDir);
    dialog.show();
    QTest::keyClick(dialog.txtPassword, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.loggedIn());
    EXPECT_TRUE(shell::applicationEndRequested());
    EXPECT_TRUE(m_dialogs.messages().empty());
}

TEST_F(LoginTest, EnterMovesFromUserToPasswordToOk)
{
    TfrmJelszo dialog({}, m_programDir);
    dialog.show();
    // Focus checks need the dialog to be the active window; otherwise hasFocus stays false.
    QApplication::setActiveWindow(&dialog);
    dialog.txtUser->setFocus();
    dialog.txtUser->setText("tellam");
    QTest::keyClick(dialog.txtUser, Qt::Key_Return);
    EXPECT_TRUE(dialog.txtPassword->hasFocus());
    dialog.txtPassword->setText(TestDatabase::adminPassword());
    QTest::keyClick(dialog.txtPassword, Qt::Key_Return);
    EXPECT_TRUE(dialog.OKBtn->hasFocus());
    EXPECT_TRUE(dialog.isVisible());   // Enter only moves the focus
    QTest::keyClick(dialog.OKBtn, Qt::Key_Return);
    EXPECT_TRUE(dialog.loggedIn());
}

// The function given to the constructor takes the place of the database lookup. A thrown db::Error
// gives one critical message with the error text, and then the program ends with no user set.
TEST_F(LoginTest, DatabaseErrorClosesDialogAndEndsProgram)
{
    TfrmJelszo dialog([](const QString &, const QString &) -> std::optional<QString> {
        throw db::Error(QStringLiteral("connection lost"));
    }, m_programDir);
    dialog.show();
    tryLogin(dialog, "tellam", TestDatabase::adminPassword());
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_EQ(m_dialogs.messages()[0].caption, "Korvel 1.0");
    EXPECT_EQ(m_dialogs.messages()[0].text, "connection lost");
    EXPECT_EQ(m_dialogs.messages()[0].icon, dialogs::Icon::Critical);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.loggedIn());
    EXPECT_TRUE(shell::applicationEndRequested());
    EXPECT_TRUE(CurrentUser.isEmpty());
}

// Every login name and password is right here: the dialog alone is tested.
std::optional<QString> anyoneIsAdministrator(const QString &, const QString &)
{
    // Returns a user type for any name and password, so tests that are not about the database
    // still log in.
    return QStringLiteral("Administrator");
}

// A working directory that cannot be written: nothing red when the dialog
// opens, one plain warning after the login, which stands.
TEST_F(LoginTest, UnwritableWorkingDirectoryIsSaidOnceAndPlainly)
{
    // Opens the directory to other accounts before the test switches user, so the dialog can still
    // reach it.
    AsOrdinaryUser::readableByAll(m_temp.path());
    {
        // The scope ends the ordinary-user session before permissions are restored and the results
        // are checked.
        AsOrdinaryUser user;
        TfrmJelszo dialog(anyoneIsAdministrator, m_programDir);
        EXPECT_TRUE(m_dialogs.messages().empty());
        dialog.show();
        tryLogin(dialog, "tellam", "x");
        EXPECT_TRUE(dialog.loggedIn());
    }
    // Write permission goes back to the owner so QTemporaryDir can remove the directory when the
    // fixture is destroyed.
    QFile::setPermissions(m_temp.path(), QFile::permissions(m_temp.path()) | QFileDevice::WriteOwner);
    EXPECT_EQ(CurrentUser, "tellam");
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    const auto &m = m_dialogs.messages()[0];
    EXPECT_EQ(m.caption, "Figyelem");
    EXPECT_TRUE(m.text.startsWith("A munkakönyvtár (TEMPPATH) nem írható: \"" + TempPath + "\"")) << m.text.toStdString();
    // No Login.ini was written, yet the login still counted.
    EXPECT_FALSE(QFile::exists(loginIni()));
}

// The largest font size the configuration allows: the dialog still fits the screen.
TEST_F(LoginTest, LargestFontStillFitsTheScreen)
{
    // The application font is global, so the old one is saved and put back after the dialog is
    // gone.
    const QFont before = QApplication::font();
    QFont huge = before;
    huge.setPointSize(72);
    QApplication::setFont(huge);
    {
        TfrmJelszo dialog(anyoneIsAdministrator, m_programDir);
        dialog.show();
        const QRect room = dialog.screen()->availableGeometry();
        EXPECT_LE(dialog.width(), room.width());
        EXPECT_LE(dialog.height(), room.height());
        // The user field keeps a width of at least 180 pixels even after the font shrinks.
        EXPECT_GE(dialog.txtUser->width(), 180);
        EXPECT_LT(dialog.font().pointSize(), 72);   // at 72 points it would not fit this screen
    }
    QApplication::setFont(before);
}

int main(int argc, char **argv)
{
    // A QApplication must exist before any widget is created; InitGoogleTest then removes its own
    // flags from argc and argv.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
