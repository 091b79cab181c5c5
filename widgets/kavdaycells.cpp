/*
 * Fills a six-week month grid by stepping back from the first of the month to the chosen first
 * weekday, then assigning 42 consecutive days in order.
 */
#include "widgets/kavdaycells.h"

TDoW dayOfWeek(QDate date)
{
    return static_cast<TDoW>(date.dayOfWeek() - 1); // Qt: Monday = 1 ... Sunday = 7
}

TDoW columnDay(TDoW first, int column)
{
    return static_cast<TDoW>((first + column) % 7);
}

void TDayCells::Update(QDate date, QDate today, TDoW firstDayOfWeek)
{
    QDate d(date.year(), date.month(), 1);
    while (dayOfWeek(d) != firstDayOfWeek)
        d = d.addDays(-1);
    for (auto &cell : m_cells) {
        cell.Date = d;
        cell.Selected = d == date;
        cell.Kind = d == today ? dkToday : dkThisMonth;
        // A day outside the shown month is earlier or later instead, even when it is today.
        if (d.month() != date.month())
            cell.Kind = d < date ? dkEarlier : dkLater;
        cell.DayOfWeek = dayOfWeek(d);
        d = d.addDays(1);
    }
}
