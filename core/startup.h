#pragma once

// Program start-up: the command line, the per-user directory "~/.korvel" and
// its "temp" directory, a default configuration when the named one is
// missing, TEMPPATH and the application font, then the data module and the
// main window. RunStartup returns the program's exit code.

#include "platform/errordisplay.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>


// Where the set-up command leaves installation settings for new
// configurations: section [Database], keys USERNAME (the database user,
// "SYSDBA" when missing) and PASSWORD (its password). The file is readable by
// the group of the program's users only.
inline const QString kInstallDefaultsFile = QStringLiteral("/etc/korvel/defaults.ini");
inline const QString kDefaultDatabaseFile = QStringLiteral("/var/korvel/storage.gdb");

struct StartupOptions {
    QStringList arguments;          // the command-line arguments after the program name
    QString homeDir;                // $HOME
    QString defaultDatabaseFile = kDefaultDatabaseFile;
    QString installDefaultsFile = kInstallDefaultsFile;
    // Sets the application font (QApplication::setFont in the program);
    // QGuiApplication::setFont when empty.
    std::function<void(const QFont &)> setApplicationFont;
    // Creates and shows the main window, runs the event loop and returns the
    // exit code. Called while the data module (DM) exists. When empty,
    // start-up ends after creating the data module with exit code 0.
    std::function<int()> runMainWindow;
};

// The options of a real run: HOME from the environment.
StartupOptions DefaultStartupOptions(const QStringList &arguments);

int RunStartup(const StartupOptions &options);

// The database login a new configuration gets.
struct InstallationLogin {
    QString userName = QStringLiteral("SYSDBA");
    QString password;
};

// Writes a new configuration with the ten keys in their order and closes it.
void WriteDefaultIni(const QString &fileName, const QString &database, const QString &tempPath, int fontSize,
                     const QString &fontName, const InstallationLogin &login);

// The login for new configurations from the installation settings file. A
// missing file is an installation that set nothing: "SYSDBA" and an empty
// password. A file that exists but cannot be read (the user is not in the
// group of the program's users) throws std::runtime_error with a Hungarian
// message saying so: a configuration without the password would never work.
InstallationLogin ReadInstallationLogin(const QString &defaultsFile);
