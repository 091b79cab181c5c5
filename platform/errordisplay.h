#pragma once

// The application's default display of an error that a user action raised:
// a message box captioned with the application's title, an error icon and OK,
// shown through the dialog service.

#include <QString>

#include <exception>
#include <functional>

// The caption of message boxes that have no title of their own.
inline const QString kApplicationTitle = QStringLiteral("Korvel 1.0");
QString applicationTitle();

// The text of an error: our errors carry their Hungarian message in what() as UTF-8.
QString errorText(const std::exception &error);

void showError(const QString &text);
void showError(const std::exception &error);

// Runs a user action; an exception it raises is shown and goes no further.
// Run after an action's commit (a change handler a reset fires), it is one of
// that action's follow-ups (platform/followups.h).
void runGuarded(const std::function<void()> &action);
