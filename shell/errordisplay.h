#pragma once

// The application's title and its default display of an error that a user
// action raised: a message box captioned with the title.

#include <QString>

#include <exception>

// "Korvel 1.0": the caption of message boxes that have no title of their own.
QString applicationTitle();

// The text of an error: the Hungarian message of our own errors, what() otherwise.
QString errorText(const std::exception &error);

// Shows the error's text (error icon, OK) through the dialog service.
void showError(const std::exception &error);
void showError(const QString &text);
