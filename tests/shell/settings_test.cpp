// The settings and users window against a fresh database.

#include "core/datamodule.h"
#include "core/masterdatalock.h"
#include "core/masterdataobjects.h"
#include "core/usercheck.h"
#include "core/useguard.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/passwordhash.h"
#include "platform/qtdialogservice.h"
#include "shell/frmbeallit.h"
#include "support/recordingdialogs.h"
#include "support/testdb.h"
#include "support/waitingstatement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTextCursor>
#include <QTimer>

#include <functional>
#include <thread>
#include <utility>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = new TestDatabase(QStringLiteral("shell_settings"));
        DM = new TDM;
        DM->conDB.open(s_db->params());
    }
    static void TearDownTestSuite()
    {
        delete DM;
        DM = nullptr;
        delete s_db;
    }
    void SetUp() override
    {
        DM->conDB.executeImmediate(QStringLiteral("DELETE FROM TBEALLIT"));
        DM->conDB.executeImmediate(QStringLiteral("DELETE FROM TKOLTSEGHELYEK"));
        DM->conDB.executeImmediate(QStringLiteral("DELETE FROM TUSERS WHERE FUSERID <> 'tellam'"));
        CurrentUser = QStringLiteral("tellam");
        CurrentUserType = QStringLiteral("Administrator");
        AdminMode = true;
        applocale::setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
    }
    void TearDown() override { applocale::resetLocale(); }

    // The first column of the first row of a query ("" when there is none), and the row count.
    static QString value(const QString &sql)
    {
        db::Statement q(DM->conDB, sql);
        q.open();
        const QString v = q.eof() ? QString() : q.field(0).asString();
        q.close();
        return v;
    }
    static int count(const QString &table) { return value("SELECT COUNT(*) FROM " + table).toInt(); }
    static QString storedPassword(const QString &user)
    {
        return value("SELECT FPASSWORD FROM TUSERS WHERE FUSERID = '" + user + "'");
    }

    static void openUsersTab(TfrmBeallit &w) { w.PageControlSettings->setCurrentWidget(w.TabSheeUsers); }
    static void selectUser(TfrmBeallit &w, const QString &user)
    {
        const auto found = w.gridUsers->findItems(user, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        w.gridUsers->setCurrentCell(found[0]->row(), 0);
    }
    static void typeUser(TfrmBeallit &w, const QString &user, const QString &type, const QString &password,
                         const QString &again)
    {
        w.ed_User->setText(user);
        w.cbo_Tipus->setCurrentIndex(w.cbo_Tipus->findText(type));
        w.ed_Passwd->setText(password);
        w.ed_PasswdRe->setText(again);
    }

    static TestDatabase *s_db;
    DialogRecorder m_dialogs;
};

TestDatabase *SettingsTest::s_db = nullptr;

// Runs once when the watched widget is shown.
class OnShown : public QObject {
public:
    OnShown(QWidget *watched, std::function<void()> run) : m_run(std::move(run)) { watched->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::ShowToParent) && m_run)
            std::exchange(m_run, {})();
        return false;
    }

private:
    std::function<void()> m_run;
};

} // namespace

TEST_F(SettingsTest, FirstOpenInsertsTheDefaultRowAndSaveUpdatesIt)
{
    ASSERT_EQ(count("TBEALLIT"), 0);
    {
        TfrmBeallit w(nullptr);
        EXPECT_EQ(w.windowTitle(), "Beállítások...");
        EXPECT_EQ(count("TBEALLIT"), 1);
        EXPECT_EQ(w.ed_FCegNev->text(), "FCegNev");
        EXPECT_EQ(w.memo_Megjegyz->toPlainText(), "Köszönjük, hogy nálunk vásárolt!");
        EXPECT_EQ(w.ed_Valuta->text(), "HUF");
        EXPECT_EQ(w.ed_Arres->text(), "    0,00");
        EXPECT_EQ(w.ed_SzlaPeldany->text(), "2");
        EXPECT_FALSE(w.btnMentes->isEnabled());
        EXPECT_FALSE(w.btnMegsem->isEnabled());
        EXPECT_TRUE(w.btnKilep->isEnabled());

        w.ed_FCegNev->setText("Kővári Kft.");
        w.ed_Arres->setText("  12,5");
        EXPECT_TRUE(w.btnMentes->isEnabled());
        EXPECT_FALSE(w.btnKilep->isEnabled());
        QTest::mouseClick(w.btnMentes, Qt::LeftButton);
        EXPECT_TRUE(m_dialogs.messages().empty()) << m_dialogs.texts().join('|').toStdString();
        EXPECT_FALSE(w.btnMentes->isEnabled());
        EXPECT_TRUE(w.btnKilep->isEnabled());
    }
    EXPECT_EQ(count("TBEALLIT"), 1);
    EXPECT_EQ(value("SELECT FCEGNEV FROM TBEALLIT"), "Kővári Kft.");
    EXPECT_EQ(value("SELECT FDEFARRES FROM TBEALLIT").toDouble(), 12.5);
    EXPECT_EQ(value("SELECT FUSER FROM TBEALLIT"), "tellam");

    TfrmBeallit again(nullptr);   // a second opening reads the row, inserts none
    EXPECT_EQ(count("TBEALLIT"), 1);
    EXPECT_EQ(again.ed_FCegNev->text(), "Kővári Kft.");
    EXPECT_EQ(again.ed_Arres->text(), "   12,50");
}

