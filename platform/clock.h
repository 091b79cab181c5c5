#pragma once

#include <QDateTime>
#include <QLocale>

#include <functional>

// The program's clock and locale. Tests replace them; the program uses the
// system's.
namespace appclock {

QDateTime now();
QDate today();
void setNowFunction(std::function<QDateTime()> fn); // empty function restores the system clock

} // namespace appclock

namespace applocale {

QLocale locale();
void setLocale(const QLocale &locale); // QLocale::system() by default
void resetLocale();

// The locale's long time format (with seconds) without its time-zone part.
QString longTimeFormat();
// A date and time as the program shows it everywhere: the short date followed
// by the long time, the time left off at midnight ("2024. 03. 02. 9:30:15",
// "2024. 03. 01." with the Hungarian formats).
QString dateTimeText(const QDateTime &dateTime);

} // namespace applocale
