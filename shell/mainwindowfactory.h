#pragma once

// How start-up creates the main window: StartupOptions::runMainWindow =
// [args] { return RunMainWindow(args); }.

#include <QStringList>

// Creates the main window (connection, login, company settings), shows it,
// runs the event loop and returns the program's exit code: 1 when creation
// failed, otherwise the event loop's (0 also when the login ended the program).
int RunMainWindow(const QStringList &arguments);
