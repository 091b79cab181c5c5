// A storekeeper for the real program, loaded into it with LD_PRELOAD by the
// signal test: types the user name and password into the login dialog,
// presses OK, then opens a window from the menu. It leaves marker files in
// KORVEL_SCRIPT_DIR so that the test knows when to send its signal:
//   "login"  just before OK is pressed (the login is about to run);
//   "ready"  when the window is open;
//   "screen" then, once the status-bar clock shows: what the user reads,
//            "clock=" the clock and "date=" the window's date picker.
// Settings: KORVEL_SCRIPT_USER, KORVEL_SCRIPT_PASSWORD, KORVEL_SCRIPT_MENU
// (the text of the menu item). Nothing happens without KORVEL_SCRIPT_DIR.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

namespace {

void mark(const char *name, const QString &content = QString())
{
    QFile f(qEnvironmentVariable("KORVEL_SCRIPT_DIR") + QLatin1Char('/') + QLatin1String(name));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(content.toUtf8());
        f.close();
    }
}

enum class Step { Login, Window, Screen, Done };

// The program's main window once it is shown (after the login).
QMainWindow *shownMainWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *main = qobject_cast<QMainWindow *>(top); main && main->isVisible())
            return main;
    return nullptr;
}

// The status bar's clock (its last panel) and the text of the first date
// picker of the open window; empty while the clock shows nothing yet.
QString screen(QMainWindow *main)
{
    const QList<QLabel *> panels = main->statusBar()->findChildren<QLabel *>();
    if (panels.isEmpty() || panels.last()->text().isEmpty())
        return QString();
    QString date;
    for (QLineEdit *edit : main->findChildren<QLineEdit *>())
        if (edit->parentWidget() && qstrcmp(edit->parentWidget()->metaObject()->className(), "TKavDatePicker") == 0) {
            date = edit->text();
            break;
        }
    return QStringLiteral("clock=%1\ndate=%2\n").arg(panels.last()->text(), date);
}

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
    QMainWindow *main = shownMainWindow();
    if (!main)
        return;
    if (*step == Step::Window) {
        const auto *mdi = main->findChild<QMdiArea *>();
        if (mdi && !mdi->subWindowList().isEmpty()) {
            *step = Step::Screen;
            mark("ready");
            return;
        }
        for (QAction *action : main->findChildren<QAction *>())
            if (action->text() == qEnvironmentVariable("KORVEL_SCRIPT_MENU") && action->isEnabled()) {
                action->trigger();
                return;
            }
        return;
    }
    if (*step == Step::Screen) {
        if (const QString shown = screen(main); !shown.isEmpty()) {
            *step = Step::Done;
            mark("screen", shown);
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
