#pragma once

// The main window: a multiple-document frame with the program's menu, the
// "Felület" appearance menu, a status bar with a clock and the centred logo.
// Creating it (FormCreate) finishes start-up: configuration, connection,
// login, the engine's statements, the company settings.

#include "platform/database.h"
#include "shell/mainmenu.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <map>

class AppearanceMenu;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;

namespace themes { class ThemeServices; }

struct MainWindowOptions {
    QStringList arguments;                        // the command-line arguments after the program name
    themes::ThemeServices *themes = nullptr;      // the program's theme service unless given
    std::function<bool()> login;                  // the login dialog unless given; true: logged in
    std::map<QString, WindowFactory> windows;     // handler name -> window, replacing the menu table's
};

class TmdiMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TmdiMain(MainWindowOptions options = {});
    ~TmdiMain() override;   // FormDestroy: writes SKIN back

    // Steps of creation in order; 0 when the window is ready (also after a
    // login that ended the program), 1 when the program must end with exit code 1.
    int FormCreate();

    QMdiArea *mdiArea() const { return m_mdi; }
    QMenu *mnuFelulet() const { return m_felulet; }
    AppearanceMenu *appearance() const { return m_appearance; }
    QLabel *statusPanel(int index) const;
    QLabel *logo() const { return m_image; }

    // The menu item of a handler ("Kszlet1Click"), or nullptr.
    QAction *menuAction(const QString &handler) const;

    void TimerStatusBarTimer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool checkStartup();
    bool readConfiguration();
    bool connectDatabase();
    bool runLogin();
    void buildMenu();
    void runCommand(const MenuCommand &command);
    void openChild(const WindowFactory &create);
    void openModal(const WindowFactory &create);
    void repaintAll();
    void centreLogo();
    void loadCompanySettings();

    MainWindowOptions m_options;
    themes::ThemeServices *m_themes;
    QMdiArea *m_mdi = nullptr;
    QLabel *m_image = nullptr;
    QLabel *m_panel0 = nullptr;
    QLabel *m_panel1 = nullptr;
    QTimer *m_timer = nullptr;
    QMenu *m_felulet = nullptr;
    AppearanceMenu *m_appearance = nullptr;
    db::ConnectionParams m_connection;
    bool m_created = false;
};
