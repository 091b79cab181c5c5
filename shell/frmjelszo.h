#pragma once

// The login dialog ("Login"): shown modally while the main window is being
// created, with the splash beside it. Only a user name and password that
// match a row of TUSERS let the program go on; closing it any other way
// tells the application to end.

#include "shell/logincheck.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;
class TfrmLogo;

class TfrmJelszo : public QDialog {
    Q_OBJECT
public:
    // check: the hashed password check of the users table unless given.
    explicit TfrmJelszo(UserCheck check = {}, const QString &programDir = QString());
    ~TfrmJelszo() override;

    bool loggedIn() const { return FLoggedIn; }

    QLineEdit *txtUser = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // FormClose: runs however the dialog is closed.
    void done(int result) override;

private:
    // A very large application font: the dialog's own font shrinks until it fits the screen.
    void FitToScreen();
    void OKBtnClick();
    void CancelBtnClick();

    UserCheck m_check;
    QPointer<TfrmLogo> m_logo;
    bool FLoggedIn = false;
    bool m_tempPathWritable = true;   // Login.ini can be written in TempPath
};
