/*
 * Tests for the TKavCalendar widget under a fixed clock and a Hungarian locale. The fixture builds
 * a fresh calendar for each test, records its click, double-click and date-changed signals as
 * strings in the order they fire, and a DialogRecorder collects error messages. Parameterized
 * suites cover the 6 by 7 day cells for different week starts, clicks on cells and on the today
 * line, typing into the year edit, picking a month from the popup, and the colours drawn in cells.
 * Other tests check the defaults, that writing a date drops the time, and how cell and widget
 * sizes follow the fonts.
 */
#include "platform/clock.h"
#include "tests/support/recordingdialogs.h"
#include "widgets/kavcalendar.h"
#include "widgets/kavdaygrid.h"
#include "widgets/kavdatetext.h"
#include "widgets/kavpopup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Readable failure output
void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
// Dates print in ISO form in failure messages.
void PrintTo(const QDate &date, std::ostream *os) { *os << date.toString(Qt::ISODate).toStdString(); }

namespace {

// The fixed today: a Wednesday, so with a Monday start it falls in column 2 of week 2.
const QDate Today(2021, 2, 10);

class CalendarTest : public ::testing::Test {
protected:
    // The clock and locale are set before the calendar is built, so its first date is Today and
    // its month names are Hungarian.
    void SetUp() override
    {
        appclock::setNowFunction([] { return QDateTime(Today, QTime(10, 0)); });
        applocale::setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
        calendar = std::make_unique<TKavCalendar>();
        QObject::connect(calendar.get(), &TKavCalendar::OnClick, [this] { events << "Click"; });
        QObject::connect(calendar.get(), &TKavCalendar::OnDblClick, [this] { events << "DblClick"; });
        QObject::connect(calendar.get(), &TKavCalendar::OnDateChanged, [this] { events << "DateChanged"; });
    }
    // The calendar is destroyed first, then the clock and locale go back to their defaults for the
    // next test.
    void TearDown() override
    {
        calendar.reset();
        appclock::setNowFunction({});
        applocale::resetLocale();
    }
    // Clicks and key presses need an active window; if it never becomes active the ASSERT records
    // a fatal failure.
    void showActive()
    {
        calendar->show();
        calendar->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(calendar.get()));
    }
    // Columns run 0 to 6, row 0 holds the day names and rows 1 to 6 the weeks; the click lands on
    // the cell's centre.
    void clickCell(int column, int row)
    {
        TKavDayGrid *grid = calendar->DayGrid();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(column, row).center());
    }

    DialogRecorder dialogs;
    std::unique_ptr<TKavCalendar> calendar;
    QStringList events;
};

// One expected layout: the week start, the clock's date, the first week cell's date and how many
// of the 42 week cells fall into each kind.
struct CellsCase {
    TDoW first;
    QDate today;
    QDate firstCell;
    int earlier, thisMonth, todays, later;
};

class CalendarCells : public CalendarTest, public ::testing::WithParamInterface<CellsCase> {};

TEST_P(CalendarCells, FebruaryOf2021)
{
    const CellsCase c = GetParam();
    appclock::setNowFunction([&c] { return QDateTime(c.today, QTime(10, 0)); });
    // Two real date changes after the test's clock is installed; their events are cleared so the
    // check at the end covers only SetFirstDayOfWeek.
    calendar->SetDate(QDate(2021, 2, 11));
    calendar->SetDate(QDate(2021, 2, 10));
    events.clear();
    calendar->SetFirstDayOfWeek(c.first);

    const TDayCells &cells = calendar->Cells();
    EXPECT_EQ(cells.at(0, 1).Date, c.firstCell);
    // Counters indexed by each cell's Kind, one per kind value.
    int kinds[4] = {};
    QDate expected = c.firstCell;
    for (int row = 1; row <= 6; ++row)
        for (int column = 0; column < 7; ++column) {
            const TDayCell &cell = cells.at(column, row);
            EXPECT_EQ(cell.Date, expected);
            EXPECT_EQ(cell.DayOfWeek, columnDay(c.first, column));
            EXPECT_EQ(cell.Selected, cell.Date == QDate(2021, 2, 10));
            ++kinds[cell.Kind];
            expected = expected.addDays(1);
        }
    EXPECT_EQ(kinds[dkEarlier], c.earlier);
    EXPECT_EQ(kinds[dkThisMonth], c.thisMonth);
    EXPECT_EQ(kinds[dkToday], c.todays);
    EXPECT_EQ(kinds[dkLater], c.later);
    EXPECT_TRUE(events.isEmpty()); // FirstDayOfWeek fires nothing
}

