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

} // namespace applocale
