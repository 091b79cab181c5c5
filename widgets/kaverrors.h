#pragma once

// The date controls' errors go to the application's error display, the
// dialog service, and never escape into the event loop.

#include <QString>

#include <functional>

// Shows `text` as an error ("Hiba").
void showApplicationError(const QString &text);

// Runs a user action; an exception it raises is shown as an error and the
// control stays usable.
void runGuarded(const std::function<void()> &action);
