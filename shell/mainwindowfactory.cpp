#include "shell/mainwindowfactory.h"

#include "core/datamodule.h"
#include "masterdata/itempicker.h"
#include "shell/applicationend.h"
#include "stock/itempicker.h"
#include "shell/mdimain.h"

#include <QApplication>
#include <QScreen>

int RunMainWindow(const QStringList &arguments)
{
    // A termination signal stops what runs on the connection, the login included.
    const shell::SignalStopsWork stops(DM->conDB);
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
    // Stock windows pick items in the master item window's selection mode.
    stock::SetItemPicker([](QWidget *requester) { OpenItemPicker(requester); });
    mdiMain.show();
    return QApplication::exec();
}
