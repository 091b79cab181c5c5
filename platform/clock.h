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

} // namespace applocale
