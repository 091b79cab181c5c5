#include "core/datamodule.h"
#include "core/startup.h"
#include "platform/clock.h"
#include "platform/qtdialogservice.h"
#include "shell/applicationend.h"
#include "shell/mainwindowfactory.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <csignal>
#include <memory>

int main(int argc, char **argv)
{
    // Before any thread starts, so that every thread inherits it.
    shell::blockTerminationSignals();
    // A write beyond the file-size limit fails with "File too large", which
    // the export reports, instead of ending the program and every open window.
    std::signal(SIGXFSZ, SIG_IGN);
    appclock::readTimeZoneOnce();
    QApplication app(argc, argv);
    // Qt's own dialogs and buttons speak Hungarian too ("Igen", "Nem", "Mégse").
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Hungarian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    dialogs::install(shell::quietAfterSignal(std::make_unique<dialogs::QtDialogService>()));
    // Ctrl+C and SIGTERM: the statement running is cancelled, then the event
    // loop rolls back, closes the connection and leaves.
    shell::catchTerminationSignals([] {
        if (DM) {
            DM->conDB.rollback();
            DM->conDB.close();
        }
    });

    StartupOptions options = DefaultStartupOptions(QApplication::arguments().mid(1));
    options.setApplicationFont = [](const QFont &font) { QApplication::setFont(font); };
    options.runMainWindow = [args = options.arguments] { return RunMainWindow(args); };
    // Every connection is closed when start-up returns; the client library is
    // shut down before anything else goes.
    shell::leaveProgram(RunStartup(options));
}