TEST_F(SettingsTest, DefaultCombosHoldTheCostCentresByTypeAndStoreTheChoice)
{
    DM->conDB.executeImmediate("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('B raktár', 1)");
    DM->conDB.executeImmediate("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('A raktár', 1)");
    DM->conDB.executeImmediate("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Műhely', 0)");
    const QString raktarB = value("SELECT FAZONOSITO FROM TKOLTSEGHELYEK WHERE FNEV = 'B raktár'");
    const QString muhely = value("SELECT FAZONOSITO FROM TKOLTSEGHELYEK WHERE FNEV = 'Műhely'");
    {
        TfrmBeallit w(nullptr);
        ASSERT_EQ(w.cbo_Rakt->count(), 2);
        EXPECT_EQ(w.cbo_Rakt->itemText(0), "A raktár");
        EXPECT_EQ(w.cbo_Rakt->itemText(1), "B raktár");
        ASSERT_EQ(w.cbo_Ktgh->count(), 1);
        EXPECT_EQ(w.cbo_Ktgh->itemText(0), "Műhely");
        EXPECT_EQ(w.cbo_Fizmod->count(), 0);
        EXPECT_EQ(w.cbo_Rakt->currentIndex(), -1);   // default 0 names no entry

        w.cbo_Rakt->setCurrentIndex(1);
        w.cbo_Ktgh->setCurrentIndex(0);
        QTest::mouseClick(w.btnMentes, Qt::LeftButton);
        EXPECT_TRUE(m_dialogs.messages().empty());
    }
    EXPECT_EQ(value("SELECT FDEFRAKTAR FROM TBEALLIT"), raktarB);
    EXPECT_EQ(value("SELECT FDEFKTGH FROM TBEALLIT"), muhely);
    TfrmBeallit again(nullptr);
    EXPECT_EQ(again.cbo_Rakt->currentText(), "B raktár");
    EXPECT_EQ(again.cbo_Ktgh->currentText(), "Műhely");

    // "Mégsem" takes back an unsaved choice of a stored default; a default that
    // names no cost centre (none yet, or one deleted since) leaves the choice.
    DM->conDB.executeImmediate("UPDATE TBEALLIT SET FDEFKTGH = 0");
    TfrmBeallit third(nullptr);
    EXPECT_EQ(third.cbo_Ktgh->currentIndex(), -1);
    third.cbo_Ktgh->setCurrentIndex(0);
    third.cbo_Rakt->setCurrentIndex(0);
    QTest::mouseClick(third.btnMegsem, Qt::LeftButton);
    EXPECT_EQ(third.cbo_Ktgh->currentText(), "Műhely");
    EXPECT_EQ(third.cbo_Rakt->currentText(), "B raktár");
}

TEST_F(SettingsTest, BadNumberIsReportedAndNothingIsWritten)
{
    const struct {
        QLineEdit *TfrmBeallit::*field;
        const char *text;
        const char *message;
    } cases[] = {
        {&TfrmBeallit::ed_FizHat, "12a", "A fizetési határidő nem érvényes egész szám: \"12a\"!"},
        {&TfrmBeallit::ed_Arres, "1.5.", "Az árrés nem érvényes szám: \"1.5.\"!"},
        {&TfrmBeallit::ed_SzlaPeldany, "9999999999", "A számla példányszáma nem érvényes egész szám: \"9999999999\"!"},
    };
    for (const auto &c : cases) {
        m_dialogs.clear();
        TfrmBeallit w(nullptr);
        w.show();
        w.ed_FCegNev->setText("Új név");
        (w.*c.field)->setText(c.text);
        QTest::mouseClick(w.btnMentes, Qt::LeftButton);
        ASSERT_EQ(m_dialogs.messages().size(), 1u) << c.text;
        EXPECT_EQ(m_dialogs.messages()[0].text, c.message);
        EXPECT_EQ(m_dialogs.messages()[0].caption, "Figyelem");
        EXPECT_EQ(value("SELECT FCEGNEV FROM TBEALLIT"), "FCegNev") << c.text;
        EXPECT_EQ(w.focusWidget(), w.*c.field);
        EXPECT_TRUE(w.btnMentes->isEnabled());   // the typed values stay, unsaved

        QTest::mouseClick(w.btnMegsem, Qt::LeftButton);   // the last stored values come back
        EXPECT_EQ(w.ed_FCegNev->text(), "FCegNev");
        EXPECT_TRUE(w.btnKilep->isEnabled());
    }
}

TEST_F(SettingsTest, ServerErrorOnSaveIsShownAndRolledBack)
{
    TfrmBeallit w(nullptr);
    DM->conDB.executeImmediate("CREATE EXCEPTION E_SETTINGS_TEST 'Tilos modositani'");
    DM->conDB.executeImmediate("CREATE TRIGGER T_SETTINGS_TEST FOR TBEALLIT BEFORE UPDATE AS "
                               "BEGIN EXCEPTION E_SETTINGS_TEST; END");
    w.ed_FCegNev->setText("Új név");
    QTest::mouseClick(w.btnMentes, Qt::LeftButton);
    DM->conDB.executeImmediate("DROP TRIGGER T_SETTINGS_TEST");
    DM->conDB.executeImmediate("DROP EXCEPTION E_SETTINGS_TEST");

    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_EQ(m_dialogs.messages()[0].icon, dialogs::Icon::Critical);
    EXPECT_TRUE(m_dialogs.messages()[0].text.contains("Tilos modositani")) << m_dialogs.texts()[0].toStdString();
    EXPECT_FALSE(DM->conDB.inTransaction());
    EXPECT_EQ(value("SELECT FCEGNEV FROM TBEALLIT"), "FCegNev");
    EXPECT_TRUE(w.btnMentes->isEnabled());
    QTest::mouseClick(w.btnMegsem, Qt::LeftButton);
    EXPECT_EQ(w.ed_FCegNev->text(), "FCegNev");
}

