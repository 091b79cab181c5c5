#include "platform/clock.h"

#include <optional>

namespace appclock {
namespace {
std::function<QDateTime()> &nowFn()
{
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

QDateTime now()
{
    const auto &fn = nowFn();
    return fn ? fn() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setNowFunction(std::function<QDateTime()> fn)
{
    nowFn() = std::move(fn);
}

} // namespace appclock

namespace applocale {
namespace {
std::optional<QLocale> &stored()
{
    static std::optional<QLocale> l;
    return l;
}
} // namespace

QLocale locale()
{
    const auto &l = stored();
    return l ? *l : QLocale::system();
}

void setLocale(const QLocale &locale)
{
    stored() = locale;
}

void resetLocale()
{
    stored().reset();
}

QString longTimeFormat()
{
    QString format = locale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

QString dateTimeText(const QDateTime &dateTime)
{
    const QLocale l = locale();
    const QString date = l.toString(dateTime.date(), QLocale::ShortFormat);
    if (dateTime.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + l.toString(dateTime.time(), longTimeFormat());
}

} // namespace applocale
