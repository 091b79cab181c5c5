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

// Without TZ the C library looks at /etc/localtime again for every local time
// it converts: one file-system call for each time stamp a query reads, most of
// a large query's own CPU time. Naming that file in TZ keeps the same zone and
// reads it once. Call at start-up before any thread starts; nothing happens
// when TZ is set or the file is missing.
void readTimeZoneOnce();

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
