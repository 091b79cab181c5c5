#include "shell/mainwindowfactory.h"

#include "shell/applicationend.h"
#include "shell/mdimain.h"

#include <QApplication>
#include <QScreen>

int RunMainWindow(const QStringList &arguments)
{
    MainWindowOptions options;
    options.arguments = arguments;
    TmdiMain mdiMain(std::move(options));
    if (const int failure = mdiMain.FormCreate())
        return failure;
    if (shell::applicationEndRequested())
        return 0;   // the login ended the program
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = mdiMain.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        mdiMain.move(frame.topLeft());
    }
    mdiMain.show();
    return QApplication::exec();
}
