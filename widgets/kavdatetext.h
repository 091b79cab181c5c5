#pragma once

// Date texts of the calendar and the date picker: the short date format, day
// and month names of the program's locale (applocale::locale()).

#include "widgets/kavdaycells.h"

#include <QDate>
#include <QString>

#include <optional>

// The years the calendar and the date picker work with, typed or picked.
constexpr int FirstCalendarYear = 1000;
constexpr int LastCalendarYear = 9999;
// A valid day of those years.
bool isCalendarDate(QDate date);

// The date in the locale's short date format.
QString shortDateText(QDate date);

// Reads a date typed in the short date format. Lenient: any of the separators
// . / - , and spaces between the numbers, leading zeros optional, a missing
// year means this year, a two-digit year lies within 50 years before and 49
// after this year. The fields follow the order of the short date format.
// Returns nothing when the text is not a valid date of the calendar's years.
std::optional<QDate> readShortDate(const QString &text);

// First character upper-cased, the rest unchanged.
QString capitalised(const QString &text);

// The capitalised abbreviated name of the weekday.
QString shortDayName(TDoW day);
// The capitalised full name of month 1 to 12.
QString longMonthName(int month);
