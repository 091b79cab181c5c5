#include "shell/mdimain.h"

#include "core/beallitasok.h"
#include "core/databaselayout.h"
#include "core/datamodule.h"
#include "core/dialoghelpers.h"
#include "core/inifile.h"
#include "core/mozgasstatements.h"
#include "platform/clock.h"
#include "platform/dialogservice.h"
#include "platform/themes.h"
#include "shell/appearancemenu.h"
#include "shell/applicationend.h"
#include "platform/errordisplay.h"
#include "shell/frmjelszo.h"
#include "shell/logo.h"
#include "shell/workareafocus.h"
#include "masterdata/childwindow.h"
#include "widgets/escapekey.h"
#include "widgets/menushortcuts.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// A termination signal stopped the work on the connection: the program ends,
// and there is nothing to tell.
bool stoppedBySignal(const std::exception &e)
{
    const auto *error = dynamic_cast<const db::Error *>(&e);
    return error && error->cancelled() && shell::terminationSignalled();
}

const QString kDatabase = QStringLiteral("Database");
const QString kDefaults = QStringLiteral("Defaults");
const QString kSkin = QStringLiteral("SKIN");

// A fatal start-up problem: shown with the application's title, warning icon.
void showStartupFailure(const QString &text)
{
    dialogs::service().message({applicationTitle(), text, dialogs::Icon::Warning, dialogs::Ok});
}

// A configuration that cannot be written back costs the change, not the run.
void warnNotSaved(const std::exception &e)
{
    ShowWarning(QStringLiteral("A beállítások változása nem menthető:\n") + errorText(e));
}

bool defaultLogin()
{
    TfrmJelszo dialog;
    dialog.exec();
    return dialog.loggedIn();
}

// An integer setting of the Defaults section; a value that is not an integer
// is reported and left alone in the file.
std::optional<qint32> integerSetting(const QStringList &defaults, const QString &key)
{
    if (!ConfigListHasKey(defaults, key))
        return std::nullopt;
    const QString text = ConfigListValue(defaults, key);
    if (auto value = TryStrToInt(text))
        return value;
    ShowAlert(QStringLiteral("A konfigurációs fájl %1 beállítása nem egész szám: \"%2\"! Az alapértelmezett érték "
                             "marad érvényben.")
                  .arg(key, text));
    return std::nullopt;
}

} // namespace

TmdiMain::TmdiMain(MainWindowOptions options)
    : m_options(std::move(options)),
      m_themes(m_options.themes ? m_options.themes : &themes::themeServices())
{
    setObjectName(QStringLiteral("mdiMain"));
    setWindowTitle(QStringLiteral("Korvel"));

    m_mdi = new QMdiArea(this);
    m_mdi->setBackground(Qt::white);
    // A child window is never squeezed below its minimum size: the work area
    // scrolls to it instead.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (QScrollBar *bar : {m_mdi->horizontalScrollBar(), m_mdi->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &TmdiMain::centreLogo);   // scrolling moves it too
    WorkAreaFollowsFocus(m_mdi);
    setCentralWidget(m_mdi);
    m_image = new QLabel(m_mdi->viewport());
    m_image->setObjectName(QStringLiteral("Image"));
    m_image->setPixmap(korvelLogo());
    m_image->adjustSize();
    m_image->lower();
    m_mdi->viewport()->installEventFilter(this);

    m_panel0 = new QLabel(QStringLiteral("Korvel raktárnyilvántartó rendszer"), this);
    // 650 pixels while there is room; in a narrower window this panel gives
    // way, so the clock beside it is always shown whole.
    m_panel0->setMaximumWidth(650);
    m_panel0->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_panel1 = new QLabel(this);
    m_panel1->setMinimumWidth(120);
    statusBar()->addWidget(m_panel0, 1);
    statusBar()->addWidget(m_panel1);

    m_timer = new QTimer(this);
    m_timer->setInterval(999);
    connect(m_timer, &QTimer::timeout, this, &TmdiMain::TimerStatusBarTimer);
    m_timer->start();

    buildMenu();
    MenuShortcutsFirst(this);
    EscapeClosesPopupsFirst();
    resize(1000, 700);
}

