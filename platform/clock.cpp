/*
 * Keeps the program's clock and locale as process-wide settings in function-local statics. Each
 * can be replaced, and each falls back to the system's when unset. dateTimeText() formats through
 * the stored locale and caches the formats per thread.
 */
#include "platform/clock.h"

#include <QFileInfo>

#include <ctime>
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

void readTimeZoneOnce()
{
    // Nothing is done when TZ is already set or when the file does not exist.
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
    // tzset() makes the C library take up the new TZ at once.
    tzset();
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
    // 't' is the time-zone part of a Qt time format; trimming removes any space left at either
    // end.
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

QString dateTimeText(const QDateTime &dateTime)
{
    // A query shows a million of these: the formats are looked up once per
    // locale, and a run of stamps of one day formats its date once.
    struct Formats {
        QLocale locale;
        QString date;
        QString time;
        QDate lastDate;
        QString lastDateText;
    };
    // One cache per thread needs no lock, and a change of locale rebuilds it.
    thread_local std::optional<Formats> cache;
    const QLocale l = locale();
    if (!cache || cache->locale != l)
        cache = Formats{l, l.dateFormat(QLocale::ShortFormat), longTimeFormat(), {}, {}};
    const QDate day = dateTime.date();
    // An invalid day is always formatted again. The cache starts with an invalid day and an empty
    // text, which would otherwise be returned for it.
    if (day != cache->lastDate || !day.isValid()) {
        cache->lastDate = day;
        cache->lastDateText = l.toString(day, cache->date);
    }
    if (dateTime.time() == QTime(0, 0))
        return cache->lastDateText;
    return cache->lastDateText + QLatin1Char(' ') + l.toString(dateTime.time(), cache->time);
}

} // namespace applocale
