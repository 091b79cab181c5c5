/*
 * Converts between dates and their texts in the program's locale. Writing uses the short date
 * format. Reading tries a lenient numeric parse first and the locale's own parser after it. Day
 * and month names come back capitalised.
 */
#include "widgets/kavdatetext.h"

#include "platform/clock.h"

#include <QRegularExpression>

bool isCalendarDate(QDate date)
{
    return date.isValid() && date.year() >= FirstCalendarYear && date.year() <= LastCalendarYear;
}

QString shortDateText(QDate date)
{
    return applocale::locale().toString(date, QLocale::ShortFormat);
}

namespace {

// "YMD", "DMY", "MDY" ... as the fields appear in the short date format.
QString fieldOrder(const QString &format)
{
    QString order;
    for (const QChar c : format) {
        // Each y, M or d of the format adds its field once, at its first appearance: "dd.MM.yyyy"
        // gives "DMY", "M/d/yy" gives "MDY".
        const QChar field = c == u'y' ? u'Y' : c == u'M' ? u'M' : c == u'd' ? u'D' : QChar();
        if (!field.isNull() && !order.contains(field))
            order += field;
    }
    // A format without all three fields falls back to year, month, day.
    return order.size() == 3 ? order : QStringLiteral("YMD");
}

int expandTwoDigitYear(int year)
{
    const int thisYear = appclock::today().year();
    const int windowStart = thisYear - 50;
    // The year is put in the century of the window's start and moved a century on if it falls
    // before it: with this year 2050 the window starts at 2000, so 5 becomes 2005 and 99 becomes
    // 2099.
    year += windowStart / 100 * 100;
    if (year < windowStart)
        year += 100;
    return year;
}

std::optional<QDate> readNumericDate(const QString &text, const QLocale &locale)
{
    static const QRegularExpression allowed(QStringLiteral("^[0-9./,\\-\\s]*$"));
    static const QRegularExpression separators(QStringLiteral("[./,\\-\\s]+"));
    if (!allowed.match(text).hasMatch())
        return std::nullopt;
    const QStringList numbers = text.split(separators, Qt::SkipEmptyParts);
    // Empty text yields no numbers and fails here.
    if (numbers.size() < 2 || numbers.size() > 3)
        return std::nullopt;
    // More than four digits can never be a calendar field, and the limit keeps toInt far from
    // overflow.
    for (const QString &n : numbers)
        if (n.size() > 4)
            return std::nullopt;

    QString order = fieldOrder(locale.dateFormat(QLocale::ShortFormat));
    if (numbers.size() == 2)
        order.remove(u'Y');
    int year = appclock::today().year();
    int month = 0;
    int day = 0;
    for (int i = 0; i < numbers.size(); ++i) {
        const int value = numbers[i].toInt();
        switch (order[i].unicode()) {
        case u'Y':
            // Only one or two digits are expanded: "05" becomes a year near this one, while "005"
            // is year 5 and fails the range check.
            year = numbers[i].size() <= 2 ? expandTwoDigitYear(value) : value;
            break;
        case u'M':
            month = value;
            break;
        default:
            day = value;
            break;
        }
    }
    // Impossible values such as month 13 or day 31 of April give an invalid QDate, which the check
    // rejects.
    const QDate date(year, month, day);
    if (!isCalendarDate(date))
        return std::nullopt;
    return date;
}

} // namespace

std::optional<QDate> readShortDate(const QString &text)
{
    const QLocale locale = applocale::locale();
    const QString trimmed = text.trimmed();
    if (auto date = readNumericDate(trimmed, locale))
        return date;
    // Formats that spell the month out
    const QDate date = locale.toDate(trimmed, QLocale::ShortFormat);
    if (isCalendarDate(date))
        return date;
    return std::nullopt;
}

QString capitalised(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

QString shortDayName(TDoW day)
{
    // TDoW counts from Monday = 0, Qt's day numbers from Monday = 1.
    return capitalised(applocale::locale().dayName(day + 1, QLocale::ShortFormat));
}

QString longMonthName(int month)
{
    return capitalised(applocale::locale().standaloneMonthName(month, QLocale::LongFormat));
}
