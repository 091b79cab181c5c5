#pragma once

// "Beállítások...": the company data and defaults of the one TBEALLIT row and,
// in administrator mode, the users who may log in. Opened modally from the
// main menu ("&Beállítások", F12).
//
// Company data and defaults are saved only by "Mentés", in one transaction.
// Every user action of the users tab is stored at once, in a transaction of
// its own. Passwords are stored as salted hashes and never shown.

#include "widgets/readstate.h"

#include <QDateTime>
#include <QDialog>

#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QWidget;
class TAltKtghList;
class TBeallitasok;

namespace db {
class Statement;
}

class TfrmBeallit : public QDialog {
    Q_OBJECT
public:
    // FormCreate: reads (and on a fresh database first inserts) the settings
    // row and the cost centres. A database error propagates to the caller.
    explicit TfrmBeallit(QWidget *owner);
    ~TfrmBeallit() override;

    // The settings as last loaded or saved.
    const TBeallitasok &settings() const { return *FBeallitasok; }

    // Button panel.
    QWidget *PanelButtons = nullptr;
    QPushButton *btnMentes = nullptr;
    QPushButton *btnMegsem = nullptr;
    QPushButton *btnKilep = nullptr;

    QTabWidget *PageControlSettings = nullptr;
    QWidget *TabSheetCompany = nullptr;
    QWidget *TabSheetDefaults = nullptr;
    QWidget *TabSheeUsers = nullptr;

    // "Cégadatok".
    QLineEdit *ed_FCegNev = nullptr;
    QLineEdit *ed_FCegOrszag = nullptr;
    QLineEdit *ed_FCegIrsz = nullptr;
    QLineEdit *ed_FCegTelep = nullptr;
    QLineEdit *ed_FCegUtca = nullptr;
    QLineEdit *ed_FCegTel = nullptr;
    QLineEdit *ed_FCegFax = nullptr;
    QLineEdit *ed_FCegEmail = nullptr;
    QLineEdit *ed_FCegBankSzla = nullptr;
    QLineEdit *ed_FCegAdoszam = nullptr;

    // "Alapértelmezett értékek".
    QComboBox *cbo_Rakt = nullptr;
    QComboBox *cbo_Ktgh = nullptr;
    QComboBox *cbo_Fizmod = nullptr;
    QLineEdit *ed_FizHat = nullptr;
    QPlainTextEdit *memo_Megjegyz = nullptr;
    QLineEdit *ed_Valuta = nullptr;
    QLineEdit *ed_Arres = nullptr;
    QLineEdit *ed_SzlaPeldany = nullptr;
    QLineEdit *ed_Emblema = nullptr;
    QPushButton *btn_Emblema = nullptr;

    // "Felhasználók".
    QTableWidget *gridUsers = nullptr;
    QLineEdit *ed_User = nullptr;
    QComboBox *cbo_Tipus = nullptr;
    QLineEdit *ed_Passwd = nullptr;
    QLineEdit *ed_PasswdRe = nullptr;
    QPushButton *btn_UserMent = nullptr;
    QPushButton *btn_UserTorol = nullptr;

    // The longest invoice note the settings row holds.
    static constexpr int kMaxMegjegyzes = 255;
    // TUSERS.FUSERID.
    static constexpr int kUserColumnLength = 70;

    void btnMentesClick();
    void btnMegsemClick();
    void btnKilepClick();
    void btn_EmblemaClick();
    void GeneralChange();
    void PageControlSettingsChange(int index);
    void cdsUsersAfterScroll();
    void btn_UserMentClick();
    void btn_UserTorolClick();

protected:
    void showEvent(QShowEvent *event) override;   // FormShow
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildCompanyTab();
    void buildDefaultsTab();
    void buildUsersTab();
    void buildButtonPanel();
    void linkEnterChains();
    void connectChanges();
    void applyAccess();
    // Why the logged-in user may not manage users now ("" when they may).
    QString UsersRightsProblem() const;
    bool UsersRightsHeld();
    QString lockedRightsProblem();
    // Tells a problem of lockedRightsProblem and closes the users tab: true
    // when there was one.
    bool rightsRefused(const QString &problem);
    void setUsersTabOffered(bool allowed);

    void loadSettings();
    void loadCostCentres();
    void reloadCostCentres(bool keepChoice);
    // EStaleChoiceError when a default place chosen here is no longer of its kind.
    void RefuseStaleDefault(qint32 chosen, qint32 loaded, quint8 kind);
    void SettingsToControls();
    // Reads the controls into a copy of the settings. On bad input shows its
    // message, focuses the field and returns false; the settings stay as they were.
    bool ControlsToSettings(TBeallitasok &target);
    void setChanged(bool changed);

    void reloadUsers();
    // Reads the users into the grid; the row of keep is made current when it
    // is listed, else the first. The user fields are left as they are. A read
    // that fails leaves the grid as it was, marked as not current.
    void readUsers(const QString &keep);
    QString selectedUser() const;
    const QTableWidgetItem *userItem(const QString &userId) const;   // nullptr: not in the grid
    // The time stamp of the user's row as the grid shows it; nullopt when the grid shows no such user.
    std::optional<QDateTime> shownIdo(const QString &userId) const;
    void selectUserRow(const QString &userId);
    static constexpr int kIdoRole = Qt::UserRole + 1;
    bool saveUser(const QString &userId);

    std::unique_ptr<TBeallitasok> FBeallitasok;
    std::unique_ptr<TAltKtghList> FKtghList;
    ReadState m_usersState;
};