TEST_F(SettingsTest, UsersAreStoredWithHashedPasswords)
{
    TfrmBeallit w(nullptr);
    w.show();
    openUsersTab(w);
    EXPECT_FALSE(w.PanelButtons->isVisible());
    ASSERT_EQ(w.gridUsers->rowCount(), 1);
    EXPECT_EQ(w.ed_User->text(), "tellam");
    EXPECT_EQ(w.cbo_Tipus->currentIndex(), -1);   // "Administrator" is none of the entries
    EXPECT_EQ(w.ed_Passwd->echoMode(), QLineEdit::Password);

    // Saving the initial user unchanged keeps its password and its type, which is none of the entries.
    const QString adminType = value("SELECT FTIPUS FROM TUSERS WHERE FUSERID = 'tellam'");
    const QString adminHash = storedPassword("tellam");
    m_dialogs.answer(dialogs::Yes);
    QTest::mouseClick(w.btn_UserMent, Qt::LeftButton);
    EXPECT_EQ(value("SELECT FTIPUS FROM TUSERS WHERE FUSERID = 'tellam'"), adminType);
    EXPECT_EQ(storedPassword("tellam"), adminHash);
    m_dialogs.clear();

    // A new user: the hash of the password is stored, never the password.
    typeUser(w, "  anna ", "Raktáros", "titok", "titok");
    QTest::mouseClick(w.btn_UserMent, Qt::LeftButton);
    EXPECT_TRUE(m_dialogs.messages().empty()) << m_dialogs.texts().join('|').toStdString();
    EXPECT_EQ(w.gridUsers->rowCount(), 2);
    const QString hash = storedPassword("anna");
    EXPECT_NE(hash, "titok");
    EXPECT_TRUE(passwordhash::verify("titok", hash));
    EXPECT_EQ(value("SELECT FTIPUS FROM TUSERS WHERE FUSERID = 'anna'"), "Raktáros");
    EXPECT_TRUE(usercheck::CheckLogin(*DM, "anna", "titok").ok);

    // Selecting a user leaves the password fields empty; saving keeps the stored hash.
    selectUser(w, "anna");
    EXPECT_TRUE(w.ed_Passwd->text().isEmpty());
    EXPECT_EQ(w.cbo_Tipus->currentText(), "Raktáros");
    w.cbo_Tipus->setCurrentIndex(w.cbo_Tipus->findText("Lekérdező"));
    m_dialogs.answer(dialogs::Yes);
    QTest::mouseClick(w.btn_UserMent, Qt::LeftButton);
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_EQ(m_dialogs.messages()[0].text, "Felülírja a(z) \"anna\" beállításait?");
    EXPECT_EQ(m_dialogs.messages()[0].defaultButton, dialogs::No);
    EXPECT_EQ(storedPassword("anna"), hash);
    EXPECT_EQ(value("SELECT FTIPUS FROM TUSERS WHERE FUSERID = 'anna'"), "Lekérdező");

    // Answering No writes nothing.
    m_dialogs.clear();
    selectUser(w, "anna");
    typeUser(w, "anna", "Raktáros", "uj", "uj");
    m_dialogs.answer(dialogs::No);
    QTest::mouseClick(w.btn_UserMent, Qt::LeftButton);
    EXPECT_EQ(storedPassword("anna"), hash);

    // Differing passwords: the message, nothing written.
    m_dialogs.clear();
    typeUser(w, "anna", "Raktáros", "uj", "uj2");
    QTest::mouseClick(w.btn_UserMent, Qt::LeftButton);
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_EQ(m_dialogs.messages()[0].text, "A jelszó hitelesítés hibás!");
    EXPECT_EQ(m_dialogs.messages()[0].caption, "Figyelmeztetés");
    EXPECT_EQ(storedPassword("anna"), hash);

    // A new password replaces the hash with the new one's.
    m_dialogs.clear();
    typeUser(w, "anna", "Raktáros", "uj", "uj");
    m_dialogs.answer(dialogs::Yes);
    QTest::mouseClick(w.btn_UserMent, Qt::LeftButton);
    EXPECT_TRUE(passwordhash::verify("uj", storedPassword("anna")));
    EXPECT_FALSE(usercheck::CheckLogin(*DM, "anna", "titok").ok);

    // Deleting takes the user of the selected row, whatever the name field says.
    m_dialogs.clear();
    selectUser(w, "anna");
    w.ed_User->setText("tellam");
    m_dialogs.answer(dialogs::Yes);
    QTest::mouseClick(w.btn_UserTorol, Qt::LeftButton);
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_EQ(m_dialogs.messages()[0].text, "Törli a(z) \"anna\" beállításait?");
    EXPECT_EQ(count("TUSERS WHERE FUSERID = 'anna'"), 0);
    EXPECT_EQ(count("TUSERS WHERE FUSERID = 'tellam'"), 1);
    EXPECT_EQ(w.gridUsers->rowCount(), 1);

    w.PageControlSettings->setCurrentWidget(w.TabSheetCompany);
    EXPECT_TRUE(w.PanelButtons->isVisible());
}

