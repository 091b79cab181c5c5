#pragma once

// TDropDownCalendar: the settings a date picker gives the month calendar it
// drops down. Changes take effect at the next drop-down.

#include "widgets/kavdaycells.h"
#include "widgets/kavtypes.h"

#include <QString>

class TKavCalendar;

struct TDropDownCalendar {
    TDropDownCalendar();

    int Width = 0;  // size requests, 0 = none; the drop-down opens at the
    int Height = 0; // calendar's natural size in any case
    TColor CalendarColor = clWhite;
    TColor TodayLabelColor = clWhite;
    QString TodayLabelCaption = QStringLiteral("Today:");
    TAlignment TodayLabelAlignment = TAlignment::taCenter;
    TDoW FirstDayOfWeek = dowMonday;
    TColor HeaderColor = 0xA70000;
    QString Hint;
    Qt::CursorShape Cursor = Qt::ArrowCursor;
    TKavFont MonthFont;
    TKavFont YearFont;
    TKavFont TodayLabelFont;
    TKavFont DayNamesFont;
    TKavFont TodayFont;
    TKavFont MonthDayFont;
    TKavFont OtherDayFont;
    bool GraphicToday = true;
    TColor SpecialDaysColor = clRed;
    TDoWSet SpecialDays = 0;

    // Copies the settings into a freshly made calendar: the size requests,
    // the plain settings that differ from the calendar's, then all fonts.
    void ApplyTo(TKavCalendar &calendar) const;
};