TmdiMain::~TmdiMain()
{
    if (!m_created)
        return;
    // FormDestroy
    try {
        ConfigSession store(ConfigFile);
        WriteConfigInteger(kDefaults, kSkin, m_appearance->tag());
        store.close();
    } catch (const std::exception &e) {
        warnNotSaved(e);
    }
}

void TmdiMain::buildMenu()
{
    for (const MenuDef &def : mainMenuTable()) {
        QMenu *menu = menuBar()->addMenu(def.caption);
        for (const MenuCommand &command : def.items) {
            if (command.isSeparator()) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(command.rowText());
            action->setObjectName(command.handler);
            action->setShortcut(command.shortcut);
            const auto custom = m_options.windows.find(command.handler);
            const WindowFactory create = custom != m_options.windows.end() ? custom->second : command.create;
            action->setEnabled(command.mode == OpenMode::Quit || create);
            MenuCommand bound = command;
            bound.create = create;
            connect(action, &QAction::triggered, this, [this, bound] { runCommand(bound); });
        }
    }
    m_felulet = menuBar()->addMenu(QStringLiteral("Felület"));
    m_felulet->setObjectName(QStringLiteral("mnuFelulet"));
    m_appearance = new AppearanceMenu(m_felulet, *m_themes, this);
    connect(m_appearance, &AppearanceMenu::appearanceChanged, this, &TmdiMain::repaintAll);
}

QAction *TmdiMain::menuAction(const QString &handler) const
{
    return menuBar()->findChild<QAction *>(handler);
}

QLabel *TmdiMain::statusPanel(int index) const
{
    return index == 0 ? m_panel0 : index == 1 ? m_panel1 : nullptr;
}

int TmdiMain::FormCreate()
{
    if (!checkStartup() || !readConfiguration())
        return 1;
    m_appearance->build();
    try {
        if (!connectDatabase() || !dblayout::CheckAfterConnect(DM->conDB, m_connection.database))
            return 1;
    } catch (const std::exception &e) {
        // A termination signal stopped the start: the program ends as a
        // signal ends it anywhere, with nothing shown and exit code 0.
        if (!stoppedBySignal(e))
            throw;
        shell::requestApplicationEnd();
        return 0;
    }
    m_created = true;   // from here on SKIN is written back at close

    runLogin();
    if (shell::applicationEndRequested())
        return 0;   // no login: nothing more is read from the database

    try {
        engine::BindEngineStatements(*DM);
    } catch (const std::exception &e) {
        showError(e);
    }
    loadCompanySettings();
    setFont(QApplication::font());
    return 0;
}

// Start-up has made sure of these; the main window checks them again.
bool TmdiMain::checkStartup()
{
    if (m_options.arguments.size() != 1) {
        showStartupFailure(QStringLiteral("Hibás paraméterlista!!!!"));
        return false;
    }
    ProgDir = QString::fromLocal8Bit(qgetenv("HOME")) + QStringLiteral("/.korvel");
    ConfigFile = ProgDir + QLatin1Char('/') + m_options.arguments.first();
    if (!QDir::setCurrent(ProgDir)) {
        showStartupFailure(QStringLiteral("Nem sikerült a munkakönyvtárat beállítani: %1").arg(ProgDir));
        return false;
    }
    if (!QFile::exists(ConfigFile)) {
        showStartupFailure(QStringLiteral("Nem létező konfigurációs fájl: ") + ConfigFile + QStringLiteral("!"));
        return false;
    }
    return true;
}

