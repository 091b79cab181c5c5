#include "core/startup.h"
#include "platform/qtdialogservice.h"
#include "shell/mainwindowfactory.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Qt's own dialogs and buttons speak Hungarian too ("Igen", "Nem", "Mégse").
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Hungarian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    dialogs::install(std::make_unique<dialogs::QtDialogService>());

    StartupOptions options = DefaultStartupOptions(QApplication::arguments().mid(1));
    options.setApplicationFont = [](const QFont &font) { QApplication::setFont(font); };
    options.runMainWindow = [args = options.arguments] { return RunMainWindow(args); };
    return RunStartup(options);
}
