/*
 * Builds the default fonts of a drop-down calendar's settings and copies those settings onto a
 * TKavCalendar. The constructor makes each of the seven fonts from a colour and a flag, the
 * other-day font made smaller. ApplyTo resizes only along a nonzero request, sets each plain value
 * only where it differs from the calendar's current one, and sets all fonts last.
 */
#include "widgets/dropdowncalendar.h"

#include "widgets/kavcalendar.h"

TDropDownCalendar::TDropDownCalendar()
    : MonthFont(makeFont(clWhite, true)),
      YearFont(makeFont(clWhite, true)),
      TodayLabelFont(makeFont(clBlack, true)),
      DayNamesFont(makeFont(clBlack, true)),
      TodayFont(makeFont(clBlue, false)),
      MonthDayFont(makeFont(clBlack, false)),
      OtherDayFont(smallerFont(makeFont(clSilver, false)))
{
}

void TDropDownCalendar::ApplyTo(TKavCalendar &c) const
{
    // Each dimension is set separately, so a zero request keeps that dimension as it is: Width 200
    // with Height 0 resizes to 200 wide at the current height.
    if (Height != 0)
        c.resize(c.width(), Height);
    if (Width != 0)
        c.resize(Width, c.height());
    if (CalendarColor != c.CalendarColor())
        c.SetCalendarColor(CalendarColor);
    if (FirstDayOfWeek != c.FirstDayOfWeek())
        c.SetFirstDayOfWeek(FirstDayOfWeek);
    if (HeaderColor != c.HeaderColor())
        c.SetHeaderColor(HeaderColor);
    if (Hint != c.toolTip())
        c.setToolTip(Hint);
    if (TodayLabelColor != c.TodayLabelColor())
        c.SetTodayLabelColor(TodayLabelColor);
    if (TodayLabelCaption != c.TodayLabelCaption())
        c.SetTodayLabelCaption(TodayLabelCaption);
    if (TodayLabelAlignment != c.TodayLabelAlignment())
        c.SetTodayLabelAlignment(TodayLabelAlignment);
    if (Cursor != c.Cursor())
        c.SetCursor(Cursor);
    if (GraphicToday != c.GraphicToday())
        c.SetGraphicToday(GraphicToday);
    if (SpecialDays != c.SpecialDays())
        c.SetSpecialDays(SpecialDays);
    if (SpecialDaysColor != c.SpecialDaysColor())
        c.SetSpecialDaysColor(SpecialDaysColor);
    // The fonts are set without comparing them with the calendar's own.
    c.SetMonthFont(MonthFont);
    c.SetYearFont(YearFont);
    c.SetTodayLabelFont(TodayLabelFont);
    c.SetDayNamesFont(DayNamesFont);
    c.SetTodayFont(TodayFont);
    c.SetMonthDayFont(MonthDayFont);
    c.SetOtherDayFont(OtherDayFont);
}
