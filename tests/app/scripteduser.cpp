// A storekeeper for the real program, loaded into it with LD_PRELOAD by the
// signal test: types the user name and password into the login dialog,
// presses OK, then opens a window from the menu and, when asked to, fills its
// fields and presses one of its buttons. It leaves marker files in
// KORVEL_SCRIPT_DIR so that the test knows when to send its signal:
//   "login"    just before OK is pressed (the login is about to run);
//   "ready"    when the window is open (and its fields filled);
//   "running"  just before the button is pressed (its work is about to run);
//   "box"      when a message box waits for the user;
//   "screen"   once the status-bar clock shows (when no button is to be
//              pressed): what the user reads, "clock=" the clock and "date="
//              the window's date picker.
// Settings: KORVEL_SCRIPT_USER, KORVEL_SCRIPT_PASSWORD, KORVEL_SCRIPT_MENU
// (the text of the menu item); KORVEL_SCRIPT_FIELDS ("name=text;name=text",
// typed in this order, moving on from field to field as the user would, so
// that each field's leaving rule runs) and KORVEL_SCRIPT_PRESS (the name of
// the button pressed once the test has made the file "go" in the directory).
// Nothing happens without KORVEL_SCRIPT_DIR.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

namespace {

QString scriptFile(const char *name)
{
    return qEnvironmentVariable("KORVEL_SCRIPT_DIR") + QLatin1Char('/') + QLatin1String(name);
}

void mark(const char *name, const QString &content = QString())
{
    QFile f(scriptFile(name));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(content.toUtf8());
        f.close();
    }
}

enum class Step { Login, Window, Fields, Press, Screen, Done };

QMainWindow *mainWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *main = qobject_cast<QMainWindow *>(top); main && main->isVisible())
            return main;
    return nullptr;
}

QWidget *openChild()
{
    QMainWindow *main = mainWindow();
    const auto *mdi = main ? main->findChild<QMdiArea *>() : nullptr;
    if (!mdi || mdi->subWindowList().isEmpty())
        return nullptr;
    return mdi->subWindowList().constFirst()->widget();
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

// Each field gets the focus, then its text; the next one's focus (or the
// button's) makes the window run the field's leaving rule.
void fillFields(QWidget *window)
{
    window->activateWindow();
    const QStringList pairs = qEnvironmentVariable("KORVEL_SCRIPT_FIELDS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        auto *field = window->findChild<QLineEdit *>(name);
        if (!field)
            continue;
        field->setFocus(Qt::TabFocusReason);
        field->setText(pair.section(QLatin1Char('='), 1));
    }
    if (auto *button = window->findChild<QPushButton *>(qEnvironmentVariable("KORVEL_SCRIPT_PRESS")))
        button->setFocus(Qt::TabFocusReason);
}

void poll(Step *step)
{
    if (qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
        mark("box");
    switch (*step) {
    case Step::Login: {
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
    case Step::Window: {
        if (openChild()) {
            *step = Step::Fields;
            return;
        }
        if (QMainWindow *main = mainWindow())
            for (QAction *action : main->findChildren<QAction *>())
                if (action->text() == qEnvironmentVariable("KORVEL_SCRIPT_MENU") && action->isEnabled()) {
                    action->trigger();
                    return;
                }
        return;
    }
    case Step::Fields:
        if (QWidget *window = openChild())
            fillFields(window);
        *step = qEnvironmentVariableIsEmpty("KORVEL_SCRIPT_PRESS") ? Step::Screen : Step::Press;
        mark("ready");
        return;
    case Step::Press: {
        if (!QFile::exists(scriptFile("go")))
            return;
        QWidget *window = openChild();
        auto *button = window ? window->findChild<QPushButton *>(qEnvironmentVariable("KORVEL_SCRIPT_PRESS")) : nullptr;
        if (!button)
            return;
        *step = Step::Done;
        mark("running");
        button->click();
        return;
    }
    case Step::Screen:
        if (QMainWindow *main = mainWindow())
            if (const QString shown = screen(main); !shown.isEmpty()) {
                *step = Step::Done;
                mark("screen", shown);
            }
        return;
    case Step::Done:
        return;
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