// Connection parameters, administrator mode, appearance and barcode positions.
bool TmdiMain::readConfiguration()
{
    try {
        ConfigSession store(ConfigFile);
        QStringList list;
        ReadConfigSection(kDatabase, list);
        m_connection.database = ConfigListValue(list, QStringLiteral("DATABASE"));
        m_connection.userName = ConfigListValue(list, QStringLiteral("USERNAME"));
        m_connection.password = ConfigListValue(list, QStringLiteral("PASSWORD"));
        AdminMode = ConfigListHasKey(list, QStringLiteral("ADMIN"));

        list.clear();
        ReadConfigSection(kDefaults, list);
        if (const auto skin = integerSetting(list, kSkin))
            m_appearance->applyStored(*skin);

        const struct {
            QString key;
            qint32 *target;
            qint32 fallback;
        } positions[] = {
            {QStringLiteral("BARKODSTARTPOS"), &BarkodStartPos, 1},
            {QStringLiteral("BARKODENDPOS"), &BarkodEndPos, 13},
        };
        for (const auto &p : positions) {
            if (const auto value = integerSetting(list, p.key)) {
                *p.target = *value;
            } else {
                *p.target = p.fallback;
                if (!ConfigListHasKey(list, p.key))
                    WriteConfigInteger(kDefaults, p.key, p.fallback);
            }
        }
        try {
            store.close();
        } catch (const std::exception &e) {
            warnNotSaved(e);
        }
        return true;
    } catch (const std::exception &e) {
        showStartupFailure(errorText(e));
        return false;
    }
}

bool TmdiMain::connectDatabase()
{
    try {
        DM->conDB.open(m_connection);
        return true;
    } catch (const std::exception &e) {
        if (stoppedBySignal(e))
            throw;   // not a failure to tell
        // Every parameter but the password.
        const QStringList params = {
            QStringLiteral("DATABASE=") + m_connection.database,
            QStringLiteral("USER_NAME=") + m_connection.userName,
            QStringLiteral("SQLDialect=") + QString::number(m_connection.dialect),
        };
        // The error text, a line feed and carriage return, then one parameter a line.
        showStartupFailure(errorText(e) + QStringLiteral("\n\r") + params.join(QLatin1Char('\n')));
        return false;
    }
}

bool TmdiMain::runLogin()
{
    try {
        return m_options.login ? m_options.login() : defaultLogin();
    } catch (const std::exception &e) {
        showError(e);
        shell::requestApplicationEnd();
        return false;
    }
}

void TmdiMain::runCommand(const MenuCommand &command)
{
    runGuarded([&] {
        switch (command.mode) {
        case OpenMode::Quit:
            close();
            break;
        case OpenMode::Modal:
            openModal(command.create);
            break;
        case OpenMode::Child:
            openChild(command.create);
            break;
        }
    });
}

// A new, independent child window on every click; it frees itself when closed.
void TmdiMain::openChild(const WindowFactory &create)
{
    if (!create)
        return;
    QWidget *window = create(this);
    if (!window)
        return;
    ShowChildWindow(window, m_mdi);
}

void TmdiMain::openModal(const WindowFactory &create)
{
    if (!create)
        return;
    QPointer<QWidget> window = create(this);
    if (auto *dialog = qobject_cast<QDialog *>(window.data()))
        dialog->exec();
    delete window.data();
}

// SkinMenuClick: every child repainted, then the frame.
void TmdiMain::repaintAll()
{
    for (QMdiSubWindow *child : m_mdi->subWindowList()) {
        child->repaint();
        QCoreApplication::processEvents();
    }
    repaint();
}

// FormResize: the logo stays in the middle of the client area.
void TmdiMain::centreLogo()
{
    const QSize area = m_mdi->viewport()->size();
    const QSize image = m_image->size();
    m_image->move(int(std::lrint((area.width() - image.width()) / 2.0)),
                  int(std::lrint((area.height() - image.height()) / 2.0)));
    update();
}

bool TmdiMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mdi->viewport() && event->type() == QEvent::Resize)
        centreLogo();
    return QMainWindow::eventFilter(watched, event);
}

void TmdiMain::TimerStatusBarTimer()
{
    const QLocale locale = applocale::locale();
    const QDateTime now = appclock::now();   // one reading: date and time always agree
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));   // the time zone
    m_panel1->setText(locale.toString(now.date(), locale.dateFormat(QLocale::ShortFormat)) + QLatin1Char(' ')
                      + locale.toString(now.time(), timeFormat.trimmed()));
    m_panel1->setMinimumWidth(std::max(120, m_panel1->sizeHint().width()));   // never cut
}

void TmdiMain::loadCompanySettings()
{
    LoadCegAdatok();   // shows its own error box and lets start-up go on
}
