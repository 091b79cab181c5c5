/*
 * The login dialog: it asks for a user name and password, checks them with the given check (or
 * hashedUserCheck when the given one is empty), and on success stores the user and their type in
 * CurrentUser and CurrentUserType. A logo window is open for as long as the dialog is. FLoggedIn
 * ties the steps together: OKBtnClick sets it, and done asks the application to end whenever the
 * dialog closes without it.
 */
#include "shell/frmjelszo.h"

#include "core/datamodule.h"
#include "core/dialoghelpers.h"
#include "core/inifile.h"
#include "core/sidefiles.h"
#include "shell/applicationend.h"
#include "platform/errordisplay.h"
#include "shell/frmlogo.h"
#include "shell/logincheck.h"
#include "widgets/entertonextcontrol.h"
#include "widgets/focusedcaption.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

// With no parent the dialog is a top-level window; an empty check falls back to hashedUserCheck.
TfrmJelszo::TfrmJelszo(UserCheck check, const QString &programDir)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_check(check ? std::move(check) : hashedUserCheck())
{
    setObjectName(QStringLiteral("frmJelszo"));
    setWindowTitle(QStringLiteral("Login"));

    auto *Label2 = new QLabel(QStringLiteral("Felhasználó:"), this);
    txtUser = new QLineEdit(this);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    auto *Label1 = new QLabel(QStringLiteral("Jelszó:"), this);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    Label2->setBuddy(txtUser);
    Label1->setBuddy(txtPassword);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Mégsem"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    for (QPushButton *b : {OKBtn, CancelBtn})
        KeepRoomForFocusedCaption(b);
    connect(OKBtn, &QPushButton::clicked, this, &TfrmJelszo::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TfrmJelszo::CancelBtnClick);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(txtUser, 0, 1);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 180);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    EnterKeyChain::link(txtUser, txtPassword);
    EnterKeyChain::link(txtPassword, OKBtn);

    // FormCreate
    m_logo = new TfrmLogo(this, programDir);
    if (!m_logo->isVisible())
        m_logo->show();
    // Stays false until OKBtnClick accepts a login; done reads it to decide whether the program
    // ends.
    FLoggedIn = false;

    // Kept for OKBtnClick, which then warns instead of writing the remembered user name.
    m_tempPathWritable = DirectoryWritable(TempPath);
    try {
        if (m_tempPathWritable) {
            ConfigSession store(LoginIniFile());   // closing creates the file on the first run
            txtUser->setText(ReadConfigString(QStringLiteral("Login"), QStringLiteral("UserID")));
            store.close();
        } else {
            txtUser->setText(ReadLastLoginUser());   // said once, after the login
        }
    } catch (const std::exception &e) {
        showError(e);
    }
    // Called after the user name is filled in, so the size hint includes the final text.
    FitToScreen();

    // The user name is usually filled in, so typing starts at the password.
    txtPassword->setFocus();
}

TfrmJelszo::~TfrmJelszo() = default;

// Shrinks the font to four fifths, rounded down, until the size hint fits the screen's available
// area or the font reaches 6 points. For example, 10 gives 8, then 6 (6.4 rounded down). With no
// screen it changes nothing.
void TfrmJelszo::FitToScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize room = screen->availableGeometry().size();
    QFont smaller = font();
    auto fits = [this, &room] {
        // Invalidating and activating the layout makes sizeHint reflect the font that was just
        // set.
        layout()->invalidate();
        layout()->activate();
        const QSize size = sizeHint();
        return size.width() <= room.width() && size.height() <= room.height();
    };
    while (!fits() && smaller.pointSize() > 6) {
        smaller.setPointSize(std::max(6, smaller.pointSize() * 4 / 5));
        setFont(smaller);
    }
}

void TfrmJelszo::OKBtnClick()
{
    // Reset first so that a failed try never leaves an earlier success standing.
    FLoggedIn = false;
    std::optional<QString> userType;
    try {
        userType = m_check(txtUser->text(), txtPassword->text());
    } catch (const std::exception &e) {
        // The database cannot answer: the program ends, and this dialog
        // closes so that no further try can get past it.
        showError(e);
        shell::requestApplicationEnd();
        reject();
        return;
    }

    // nullopt means the name or password did not match; the user name is kept for the next try.
    if (!userType) {
        ShowAlert(QStringLiteral("Hibás felhasználónév vagy jelszó!"));
        txtPassword->clear();
        txtPassword->setFocus();
        return;
    }

    CurrentUser = txtUser->text();
    CurrentUserType = *userType;
    FLoggedIn = true;
    // The login is accepted in both branches; only remembering the user name depends on TempPath.
    if (!m_tempPathWritable) {
        ShowWarning(QStringLiteral("A munkakönyvtár (TEMPPATH) nem írható: \"%1\". A program működik, de a "
                                   "felhasználónevet nem jegyzi meg, és a lekérdezések fájljait sem tudja oda "
                                   "írni, amíg a konfigurációs fájlban (TEMPPATH) írható könyvtár nincs megadva.")
                        .arg(TempPath));
    } else {
        try {
            WriteLastLoginUser(CurrentUser);
        } catch (const std::exception &e) {
            showError(e);   // the login stands; only the remembered name is lost
        }
    }
    accept();
}

void TfrmJelszo::CancelBtnClick()
{
    reject();
}

// Every close passes here, including Esc, Mégsem and the title bar's close button, so the logo
// always closes with the dialog.
void TfrmJelszo::done(int result)
{
    if (m_logo)
        m_logo->close();
    QDialog::done(result);
    // Without a successful login the program cannot go on, so any other close ends it.
    if (!FLoggedIn)
        shell::requestApplicationEnd();
}