TEST_F(SettingsTest, TheUsersTabNeedsAdministratorModeAndAnAdministrator)
{
    const struct {
        bool adminMode;
        const char *userType;
        bool offered;
    } cases[] = {
        {true, "Administrator", true}, {true, "Administrátor", true}, {true, "Raktáros", false},
        {true, "Lekérdező", false},    {false, "Administrátor", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.userType) + (c.adminMode ? " admin mode" : ""));
        AdminMode = c.adminMode;
        CurrentUserType = QString::fromUtf8(c.userType);
        TfrmBeallit w(nullptr);
        w.show();
        const int index = w.PageControlSettings->indexOf(w.TabSheeUsers);
        EXPECT_EQ(w.PageControlSettings->isTabVisible(index), c.offered);
        EXPECT_EQ(w.PageControlSettings->isTabEnabled(index), c.offered);
        EXPECT_TRUE(w.PageControlSettings->isTabVisible(w.PageControlSettings->indexOf(w.TabSheetCompany)));

        // Without the right the users' actions write nothing even when reached.
        w.ed_User->setText("betoro");
        w.ed_Passwd->setText("x");
        w.ed_PasswdRe->setText("x");
        w.btn_UserMentClick();
        EXPECT_EQ(count("TUSERS WHERE FUSERID = 'betoro'"), c.offered ? 1 : 0);
        DM->conDB.executeImmediate("DELETE FROM TUSERS WHERE FUSERID = 'betoro'");
    }
}

TEST_F(SettingsTest, TheLoggedInUserAndTheLastAdministratorAreKept)
{
    DM->conDB.executeImmediate("INSERT INTO TUSERS (FUSERID, FPASSWORD, FTIPUS) VALUES ('anna', '-', 'Raktáros')");
    TfrmBeallit w(nullptr);
    w.show();
    openUsersTab(w);

    // The logged-in user: no question, a message, nothing deleted.
    selectUser(w, "tellam");
    m_dialogs.answer(dialogs::Yes);
    QTest::mouseClick(w.btn_UserTorol, Qt::LeftButton);
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_EQ(m_dialogs.messages()[0].caption, "Figyelem");
    EXPECT_EQ(m_dialogs.messages()[0].text, "A bejelentkezett felhasználó (\"tellam\") nem törölhető!");
    EXPECT_EQ(count("TUSERS WHERE FUSERID = 'tellam'"), 1);

    // The last administrator keeps an administrator type.
    m_dialogs.clear();
    selectUser(w, "tellam");
    w.cbo_Tipus->setCurrentIndex(w.cbo_Tipus->findText("Raktáros"));
    QTest::mouseClick(w.btn_UserMent, Qt::LeftButton);
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_EQ(m_dialogs.messages()[0].text,
              "\"tellam\" az utolsó adminisztrátor típusú felhasználó, ezért a típusa nem változtatható meg!");
    EXPECT_EQ(value("SELECT FTIPUS FROM TUSERS WHERE FUSERID = 'tellam'"), "Administrator");

    // With a second administrator the first may become "Raktáros".
    m_dialogs.clear();
    selectUser(w, "anna");
    w.cbo_Tipus->setCurrentIndex(w.cbo_Tipus->findText("Administrátor"));
    m_dialogs.answer(dialogs::Yes);
    QTest::mouseClick(w.btn_UserMent, Qt::LeftButton);
    EXPECT_EQ(value("SELECT FTIPUS FROM TUSERS WHERE FUSERID = 'anna'"), "Administrátor");
    selectUser(w, "tellam");
    w.cbo_Tipus->setCurrentIndex(w.cbo_Tipus->findText("Raktáros"));
    m_dialogs.answer(dialogs::Yes);
    QTest::mouseClick(w.btn_UserMent, Qt::LeftButton);
    EXPECT_EQ(value("SELECT FTIPUS FROM TUSERS WHERE FUSERID = 'tellam'"), "Raktáros");

    // Anna, now the only administrator, is not deleted either (another window
    // made the logged-in user an administrator no longer).
    m_dialogs.clear();
    selectUser(w, "anna");
    m_dialogs.answer(dialogs::Yes);
    QTest::mouseClick(w.btn_UserTorol, Qt::LeftButton);
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_EQ(m_dialogs.messages()[0].text,
              "\"anna\" az utolsó adminisztrátor típusú felhasználó, ezért nem törölhető!");
    EXPECT_EQ(count("TUSERS WHERE FUSERID = 'anna'"), 1);
    DM->conDB.executeImmediate("UPDATE TUSERS SET FTIPUS = 'Administrator' WHERE FUSERID = 'tellam'");
}