// With a Monday start February 1 is the first cell, 27 ordinary days plus today fill February and
// 14 March days fill the last two weeks; a Sunday start puts January 31 in front and leaves 13
// March days. With the clock on March 10 that day sits among the later cells, so no cell is today
// and February has all 28 days.
INSTANTIATE_TEST_SUITE_P(FirstDay, CalendarCells,
                         ::testing::Values(CellsCase{dowMonday, Today, QDate(2021, 2, 1), 0, 27, 1, 14},
                                           CellsCase{dowSunday, Today, QDate(2021, 1, 31), 1, 27, 1, 13},
                                           // today shown as a day of the next month: no today cell
                                           CellsCase{dowMonday, QDate(2021, 3, 10), QDate(2021, 2, 1), 0, 28, 0, 14}));

TEST_F(CalendarTest, Defaults)
{
    EXPECT_EQ(calendar->Date(), Today);
    // The assertions pin the byte order: the stored 0xA70000 must convert to QColor(0, 0, 167),
    // and the header panel is painted in that colour.
    EXPECT_EQ(calendar->HeaderColor(), 0xA70000);
    EXPECT_EQ(toQColor(calendar->HeaderColor()), QColor(0, 0, 167));
    EXPECT_EQ(calendar->HeaderPanel()->palette().color(QPalette::Window), QColor(0, 0, 167));
    EXPECT_EQ(calendar->CalendarColor(), clWhite);
    EXPECT_EQ(calendar->TodayLabelColor(), clWhite);
    EXPECT_EQ(calendar->FirstDayOfWeek(), dowMonday);
    EXPECT_EQ(calendar->SpecialDays(), 0);
    EXPECT_EQ(calendar->SpecialDaysColor(), clRed);
    EXPECT_TRUE(calendar->GraphicToday());
    EXPECT_EQ(calendar->BorderStyle(), TBorderStyle::bsRaisedPanel);
    EXPECT_TRUE(calendar->TabStop());
    EXPECT_EQ(calendar->TodayLabelCaption(), "Today:");
    // The today line pads the caption and the Hungarian date form with one space at each end.
    EXPECT_EQ(calendar->TodayLabel()->text(), " Today: 2021. 02. 10. ");
    EXPECT_EQ(calendar->MonthButton()->text(), "Február");
    EXPECT_EQ(calendar->YearEdit()->text(), "2021");

    struct FontCase {
        const TKavFont &font;
        TColor color;
        bool bold;
    };
    for (const FontCase &f : {FontCase{calendar->MonthFont(), clWhite, true}, FontCase{calendar->YearFont(), clWhite, true},
                              FontCase{calendar->TodayLabelFont(), clBlack, true},
                              FontCase{calendar->DayNamesFont(), clBlack, true},
                              FontCase{calendar->TodayFont(), clBlue, false},
                              FontCase{calendar->MonthDayFont(), clBlack, false},
                              FontCase{calendar->OtherDayFont(), clSilver, false}}) {
        EXPECT_EQ(f.font.Color, f.color);
        EXPECT_EQ(f.font.Font.bold(), f.bold);
    }
    const QFont monthDay = calendar->MonthDayFont().Font;
    const QFont otherDay = calendar->OtherDayFont().Font;
    // A font sized in pixels reports a point size of -1, so the two-point difference is checked
    // only when the month-day font has a point size.
    if (monthDay.pointSizeF() > 0) {
        EXPECT_DOUBLE_EQ(otherDay.pointSizeF(), monthDay.pointSizeF() - 2);
    }
}

struct ClickCase {
    const char *name;
    QDate before;
    int column, row; // -1: the today line
    QDate after;
    QStringList events;
};

class CalendarClicks : public CalendarTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(CalendarClicks, FireTheirEventsOnce)
{
    const ClickCase c = GetParam();
    calendar->SetDate(c.before);
    showActive();
    events.clear();

    // Clicking the today label stands for a click on the today line.
    if (c.column < 0) {
        QTest::mouseClick(calendar->TodayLabel(), Qt::LeftButton);
    } else {
        clickCell(c.column, c.row);
    }

    EXPECT_EQ(calendar->Date(), c.after);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(calendar->MonthButton()->text(), longMonthName(c.after.month()));
}

