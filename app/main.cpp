#include "core/startup.h"
#include "platform/qtdialogservice.h"
#include "shell/mainwindowfactory.h"

#include <QApplication>

#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    dialogs::install(std::make_unique<dialogs::QtDialogService>());

    StartupOptions options = DefaultStartupOptions(QApplication::arguments().mid(1));
    options.setApplicationFont = [](const QFont &font) { QApplication::setFont(font); };
    options.runMainWindow = [args = options.arguments] { return RunMainWindow(args); };
    return RunStartup(options);
}