// The right to manage users is read from the database at every step: an
// administrator demoted or deleted by another administrator meanwhile loses
// the tab and cannot create a user or make themselves an administrator again.
TEST_F(SettingsTest, ADemotedOrDeletedAdministratorLosesTheUsersTab)
{
    const struct {
        const char *label;
        const char *change;   // what another administrator does to "főnök"
        const char *message;
    } cases[] = {
        {"demoted", "UPDATE TUSERS SET FTIPUS = 'Raktáros' WHERE FUSERID = 'főnök'",
         "A bejelentkezett felhasználó (\"főnök\") már nem adminisztrátor típusú, ezért a felhasználókat nem "
         "kezelheti!"},
        {"deleted", "DELETE FROM TUSERS WHERE FUSERID = 'főnök'",
         "A bejelentkezett felhasználó (\"főnök\") már nincs az adatbázisban, ezért a felhasználókat nem "
         "kezelheti!"},
    };
    db::Connection other;   // the other administrator's program
    s_db->connect(other);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        DM->conDB.executeImmediate("DELETE FROM TUSERS WHERE FUSERID <> 'tellam'");
        DM->conDB.executeImmediate(
            "INSERT INTO TUSERS (FUSERID, FPASSWORD, FTIPUS) VALUES ('főnök', '-', 'Administrátor')");
        DM->conDB.executeImmediate("INSERT INTO TUSERS (FUSERID, FPASSWORD, FTIPUS) VALUES ('anna', '-', 'Raktáros')");
        CurrentUser = QStringLiteral("főnök");
        CurrentUserType = QStringLiteral("Administrátor");
        m_dialogs.clear();
        TfrmBeallit w(nullptr);
        w.show();
        const int usersTab = w.PageControlSettings->indexOf(w.TabSheeUsers);
        ASSERT_TRUE(w.PageControlSettings->isTabVisible(usersTab));
        openUsersTab(w);
        ASSERT_EQ(w.gridUsers->rowCount(), 3);

        other.executeImmediate(QString::fromUtf8(c.change));

        // Saving a new administrator (or oneself as one): refused, nothing written, the tab is gone.
        typeUser(w, "betoro", "Administrátor", "x", "x");
        m_dialogs.answer(dialogs::Yes);
        QTest::mouseClick(w.btn_UserMent, Qt::LeftButton);
        ASSERT_EQ(m_dialogs.messages().size(), 1u) << m_dialogs.texts().join('|').toStdString();
        EXPECT_EQ(m_dialogs.messages()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(count("TUSERS WHERE FUSERID = 'betoro'"), 0);
        EXPECT_FALSE(w.PageControlSettings->isTabVisible(usersTab));
        EXPECT_TRUE(w.PanelButtons->isVisible());

        // Deleting a user, reached all the same: refused before the question.
        m_dialogs.clear();
        selectUser(w, "anna");
        m_dialogs.answer(dialogs::Yes);
        w.btn_UserTorolClick();
        ASSERT_EQ(m_dialogs.messages().size(), 1u);
        EXPECT_EQ(m_dialogs.messages()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(count("TUSERS WHERE FUSERID = 'anna'"), 1);

        // Opening the tab again: the message, and the tab stays closed.
        m_dialogs.clear();
        w.PageControlSettings->setTabVisible(usersTab, true);
        w.PageControlSettings->setTabEnabled(usersTab, true);
        w.TabSheeUsers->setEnabled(true);
        openUsersTab(w);
        ASSERT_EQ(m_dialogs.messages().size(), 1u);
        EXPECT_EQ(m_dialogs.messages()[0].text, QString::fromUtf8(c.message));
        EXPECT_FALSE(w.PageControlSettings->isTabVisible(usersTab));

        // A window opened afterwards does not offer the tab at all.
        m_dialogs.clear();
        TfrmBeallit later(nullptr);
        later.show();
        EXPECT_FALSE(later.PageControlSettings->isTabVisible(later.PageControlSettings->indexOf(later.TabSheeUsers)));
        EXPECT_TRUE(m_dialogs.messages().empty());
    }
    CurrentUser = QStringLiteral("tellam");
}

namespace {
const QString kChangedMeanwhile = QStringLiteral(
    "Ezt a tételt időközben valaki más módosította, ezért a változtatás nem lett mentve. A lista újratöltődik; "
    "szerkessze újra a friss adatokon.");
}

// Another user saved the settings while this window was open: its save is
// refused rather than putting the other user's company name back, and the
// window shows what is stored; edited again, it saves.
TEST_F(SettingsTest, SettingsChangedMeanwhileAreNotOverwrittenAndShownAgain)
{
    db::Connection other;   // the other user's program
    s_db->connect(other);
    TfrmBeallit w(nullptr);
    ASSERT_EQ(count("TBEALLIT"), 1);
    other.executeImmediate("UPDATE TBEALLIT SET FCEGNEV = 'Béta Kft', FUSER = 'bela', "
                           "FIDO = TIMESTAMP '2030-01-02 03:04:05'");

    w.ed_FizHat->setText("30");
    QTest::mouseClick(w.btnMentes, Qt::LeftButton);

    ASSERT_EQ(m_dialogs.messages().size(), 1u) << m_dialogs.texts().join('|').toStdString();
    EXPECT_EQ(m_dialogs.messages()[0].text, kChangedMeanwhile);
    EXPECT_EQ(value("SELECT FCEGNEV FROM TBEALLIT"), "Béta Kft");
    EXPECT_EQ(value("SELECT FDEFFIZHATARIDO FROM TBEALLIT"), "0");
    EXPECT_EQ(w.ed_FCegNev->text(), "Béta Kft");
    EXPECT_EQ(w.ed_FizHat->text(), "0");
    EXPECT_FALSE(w.btnMentes->isEnabled());
    EXPECT_FALSE(DM->conDB.inTransaction());

    // On the fresh data: saved, twice in a row, the other user's name kept.
    m_dialogs.clear();
    w.ed_FizHat->setText("30");
    QTest::mouseClick(w.btnMentes, Qt::LeftButton);
    w.ed_Valuta->setText("EUR");
    QTest::mouseClick(w.btnMentes, Qt::LeftButton);
    EXPECT_TRUE(m_dialogs.messages().empty()) << m_dialogs.texts().join('|').toStdString();
    EXPECT_EQ(value("SELECT FCEGNEV FROM TBEALLIT"), "Béta Kft");
    EXPECT_EQ(value("SELECT FDEFFIZHATARIDO FROM TBEALLIT"), "30");
    EXPECT_EQ(value("SELECT FDEFVALUTAFORMAT FROM TBEALLIT"), "EUR");
}

// "Raktár:" set to a place that another user has just made a cost centre:
// refused, the lists show the places as they stand, what was typed stays.
// A default warehouse left a cost centre by that fault can be made a
// warehouse again; only a change that breaks a use is refused.
TEST_F(SettingsTest, ADefaultWarehouseRetypedMeanwhileIsRefusedAndMayBeRetypedBack)
{
    DM->conDB.executeImmediate("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Főraktár', 1)");
    DM->conDB.executeImmediate("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Raktar4', 1)");
    DM->conDB.executeImmediate("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Műhely', 0)");
    const int raktar4 = value("SELECT FAZONOSITO FROM TKOLTSEGHELYEK WHERE FNEV = 'Raktar4'").toInt();
    const int muhely = value("SELECT FAZONOSITO FROM TKOLTSEGHELYEK WHERE FNEV = 'Műhely'").toInt();
    db::Connection other;
    s_db->connect(other);
    TfrmBeallit w(nullptr);
    other.executeImmediate("UPDATE TKOLTSEGHELYEK SET FTIPUS = 0 WHERE FNEV = 'Raktar4'");

    w.ed_FCegNev->setText("Kővári Kft.");
    w.cbo_Rakt->setCurrentIndex(w.cbo_Rakt->findText("Raktar4"));
    QTest::mouseClick(w.btnMentes, Qt::LeftButton);

    ASSERT_EQ(m_dialogs.messages().size(), 1u) << m_dialogs.texts().join('|').toStdString();
    EXPECT_EQ(m_dialogs.messages()[0].text,
              "A(z) \"Raktar4\" típusát időközben valaki más megváltoztatta: már nem raktár, hanem költséghely. A "
              "beállítások nem lettek mentve; a lista újratöltődik.");
    EXPECT_EQ(value("SELECT FDEFRAKTAR FROM TBEALLIT"), "0");
    EXPECT_EQ(value("SELECT FCEGNEV FROM TBEALLIT"), "FCegNev");
    EXPECT_EQ(w.cbo_Rakt->findText("Raktar4"), -1);
    EXPECT_EQ(w.cbo_Rakt->currentIndex(), -1);
    EXPECT_GE(w.cbo_Ktgh->findText("Raktar4"), 0);
    EXPECT_EQ(w.ed_FCegNev->text(), "Kővári Kft.");
    EXPECT_TRUE(w.btnMentes->isEnabled());

    m_dialogs.clear();
    w.cbo_Rakt->setCurrentIndex(w.cbo_Rakt->findText("Főraktár"));
    QTest::mouseClick(w.btnMentes, Qt::LeftButton);
    EXPECT_TRUE(m_dialogs.messages().empty()) << m_dialogs.texts().join('|').toStdString();
    EXPECT_EQ(value("SELECT FCEGNEV FROM TBEALLIT"), "Kővári Kft.");

    // A cost centre named as default warehouse (as the fault left it) becomes
    // a warehouse again; the default cost centre may not become a warehouse.
    DM->conDB.executeImmediate(
        QStringLiteral("UPDATE TBEALLIT SET FDEFRAKTAR = %1, FDEFKTGH = %2").arg(raktar4).arg(muhely));
    const auto typeChange = [](int id, const char *name) {
        const TAltKtgh ktgh(khRaktar, id, QString::fromUtf8(name));
        ktgh.CheckTypeChange(DM->stmt("qKtghTipus"), DM->stmt("qKtghKeszletDb"), DM->stmt("qKtghMozgasDb"),
                             DM->stmt("qKtghBeallit"));
    };
    EXPECT_NO_THROW(typeChange(raktar4, "Raktar4"));
    try {
        typeChange(muhely, "Műhely");
        ADD_FAILURE() << "no refusal";
    } catch (const EInUseError &e) {
        EXPECT_EQ(e.message(), "A(z) \"Műhely\" típusa nem változtatható meg, mert használatban van: a beállítások "
                               "alapértelmezett költséghelye.");
    }
}

// "Raktár:" set to a place whose retype to a cost centre another user has
// written but not committed: the save runs again while it is in flight, then
// reads the place as it stands and is refused; nothing is written.
TEST_F(SettingsTest, ADefaultWarehouseWhoseRetypeIsInFlightWaitsAndIsRefused)
{
    DM->conDB.executeImmediate("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Raktar5', 1)");
    DM->conDB.executeImmediate("INSERT INTO TBEALLIT (FCEGNEV) VALUES ('Cég')");
    TfrmBeallit w(nullptr);
    TDM clerk;
    clerk.conDB.open(s_db->params());
    UseGuardTransaction retype(clerk);
    clerk.conDB.executeImmediate("UPDATE TKOLTSEGHELYEK SET FTIPUS = 0 WHERE FNEV = 'Raktar5'");
    std::thread committer([&] {
        QThread::msleep(300);   // the save meets the retype in flight meanwhile
        retype.commit();
    });

    w.cbo_Rakt->setCurrentIndex(w.cbo_Rakt->findText("Raktar5"));
    QTest::mouseClick(w.btnMentes, Qt::LeftButton);
    committer.join();

    ASSERT_EQ(m_dialogs.messages().size(), 1u) << m_dialogs.texts().join('|').toStdString();
    EXPECT_EQ(m_dialogs.messages()[0].text,
              "A(z) \"Raktar5\" típusát időközben valaki más megváltoztatta: már nem raktár, hanem költséghely. A "
              "beállítások nem lettek mentve; a lista újratöltődik.");
    EXPECT_EQ(value("SELECT COALESCE(FDEFRAKTAR, 0) FROM TBEALLIT"), "0");
    EXPECT_EQ(w.cbo_Rakt->findText("Raktar5"), -1);
    EXPECT_FALSE(DM->conDB.inTransaction());
}

// Another administrator changed (or deleted) a user while the tab showed it:
// a password change does not write the old type back, nor the user back in.
TEST_F(SettingsTest, AUserChangedMeanwhileIsNotWrittenBack)
{
    DM->conDB.executeImmediate("INSERT INTO TUSERS (FUSERID, FPASSWORD, FTIPUS) VALUES ('anna', '-', 'Raktáros')");
    db::Connection other;
    s_db->connect(other);
    TfrmBeallit w(nullptr);
    w.show();
    openUsersTab(w);
    selectUser(w, "anna");
    ASSERT_EQ(w.cbo_Tipus->currentText(), "Raktáros");
    other.executeImmediate("UPDATE TUSERS SET FTIPUS = 'Lekérdező', FUSER = 'masik', "
                           "FIDO = TIMESTAMP '2030-01-02 03:04:05' WHERE FUSERID = 'anna'");

    w.ed_Passwd->setText("új");
    w.ed_PasswdRe->setText("új");
    m_dialogs.answer(dialogs::Yes);
    QTest::mouseClick(w.btn_UserMent, Qt::LeftButton);

    ASSERT_EQ(m_dialogs.messages().size(), 2u) << m_dialogs.texts().join('|').toStdString();
    EXPECT_EQ(m_dialogs.messages()[0].text, "Felülírja a(z) \"anna\" beállításait?");
    EXPECT_EQ(m_dialogs.messages()[1].text, kChangedMeanwhile);
    EXPECT_EQ(value("SELECT FTIPUS FROM TUSERS WHERE FUSERID = 'anna'"), "Lekérdező");
    EXPECT_EQ(storedPassword("anna"), "-");
    EXPECT_EQ(w.ed_User->text(), "anna");
    EXPECT_EQ(w.cbo_Tipus->currentText(), "Lekérdező");
    EXPECT_FALSE(DM->conDB.inTransaction());

    // On what the tab shows now: saved with the other administrator's type.
    m_dialogs.clear();
    w.ed_Passwd->setText("új");
    w.ed_PasswdRe->setText("új");
    m_dialogs.answer(dialogs::Yes);
    QTest::mouseClick(w.btn_UserMent, Qt::LeftButton);
    EXPECT_EQ(m_dialogs.texts(), QStringList{"Felülírja a(z) \"anna\" beállításait?"});
    EXPECT_EQ(value("SELECT FTIPUS FROM TUSERS WHERE FUSERID = 'anna'"), "Lekérdező");
    EXPECT_TRUE(passwordhash::verify("új", storedPassword("anna")));

    // Deleted meanwhile: not inserted again.
    other.executeImmediate("DELETE FROM TUSERS WHERE FUSERID = 'anna'");
    m_dialogs.clear();
    selectUser(w, "anna");
    w.ed_Passwd->setText("x");
    w.ed_PasswdRe->setText("x");
    QTest::mouseClick(w.btn_UserMent, Qt::LeftButton);
    ASSERT_EQ(m_dialogs.messages().size(), 1u) << m_dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(m_dialogs.messages()[0].text.startsWith("Ezt a tételt időközben valaki más törölte"));
    EXPECT_EQ(count("TUSERS WHERE FUSERID = 'anna'"), 0);
    EXPECT_TRUE(w.gridUsers->findItems("anna", Qt::MatchExactly).isEmpty());
}

// The users read again after a save or a delete fail (the connection ended
// after the commit): the grid keeps what it showed and says it is not current;
// the next save or delete reads it first, so the same user saved again is an
// overwrite, and a user already deleted is not offered for deletion again.
TEST_F(SettingsTest, AUsersReadThatFailsIsReadAgainBeforeTheNextWrite)
{
    TfrmBeallit w(nullptr);
    w.show();
    openUsersTab(w);
    QLabel *note = w.TabSheeUsers->findChild<QLabel *>("lbl_NemFriss");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isHidden());
    const auto endOnNote = [this, note] {
        return std::make_unique<OnShown>(note, [] { s_db->killAttachment(TestDatabase::attachmentId(DM->conDB)); });
    };

    auto cut = endOnNote();
    typeUser(w, "anna", "Raktáros", "titok", "titok");
    QTest::mouseClick(w.btn_UserMent, Qt::LeftButton);
    cut.reset();
    ASSERT_EQ(m_dialogs.messages().size(), 1u) << m_dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(m_dialogs.messages()[0].text.startsWith("A művelet megtörtént és az adatbázisba került, de "));
    EXPECT_EQ(count("TUSERS WHERE FUSERID = 'anna'"), 1);
    EXPECT_FALSE(note->isHidden());

    m_dialogs.clear();
    typeUser(w, "anna", "Raktáros", "titok2", "titok2");
    m_dialogs.answer(dialogs::Yes);
    QTest::mouseClick(w.btn_UserMent, Qt::LeftButton);
    EXPECT_EQ(m_dialogs.texts(), QStringList{"Felülírja a(z) \"anna\" beállításait?"});
    EXPECT_TRUE(passwordhash::verify("titok2", storedPassword("anna")));
    EXPECT_TRUE(note->isHidden());

    m_dialogs.clear();
    selectUser(w, "anna");
    cut = endOnNote();
    m_dialogs.answer(dialogs::Yes);
    QTest::mouseClick(w.btn_UserTorol, Qt::LeftButton);
    cut.reset();
    ASSERT_EQ(m_dialogs.messages().size(), 2u) << m_dialogs.texts().join('|').toStdString();
    EXPECT_EQ(count("TUSERS WHERE FUSERID = 'anna'"), 0);
    EXPECT_FALSE(note->isHidden());

    m_dialogs.clear();
    if (!w.gridUsers->findItems("anna", Qt::MatchExactly).isEmpty())
        selectUser(w, "anna");
    m_dialogs.answer(dialogs::Yes);
    QTest::mouseClick(w.btn_UserTorol, Qt::LeftButton);
    EXPECT_TRUE(m_dialogs.texts().isEmpty()) << m_dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(w.gridUsers->findItems("anna", Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(note->isHidden());
}

// A user save that waits on the logged-in user's own row, which another
// administrator's transaction holds, ends at the lock timeout saying so.
TEST_F(SettingsTest, AUserSaveWaitingOnTheLoggedInUsersRowSaysWhatIsHeld)
{
    DM->conDB.executeImmediate(
        "INSERT INTO TUSERS (FUSERID, FPASSWORD, FTIPUS) VALUES ('főnök', '-', 'Administrátor')");
    CurrentUser = QStringLiteral("főnök");
    CurrentUserType = QStringLiteral("Administrátor");
    SetMasterDataLockTimeout(1);
    db::Connection other;
    s_db->connect(other);
    {
        TfrmBeallit w(nullptr);
        w.show();
        openUsersTab(w);
        db::Transaction holder(other);
        other.executeImmediate("UPDATE TUSERS SET FUSER = 'masik' WHERE FUSERID = 'főnök'");
        typeUser(w, "cili", "Raktáros", "x", "x");
        QTest::mouseClick(w.btn_UserMent, Qt::LeftButton);
        ASSERT_EQ(m_dialogs.messages().size(), 1u) << m_dialogs.texts().join('|').toStdString();
        EXPECT_EQ(m_dialogs.messages()[0].text,
                  "A bejelentkezett felhasználó (\"főnök\") adatait éppen más felhasználó módosítja, ezért a "
                  "felhasználók most nem módosíthatók. Próbálja újra később.");
        EXPECT_EQ(count("TUSERS WHERE FUSERID = 'cili'"), 0);
    }
    SetMasterDataLockTimeout(10);
    CurrentUser = QStringLiteral("tellam");
}

// The invoice note takes its column's length and characters where it is typed.
TEST_F(SettingsTest, TheInvoiceNoteRefusesWhatItsColumnCannotHoldAtTheField)
{
    TfrmBeallit w(nullptr);
    w.show();
    const QString stored = w.memo_Megjegyz->toPlainText();
    const struct {
        const char *label;
        QString inserted;
        const char *reason;
    } cases[] = {
        {"euro sign", QStringLiteral(" 5 €"), "olyan karaktert tartalmaz, amely nem tárolható: „€”"},
        {"longer than 255", QString(256 - stored.size(), QLatin1Char('x')), "legfeljebb 255 karakter"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        m_dialogs.clear();
        QTextCursor cursor = w.memo_Megjegyz->textCursor();
        cursor.movePosition(QTextCursor::End);
        w.memo_Megjegyz->setTextCursor(cursor);
        w.memo_Megjegyz->insertPlainText(c.inserted);
        EXPECT_EQ(w.memo_Megjegyz->toPlainText(), stored);
        QCoreApplication::processEvents();
        ASSERT_EQ(m_dialogs.messages().size(), 1u);
        EXPECT_TRUE(m_dialogs.messages()[0].text.contains("„Megjegyzés a számlán”"))
            << m_dialogs.messages()[0].text.toStdString();
        EXPECT_TRUE(m_dialogs.messages()[0].text.contains(QString::fromUtf8(c.reason)))
            << m_dialogs.messages()[0].text.toStdString();
    }
    // A text that fits is taken and saved.
    m_dialogs.clear();
    w.memo_Megjegyz->setPlainText(QString(255, QLatin1Char('y')));
    QTest::mouseClick(w.btnMentes, Qt::LeftButton);
    EXPECT_TRUE(m_dialogs.messages().empty()) << m_dialogs.texts().join('|').toStdString();
    EXPECT_EQ(value("SELECT FDEFSZAMLAMEGJEGYZ FROM TBEALLIT"), QString(255, QLatin1Char('y')));
}

// The real message box: a name with markup in it is shown as it was typed.
TEST_F(SettingsTest, MessageBoxesShowTheirTextAsPlainText)
{
    DM->conDB.executeImmediate("INSERT INTO TUSERS (FUSERID, FPASSWORD, FTIPUS) VALUES ('<b>Teszt</b>', '-', 'x')");
    dialogs::ScopedService real(std::make_unique<dialogs::QtDialogService>());
    TfrmBeallit w(nullptr);
    w.show();
    openUsersTab(w);
    selectUser(w, "<b>Teszt</b>");
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    QTimer::singleShot(0, &w, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        shown = box->text();
        box->button(QMessageBox::No)->click();
    });
    QTest::mouseClick(w.btn_UserTorol, Qt::LeftButton);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, "Törli a(z) \"<b>Teszt</b>\" beállításait?");
    EXPECT_EQ(count("TUSERS WHERE FUSERID = '<b>Teszt</b>'"), 1);
}

TEST_F(SettingsTest, EscapeClosesOnlyWithoutUnsavedChanges)
{
    TfrmBeallit w(nullptr);
    w.show();
    w.ed_Valuta->setText("EUR");
    w.memo_Megjegyz->setFocus();
    QTest::keyClick(w.memo_Megjegyz, Qt::Key_Return);   // Enter in the memo moves on, adds no line
    EXPECT_EQ(w.memo_Megjegyz->toPlainText(), "Köszönjük, hogy nálunk vásárolt!");
    EXPECT_EQ(w.focusWidget(), w.btnMentes);
    QTest::keyClick(w.ed_Valuta, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    QTest::mouseClick(w.btnMegsem, Qt::LeftButton);
    EXPECT_EQ(w.ed_Valuta->text(), "HUF");
    QTest::keyClick(w.ed_Valuta, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
