#pragma once

// Message boxes, number tests and null-safe conversions of database values,
// shared by every window. The boxes go through the dialog service, so this
// needs no Qt Widgets.

#include <QString>
#include <QVariant>

#include <optional>

// "Figyelem", OK, information icon (validation failures and success notices).
void ShowWarning(const QString &message);
// "Figyelem", OK, warning icon.
void ShowAlert(const QString &message);
// "Question?", Yes/No, No by default and on Escape; true only for Yes.
bool AskQuestion(const QString &question);

// The longest text a message box shows; longer texts are cut.
constexpr int kMaxMessageLength = 1000;

// Integer syntax: leading blanks, an optional sign, then decimal digits or
// hexadecimal digits after "$" or "0x"; nothing may follow. Signed 32 bits.
std::optional<qint32> TryStrToInt(const QString &text);
bool IsValidInteger(const QString &text);

// Floating-point syntax: optional blanks around, an optional sign, digits with
// one optional decimal separator, an optional exponent ("e"/"E", sign, digits).
std::optional<double> TryStrToFloat(const QString &text, QChar decimalSeparator, bool allowTrailingBlanks = true);
// With the locale's decimal separator (applocale::locale()).
bool IsValidFloat(const QString &text);

// Fixed-point text with 2 decimals, a point as separator, no grouping ("12.50").
QString FormatFixed2(double value);

// Null-safe conversions of database values.
QString VariantToStr(const QVariant &value);       // null: ""
double VariantToFloat(const QVariant &value);      // non-numeric: 0
// Integers and Booleans unchanged, floats rounded half to even, anything else 0.
// A value outside 32 bits throws ERangeError.
qint32 VariantToInt(const QVariant &value);
