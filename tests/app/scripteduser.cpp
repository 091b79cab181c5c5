// A storekeeper for the real program, loaded into it with LD_PRELOAD by the
// signal test: types the user name and password into the login dialog,
// presses OK, then opens a window from the menu. It leaves marker files in
// KORVEL_SCRIPT_DIR so that the test knows when to send its signal:
//   "login"  just before OK is pressed (the login is about to run);
//   "ready"  when the window is open.
// Settings: KORVEL_SCRIPT_USER, KORVEL_SCRIPT_PASSWORD, KORVEL_SCRIPT_MENU
// (the text of the menu item). Nothing happens without KORVEL_SCRIPT_DIR.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

void mark(const char *name)
{
    QFile f(qEnvironmentVariable("KORVEL_SCRIPT_DIR") + QLatin1Char('/') + QLatin1String(name));
    if (f.open(QIODevice::WriteOnly))
        f.close();
}

enum class Step { Login, Window, Done };

void poll(Step *step)
{
    if (*step == Step::Login) {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != QLatin1String("frmJelszo"))
            return;
        auto *user = dialog->findChild<QLineEdit *>(QStringLiteral("txtUser"));
        auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("txtPassword"));
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("OKBtn"));
        if (!user || !password || !ok)
            return;
        user->setText(qEnvironmentVariable("KORVEL_SCRIPT_USER"));
        password->setText(qEnvironmentVariable("KORVEL_SCRIPT_PASSWORD"));
        *step = Step::Window;
        mark("login");
        ok->click();
        return;
    }
    if (*step == Step::Window) {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *main = qobject_cast<QMainWindow *>(top);
            if (!main || !main->isVisible())
                continue;
            const auto *mdi = main->findChild<QMdiArea *>();
            if (mdi && !mdi->subWindowList().isEmpty()) {
                *step = Step::Done;
                mark("ready");
                return;
            }
            for (QAction *action : main->findChildren<QAction *>())
                if (action->text() == qEnvironmentVariable("KORVEL_SCRIPT_MENU") && action->isEnabled()) {
                    action->trigger();
                    return;
                }
        }
    }
}

void start()
{
    if (qEnvironmentVariableIsEmpty("KORVEL_SCRIPT_DIR"))
        return;
    QTimer::singleShot(0, qApp, [] {
        static Step step = Step::Login;
        auto *timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, qApp, [] { poll(&step); });
        timer->start(50);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