// Column 0 of week 5 is March 1, so that click changes the date and fires DateChanged after Click;
// the selected day and the day-name row fire Click alone. The today line fires DateChanged even
// when the date is already today.
INSTANTIATE_TEST_SUITE_P(
    Cells, CalendarClicks,
    ::testing::Values(
        // February 2021 starts on a Monday: the 10th is column 2 of week 2, March 1st column 0 of week 5
        ClickCase{"SelectedDay", Today, 2, 2, Today, {"Click"}},
        ClickCase{"NextMonthDay", Today, 0, 5, QDate(2021, 3, 1), {"Click", "DateChanged"}},
        ClickCase{"DayNameRow", Today, 3, 0, Today, {"Click"}},
        ClickCase{"TodayLineOnToday", Today, -1, -1, Today, {"Click", "DateChanged"}},
        ClickCase{"TodayLineElsewhere", QDate(2020, 7, 4), -1, -1, Today, {"Click", "DateChanged"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CalendarTest, DoubleClickOnADayFiresDblClick)
{
    showActive();
    clickCell(4, 3);
    // clickCell first selects the 19th, column 4 of week 3, firing Click and DateChanged; the
    // double click at the same point adds only DblClick.
    QTest::mouseDClick(calendar->DayGrid(), Qt::LeftButton, {}, calendar->DayGrid()->cellRect(4, 3).center());
    EXPECT_EQ(events, QStringList({"Click", "DateChanged", "DblClick"}));
    EXPECT_EQ(calendar->Date(), QDate(2021, 2, 19));
}

TEST_F(CalendarTest, WritingDateKeepsTheDayOnly)
{
    calendar->SetDate(QDateTime(QDate(2021, 5, 6), QTime(15, 30)));
    // The second write differs only in the time, so it fires no second DateChanged.
    calendar->SetDate(QDateTime(QDate(2021, 5, 6), QTime(8, 0)));
    EXPECT_EQ(calendar->Date(), QDate(2021, 5, 6));
    EXPECT_EQ(events, QStringList{"DateChanged"});
}

struct YearCase {
    const char *name;
    QDate before;
    QString typed;
    int key; // 0: leave the edit
    Qt::KeyboardModifiers modifiers;
    QString yearText;
    QDate after;
    bool keepsFocus;
    QStringList errors;
};

class CalendarYearEdit : public CalendarTest, public ::testing::WithParamInterface<YearCase> {};

TEST_P(CalendarYearEdit, AppliesOnlyValidYears)
{
    const YearCase c = GetParam();
    calendar->SetDate(c.before);
    showActive();
    QLineEdit *edit = calendar->YearEdit();
    edit->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(edit->hasFocus());
    events.clear();

    // Selecting all makes the typed text replace the shown year.
    edit->selectAll();
    QTest::keyClicks(edit, c.typed);
    if (c.key) {
        QTest::keyClick(edit, Qt::Key(c.key), c.modifiers);
    } else {
        // Moving focus to the day grid with a tab reason stands for leaving the edit.
        calendar->DayGrid()->setFocus(Qt::TabFocusReason);
    }

    EXPECT_EQ(edit->text(), c.yearText);
    EXPECT_EQ(calendar->Date(), c.after);
    EXPECT_EQ(edit->hasFocus(), c.keepsFocus);
    // DateChanged fires exactly once when a new year was applied and not at all otherwise.
    EXPECT_EQ(events.count("DateChanged"), c.after != c.before ? 1 : 0);
    EXPECT_EQ(dialogs.texts(), c.errors);
    if (!c.keepsFocus) {
        // Once the edit has lost focus its base colour is the header colour checked in Defaults.
        EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0, 0, 167));
    }
}

// Return or leaving the edit applies a four-digit year; "24", "0999" and "20x1" are rejected
// without a message and the text goes back to 2021. The keypad Enter neither applies nor leaves,
// and Escape restores the text while the edit keeps focus. Moving February 29, 2020 into 2021
// fails with a message, and both date and text stay on 2020.
INSTANTIATE_TEST_SUITE_P(
    Keys, CalendarYearEdit,
    ::testing::Values(
        YearCase{"TwoDigitsAndLeave", Today, "24", 0, {}, "2021", Today, false, {}},
        YearCase{"ValidAndReturn", Today, "2025", Qt::Key_Return, {}, "2025", QDate(2025, 2, 10), false, {}},
        YearCase{"ValidAndLeave", Today, "1999", 0, {}, "1999", QDate(1999, 2, 10), false, {}},
        YearCase{"KeypadEnterDoesNothing", Today, "2025", Qt::Key_Enter, Qt::KeypadModifier, "2025", Today, true, {}},
        YearCase{"EscapeRestores", Today, "2025", Qt::Key_Escape, {}, "2021", Today, true, {}},
        YearCase{"BelowRange", Today, "0999", Qt::Key_Return, {}, "2021", Today, false, {}},
        YearCase{"NotANumber", Today, "20x1", 0, {}, "2021", Today, false, {}},
        YearCase{"SameYear", Today, "2021", Qt::Key_Return, {}, "2021", Today, false, {}},
        YearCase{"LeapDayIntoCommonYear", QDate(2020, 2, 29), "2021", Qt::Key_Return, {}, "2020", QDate(2020, 2, 29),
                 false, {"Invalid argument to date encode"}}),
    [](const auto &info) { return std::string(info.param.name); });

struct MonthCase {
    const char *name;
    QDate before;
    int month;
    QDate after;
    QStringList errors;
};

class CalendarMonthPopup : public CalendarTest, public ::testing::WithParamInterface<MonthCase> {};

TEST_P(CalendarMonthPopup, ChoosesTheMonthAndKeepsTheDay)
{
    const MonthCase c = GetParam();
    calendar->SetDate(c.before);
    showActive();
    events.clear();

    QStringList shownMonths;
    // The zero-delay timer fires while the click on the month button has not yet returned and the
    // popup is open; it reads the twelve captions from the buttons named BT1 to BT12, then clicks
    // the chosen month.
    QTimer::singleShot(0, [&] {
        QWidget *popup = TKavPopupForm::Topmost();
        ASSERT_NE(popup, nullptr);
        for (int month = 1; month <= 12; ++month)
            shownMonths << popup->findChild<QToolButton *>(QStringLiteral("BT%1").arg(month))->text();
        QTest::mouseClick(popup->findChild<QToolButton *>(QStringLiteral("BT%1").arg(c.month)), Qt::LeftButton);
    });
    QTest::mouseClick(calendar->MonthButton(), Qt::LeftButton);

    // After the click returns no popup is left open.
    EXPECT_EQ(TKavPopupForm::Topmost(), nullptr);
    EXPECT_EQ(shownMonths.first(), "Január");
    EXPECT_EQ(shownMonths.last(), "December");
    EXPECT_EQ(calendar->Date(), c.after);
    EXPECT_EQ(events.count("DateChanged"), c.after != c.before ? 1 : 0);
    EXPECT_EQ(dialogs.texts(), c.errors);
    EXPECT_EQ(calendar->MonthButton()->text(), longMonthName(c.after.month()));
}

// April has no 31st, so moving March 31 there shows the error and keeps the date.
INSTANTIATE_TEST_SUITE_P(
    Months, CalendarMonthPopup,
    ::testing::Values(MonthCase{"ExistingDay", QDate(2021, 3, 15), 4, QDate(2021, 4, 15), {}},
                      MonthCase{"MissingDay", QDate(2021, 3, 31), 4, QDate(2021, 3, 31),
                                {"Invalid argument to date encode"}}),
    [](const auto &info) { return std::string(info.param.name); });

struct DrawCase {
    const char *name;
    int column, row;
    bool graphicToday;
    QList<QColor> present;
    QList<QColor> absent;
};

class CalendarDrawing : public CalendarTest, public ::testing::WithParamInterface<DrawCase> {};

// Pixels of exactly the given colour inside the cell
int pixelsOf(const QImage &image, const QRect &cell, const QColor &color)
{
    // QRect's right and bottom are inclusive, hence the <= bounds.
    int count = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            count += image.pixelColor(x, y) == color ? 1 : 0;
    return count;
}

TEST_P(CalendarDrawing, ColoursTheDays)
{
    const DrawCase c = GetParam();
    calendar->SetDate(QDate(2021, 2, 11));
    // Saturday and Sunday become special days drawn in pure green, so green pixels mark a special
    // day of the month.
    calendar->SetSpecialDays(dowBit(dowSaturday) | dowBit(dowSunday));
    calendar->SetSpecialDaysColor(0x00FF00);
    calendar->SetGraphicToday(c.graphicToday);
    const auto big = [](TKavFont font) { // solid strokes, so the text shows pure font colours
        font.Font.setPixelSize(24);
        font.Font.setBold(true);
        return font;
    };
    calendar->SetTodayFont(big(calendar->TodayFont()));
    calendar->SetMonthDayFont(big(calendar->MonthDayFont()));
    calendar->SetOtherDayFont(big(calendar->OtherDayFont()));
    // grab renders the grid into an image without the widget being shown.
    const QImage image = calendar->DayGrid()->grab().toImage();
    const QRect cell = calendar->DayGrid()->cellRect(c.column, c.row);
    for (const QColor &color : c.present)
        EXPECT_GT(pixelsOf(image, cell, color), 0) << color.name().toStdString();
    for (const QColor &color : c.absent)
        EXPECT_EQ(pixelsOf(image, cell, color), 0) << color.name().toStdString();
}

// Green is the special-day colour set in the test and Ring the colour looked for around today.
// March 14th is a Sunday of the next month: it is drawn in silver, not in the special-day green.
// With GraphicToday off, today keeps its blue text but has no ring.
const QColor Green(0, 255, 0), Silver(192, 192, 192), Blue(0, 0, 255), Ring(254, 2, 2), Black(0, 0, 0);

// February 2021 from Monday: the 6th is column 5 of week 1, today (10th) column 2
// of week 2, the selected 11th column 3 of week 2, March 14th column 6 of week 6.
INSTANTIATE_TEST_SUITE_P(
    Cells, CalendarDrawing,
    ::testing::Values(DrawCase{"SpecialDayOfTheMonth", 5, 1, true, {Green}, {Black, Silver}},
                      DrawCase{"SpecialDayOfTheNextMonth", 6, 6, true, {Silver}, {Green}},
                      DrawCase{"TodayWithRing", 2, 2, true, {Blue, Ring}, {Green}},
                      DrawCase{"TodayWithoutRing", 2, 2, false, {Blue}, {Ring}},
                      DrawCase{"SelectedDay", 3, 2, true, {Black}, {Ring, Green}}),
    [](const auto &info) { return std::string(info.param.name); });

// Cell size: the widest and tallest of the day names and "00" in the day
// fonts, plus 6 and 2 pixels; the calendar's minimum size follows.
TEST_F(CalendarTest, LayoutFollowsTheFonts)
{
    // Two day-name sizes check that the cell size and minimum size are recomputed when a font
    // changes.
    for (int pixels : {12, 30}) {
        TKavFont dayNames = calendar->DayNamesFont();
        dayNames.Font.setPixelSize(pixels);
        calendar->SetDayNamesFont(dayNames);

        int w = 0, h = 0;
        const auto measure = [&](const QFont &font, const QString &text) {
            w = std::max(w, QFontMetrics(font).horizontalAdvance(text));
            h = std::max(h, QFontMetrics(font).height());
        };
        for (int d = 0; d < 7; ++d)
            measure(dayNames.Font, shortDayName(TDoW(d)));
        for (const TKavFont &f : {calendar->TodayFont(), calendar->MonthDayFont(), calendar->OtherDayFont()})
            measure(f.Font, "00");
        int monthWidth = 0;
        for (int m = 1; m <= 12; ++m)
            monthWidth = std::max(monthWidth, QFontMetrics(calendar->MonthFont().Font).horizontalAdvance(longMonthName(m)));
        const int yearWidth = QFontMetrics(calendar->YearFont().Font).horizontalAdvance("0000");
        const int todayHeight = QFontMetrics(calendar->TodayLabelFont().Font).height();

        // For example, if the widest text measures 20 pixels and the tallest 15, cells are 26 by
        // 17 and the grid 182 by 119.
        EXPECT_EQ(calendar->DayGrid()->colWidth(), w + 6);
        EXPECT_EQ(calendar->DayGrid()->rowHeight(), h + 2);
        EXPECT_EQ(calendar->GridWidth(), 7 * (w + 6));
        EXPECT_EQ(calendar->GridHeight(), 7 * (h + 2));
        EXPECT_EQ(calendar->HeaderMinWidth(), monthWidth + 10 + yearWidth + 10 + 30);
        EXPECT_EQ(calendar->minimumHeight(), calendar->HeaderHeight() + calendar->GridHeight() + todayHeight + 10);
        // The minimum width adds 5 to the wider of grid and header, and the widget's actual size
        // must not be smaller than its minimum.
        EXPECT_EQ(calendar->minimumWidth(), std::max(calendar->GridWidth(), calendar->HeaderMinWidth()) + 5);
        EXPECT_GE(calendar->width(), calendar->minimumWidth());
        EXPECT_GE(calendar->height(), calendar->minimumHeight());
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The application object is created before any widget and before gtest reads the arguments.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
