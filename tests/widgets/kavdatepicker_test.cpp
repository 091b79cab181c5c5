/*
 * Tests for TKavDatePicker driven through a real, active window, with the clock fixed to Today and
 * a Hungarian locale so every expected text is stable. Each test builds a window with the picker
 * above a second line edit; moving focus to that edit is what makes the picker check its text. The
 * picker's signals are written in order into the events list, and dialogs records the messages
 * shown to the user. The dropDown helper queues its work on a zero-delay timer before clicking the
 * drop-down button, so that work runs while the calendar is open.
 */
#include "platform/clock.h"
#include "support/modaldialogs.h"
#include "tests/support/recordingdialogs.h"
#include "widgets/kavcalendar.h"
#include "widgets/kavdatepicker.h"
#include "widgets/kavdatetext.h"
#include "widgets/kavdaygrid.h"
#include "widgets/kavpopup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Lets gtest show QString values as quoted text in failure messages.
void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
// Prints dates as ISO text in failure messages.
void PrintTo(const QDate &date, std::ostream *os) { *os << date.toString(Qt::ISODate).toStdString(); }

namespace {

// The date the fixed clock reports; a new picker starts on it.
const QDate Today(2021, 2, 10);

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every read of the clock returns Today at 10:00, so the picker's first date does not
        // depend on the real day.
        appclock::setNowFunction([] { return QDateTime(Today, QTime(10, 0)); });
        // The Hungarian short date form gives the "2021. 02. 10." texts that the tests expect.
        applocale::setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        picker = new TKavDatePicker(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(picker);
        layout->addWidget(other);
        // Each signal appends a tag, so a test can compare the whole sequence, repeats included;
        // OnDateError also records the rejected text.
        QObject::connect(picker, &TKavDatePicker::OnClick, [this] { events << "Click"; });
        QObject::connect(picker, &TKavDatePicker::OnDateChanged, [this] { events << "DateChanged"; });
        QObject::connect(picker, &TKavDatePicker::OnDateError,
                         [this](const QString &text) { events << "DateError:" + text; });
    }
    void TearDown() override
    {
        // The window goes first, taking the picker and other with it, before the clock and locale
        // are reset.
        window.reset();
        appclock::setNowFunction({});
        applocale::resetLocale();
    }
    void showActive()
    {
        window->show();
        window->activateWindow();
        // Key and focus events only reach a window that is active; the test stops here if it never
        // becomes so.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void type(const QString &text)
    {
        // Tab focus and select-all make the typed text replace the current content, and keyClicks
        // sends it through the picker's key handling.
        picker->DateEdit()->setFocus(Qt::TabFocusReason);
        picker->DateEdit()->selectAll();
        QTest::keyClicks(picker->DateEdit(), text);
    }
    // Clicks the drop-down button; `whileOpen` runs while the calendar is dropped down.
    void dropDown(const std::function<void(TKavCalendar &)> &whileOpen)
    {
        // The click below returns only after the drop-down is gone, so this timer fires inside
        // that wait; references to the caller's locals stay valid until then.
        QTimer::singleShot(0, [&] {
            QPointer<TKavPopupForm> popup = TKavPopupForm::Topmost();
            ASSERT_NE(popup, nullptr);
            auto *calendar = popup->findChild<TKavCalendar *>(QStringLiteral("Calendar"));
            ASSERT_NE(calendar, nullptr);
            whileOpen(*calendar);
            // whileOpen may already have closed the drop-down, for example by a double-click or
            // Escape, and then nothing is closed again.
            if (popup && TKavPopupForm::Topmost() == popup)
                popup->close();
        });
        QTest::mouseClick(picker->DropDownButton(), Qt::LeftButton);
        // the window manager gives the focus back to the window
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Collects the texts of dialogs shown during the test; an empty list means no message
    // appeared.
    DialogRecorder dialogs;
    std::unique_ptr<QWidget> window;
    TKavDatePicker *picker = nullptr;
    // Only a focus target: giving it the focus makes the picker leave its field.
    QLineEdit *other = nullptr;
    // Signal tags in arrival order, filled by the connections in SetUp.
    QStringList events;
};

// A popup counts as active as soon as its window is; this waits until the
// window system has given it the keyboard.
bool takesTheKeyboard(QWidget *popup)
{
    // Returns false if the popup does not become the active window before qWaitFor's default
    // timeout.
    return QTest::qWaitFor([popup] { return QApplication::activeWindow() == popup; });
}

// name becomes the test name suffix; date and shown are the picker's date and field text after
// leaving, and events are the signals expected on the way.
struct LeaveCase {
    const char *name;
    QString typed;
    QDate date;
    QString shown;
    QStringList events;
};

class PickerLeave : public PickerTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(PickerLeave, ChecksTheTypedText)
{
    const LeaveCase c = GetParam();
    showActive();
    type(c.typed);
    // Leaving the field is what makes the picker parse the typed text.
    other->setFocus(Qt::TabFocusReason);

    EXPECT_EQ(picker->Date(), c.date);
    EXPECT_EQ(picker->DateEdit()->text(), c.shown);
    EXPECT_EQ(events, c.events);
}

// A new day is stored and rewritten in the locale's form with one DateChanged. The same day typed
// in another form keeps the text as typed and emits nothing. Text that is not a date, or a day
// that does not exist, keeps Today, restores the formatted text and reports the typed text in
// DateError.
INSTANTIATE_TEST_SUITE_P(
    Texts, PickerLeave,
    ::testing::Values(
        LeaveCase{"OtherDay", "2021.3.5", QDate(2021, 3, 5), "2021. 03. 05.", {"DateChanged"}},
        LeaveCase{"SameDayOtherForm", "2021.2.10", Today, "2021.2.10", {}},
        LeaveCase{"NotADate", "tegnap", Today, "2021. 02. 10.", {"DateError:tegnap"}},
        LeaveCase{"NoSuchDay", "2021. 02. 30.", Today, "2021. 02. 10.", {"DateError:2021. 02. 30."}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PickerTest, WritingDateKeepsTheDayOnly)
{
    // The time of day is dropped, and the move from Today emits the only DateChanged of this test.
    picker->SetDate(QDateTime(QDate(2021, 5, 6), QTime(15, 30)));
    EXPECT_EQ(picker->Date(), QDate(2021, 5, 6));
    EXPECT_EQ(picker->DateEdit()->text(), "2021. 05. 06.");
    picker->DateEdit()->setText("2021.5.6");
    // The same day at another time counts as no change, so the hand-written text stays and no
    // second signal follows.
    picker->SetDate(QDateTime(QDate(2021, 5, 6), QTime(8, 0)));
    EXPECT_EQ(picker->DateEdit()->text(), "2021.5.6");
    EXPECT_EQ(events, QStringList{"DateChanged"});
}

TEST_F(PickerTest, DropDownClosedWithoutChoiceChangesNothing)
{
    showActive();
    // Closing the drop-down without a choice leaves the date alone; the calendar opens on the
    // picker's current day.
    dropDown([](TKavCalendar &calendar) { EXPECT_EQ(calendar.Date(), Today); });
    EXPECT_EQ(picker->Date(), Today);
    EXPECT_EQ(events, QStringList{"Click"});
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(PickerTest, DropDownPicksADayOfTheNextMonth)
{
    showActive();
    bool stayedOpen = false;
    QString shownWhileOpen;
    dropDown([&](TKavCalendar &calendar) {
        TKavDayGrid *grid = calendar.DayGrid();
        // Column and row of the cell are counted from the grid's top-left corner.
        const QPoint march1st = grid->cellRect(0, 5).center(); // February 2021 starts on a Monday
        // A single click only moves the calendar's day; the field already shows it, but the
        // picker's date and signals wait.
        QTest::mouseClick(grid, Qt::LeftButton, {}, march1st);
        shownWhileOpen = picker->DateEdit()->text();
        stayedOpen = TKavPopupForm::Topmost() != nullptr;
        EXPECT_EQ(picker->Date(), Today); // the picker changes only when the drop-down closes
        // A double-click on the same cell takes the day and closes the drop-down, which emits the
        // single DateChanged after Click.
        QTest::mouseDClick(grid, Qt::LeftButton, {}, march1st);
        EXPECT_EQ(TKavPopupForm::Topmost(), nullptr);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(shownWhileOpen, "2021. 03. 01.");
    EXPECT_EQ(picker->Date(), QDate(2021, 3, 1));
    EXPECT_EQ(events, QStringList({"Click", "DateChanged"}));
}

TEST_F(PickerTest, DropDownUsesTheSettings)
{
    // Settings made on DropDownCalendar before the drop-down opens are passed to the calendar it
    // shows; Width is not, as the size checks below show.
    picker->DropDownCalendar().TodayLabelCaption = "Ma:";
    picker->DropDownCalendar().FirstDayOfWeek = dowSunday;
    picker->DropDownCalendar().Width = 30; // the drop-down opens at the calendar's natural size
    showActive();
    dropDown([](TKavCalendar &calendar) {
        EXPECT_EQ(calendar.TodayLabelCaption(), "Ma:");
        EXPECT_EQ(calendar.FirstDayOfWeek(), dowSunday);
        EXPECT_EQ(calendar.size(), calendar.minimumSize());
        EXPECT_EQ(calendar.window()->size(), calendar.size());
    });
}

TEST_F(PickerTest, InvalidTextLeftInTheEditIsReportedAfterTheDropDown)
{
    showActive();
    // Invalid text is left in the field while the drop-down opens, without leaving the field
    // first.
    type("xyz");
    dropDown([](TKavCalendar &) {});
    // The message comes after the drop-down closes, and the field keeps the bad text until it is
    // left.
    EXPECT_EQ(dialogs.texts(), QStringList{"'xyz' is not a valid date"});
    EXPECT_EQ(picker->Date(), Today);
    EXPECT_EQ(picker->DateEdit()->text(), "xyz");
    EXPECT_TRUE(picker->DateEdit()->isEnabled()); // the picker keeps working

    // Leaving the field then restores the last good date's text and emits DateError; opening the
    // drop-down emitted none.
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(picker->DateEdit()->text(), "2021. 02. 10.");
    EXPECT_EQ(events, QStringList({"Click", "DateError:xyz"}));
}

TEST_F(PickerTest, DisablingDisablesEditAndButton)
{
    // Only the edit and the button are disabled; the picker widget itself stays enabled.
    picker->SetEnabled(false);
    EXPECT_FALSE(picker->DateEdit()->isEnabled());
    EXPECT_FALSE(picker->DropDownButton()->isEnabled());
    EXPECT_TRUE(picker->isEnabled());

    const QIcon arrow = picker->DropDownButton()->icon();
    // The arrow is drawn on an 8 by 5 icon: black at the top-left, transparent at the bottom-left,
    // and the disabled form is not black.
    const QImage enabled = arrow.pixmap(QSize(8, 5), QIcon::Normal).toImage();
    const QImage disabled = arrow.pixmap(QSize(8, 5), QIcon::Disabled).toImage();
    EXPECT_EQ(enabled.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(enabled.pixelColor(0, 4).alpha(), 0);
    EXPECT_NE(disabled.pixelColor(0, 0), QColor(Qt::black));
}

// The edit and the 16-pixel button fill the inside of the frame.
TEST_F(PickerTest, EditAndButtonSitInsideTheFrame)
{
    TKavDatePicker standalone;
    standalone.show();
    // Heights of 25 and 40 and several widths; in each, the edit starts at the frame's inner
    // corner and the button's right edge meets the inner right edge.
    for (const QSize size : {QSize(100, 25), QSize(193, 25), QSize(150, 40)}) {
        standalone.resize(size);
        const QRect inside = standalone.contentsRect();
        const QRect edit = standalone.DateEdit()->geometry();
        const QRect button = standalone.DropDownButton()->geometry();
        EXPECT_EQ(standalone.BorderStyle(), TBorderStyle::bsSunken3d);
        EXPECT_EQ(edit.topLeft(), inside.topLeft());
        EXPECT_EQ(edit.height(), inside.height());
        EXPECT_EQ(button.width(), 16);
        EXPECT_EQ(button.left(), edit.right() + 1);
        EXPECT_EQ(button.right(), inside.right());
        EXPECT_EQ(button.height(), inside.height());
    }
}

TEST_F(PickerTest, KeyHandlerCanSwallowOrChangeTheKey)
{
    // The handler gets the character by reference: setting it to a null QChar drops the key, and
    // any other value is inserted instead.
    QObject::connect(picker, &TKavDatePicker::OnKeyPress, [](QChar &key) {
        if (key == u'x')
            key = QChar();
        else if (key == u',')
            key = u'.';
    });
    showActive();
    // "2021,3x,5" becomes "2021.3.5": the commas become dots and the x is dropped.
    type("2021,3x,5");
    EXPECT_EQ(picker->DateEdit()->text(), "2021.3.5");
}

// --- the drop-down inside a window --------------------------------------

// Where Escape goes while the calendar is dropped down: to the drop-down once
// it has the keyboard, or to the date field while the window system has not
// yet moved the keyboard there.
struct EscapeCase {
    const char *name;
    // True sends Escape straight to the date field; false waits until the drop-down has the
    // keyboard and sends it to the widget focused there.
    bool toDateField;
};

class PickerEscape : public PickerTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(PickerEscape, ClosesOnlyTheDropDown)
{
    int windowEscapes = 0;
    // Pressing Escape anywhere in the window would close it, so the counter shows whether an
    // Escape reached the window.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window.get());
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, [&] {
        ++windowEscapes;
        window->close();
    });
    showActive();
    picker->DateEdit()->setFocus(Qt::TabFocusReason);

    bool closed = false;
    dropDown([&](TKavCalendar &calendar) {
        QWidget *target = picker->DateEdit();
        if (!GetParam().toDateField) {
            // Until the window system moves the keyboard to the popup, the focus widget is still
            // in the main window, so the test waits first.
            ASSERT_TRUE(takesTheKeyboard(calendar.window()));
            target = QApplication::focusWidget();
            ASSERT_EQ(target->window(), calendar.window());
        }
        QTest::keyClick(target, Qt::Key_Escape);
        closed = TKavPopupForm::Topmost() == nullptr;
    });

    EXPECT_TRUE(closed);
    // Neither route lets Escape reach the window shortcut, and the date and signals are untouched.
    EXPECT_EQ(windowEscapes, 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(picker->Date(), Today);
    EXPECT_EQ(events, QStringList{"Click"});

    // with the drop-down closed, Escape is the window's again
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(windowEscapes, 1);
}

INSTANTIATE_TEST_SUITE_P(Targets, PickerEscape,
                         ::testing::Values(EscapeCase{"DropDown", false}, EscapeCase{"DateField", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// The month list is a second popup over the drop-down; Escape there must close the month list but
// leave the drop-down open.
TEST_F(PickerTest, EscapeInTheMonthListClosesOnlyTheMonthList)
{
    showActive();
    bool monthListClosed = false;
    bool dropDownOpen = false;
    dropDown([&](TKavCalendar &calendar) {
        QPointer<QWidget> dropDownForm = calendar.window();
        // The month button's click also waits until its list closes, so this inner timer is what
        // runs while the list is open.
        QTimer::singleShot(0, [&] {
            QWidget *months = TKavPopupForm::Topmost();
            ASSERT_NE(months, dropDownForm.data());
            ASSERT_TRUE(takesTheKeyboard(months));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            // Topmost being the drop-down again shows that only the month list closed.
            monthListClosed = TKavPopupForm::Topmost() == dropDownForm;
        });
        QTest::mouseClick(calendar.MonthButton(), Qt::LeftButton);
        dropDownOpen = dropDownForm && dropDownForm->isVisible();
    });
    EXPECT_TRUE(monthListClosed);
    EXPECT_TRUE(dropDownOpen);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PickerTest, ClickOutsideClosesTheDropDownAndGoesNoFurther)
{
    showActive();
    bool closed = false;
    dropDown([&](TKavCalendar &) {
        // through the window, as the window system delivers it
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, other->geometry().center());
        closed = TKavPopupForm::Topmost() == nullptr;
    });
    EXPECT_TRUE(closed);
    // The click that closes the drop-down is consumed: the edit under it does not get the focus
    // and no signals follow.
    EXPECT_FALSE(other->hasFocus());
    EXPECT_EQ(events, QStringList{"Click"});
}

TEST_F(PickerTest, DropDownGoesWithThePicker)
{
    showActive();
    QPointer<QWidget> dropDownForm;
    // The timer fires while the drop-down is open and destroys the whole window, picker included,
    // before the click returns.
    QTimer::singleShot(0, [&] {
        dropDownForm = TKavPopupForm::Topmost();
        ASSERT_NE(dropDownForm, nullptr);
        window.reset();
    });
    QTest::mouseClick(picker->DropDownButton(), Qt::LeftButton);
    EXPECT_EQ(window, nullptr);
    // The QPointer is cleared, so the drop-down form was destroyed with the picker and no popup is
    // left registered.
    EXPECT_EQ(dropDownForm, nullptr);
    EXPECT_EQ(TKavPopupForm::Topmost(), nullptr);
}

// An error of the calendar is shown with the drop-down still open.
struct ErrorCase {
    const char *name;
    QDate before;
    // Runs inside the open drop-down and does something that makes the calendar report an invalid
    // date.
    std::function<void(TKavCalendar &)> act;
};

class PickerCalendarError : public PickerTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(PickerCalendarError, LeavesTheDropDownOpen)
{
    const ErrorCase c = GetParam();
    picker->SetDate(c.before);
    events.clear();
    QPointer<QWidget> dropDownForm;
    // The probe is evaluated when a modal dialog is shown; it captures dropDownForm by reference,
    // so it sees the form assigned later inside the dropDown callback.
    ModalDialogRecorder modal([&] { return dropDownForm && dropDownForm->isVisible(); });
    showActive();

    bool openAfterwards = false;
    QDate shownAfterwards;
    dropDown([&](TKavCalendar &calendar) {
        dropDownForm = calendar.window();
        // act's key and mouse input must reach the drop-down, so the test waits until it has the
        // keyboard.
        ASSERT_TRUE(takesTheKeyboard(dropDownForm));
        c.act(calendar);
        openAfterwards = dropDownForm && dropDownForm->isVisible() && TKavPopupForm::Topmost() == dropDownForm;
        shownAfterwards = calendar.Date();
    });

    // Both actions raise the same message; it took the focus and appeared while the drop-down was
    // still visible, the drop-down stays on top afterwards, and neither the calendar nor the
    // picker leaves the starting day.
    ASSERT_EQ(modal.texts(), QStringList{"Invalid argument to date encode"});
    EXPECT_TRUE(modal.shown().at(0).tookFocus);
    EXPECT_TRUE(modal.shown().at(0).probe); // the drop-down was showing with the error
    EXPECT_TRUE(openAfterwards);
    EXPECT_EQ(shownAfterwards, c.before);
    EXPECT_EQ(picker->Date(), c.before);
    EXPECT_EQ(events, QStringList{"Click"});
}

INSTANTIATE_TEST_SUITE_P(
    Errors, PickerCalendarError,
    ::testing::Values(ErrorCase{"FebruaryFrom31January", QDate(2021, 1, 31),
                                [](TKavCalendar &calendar) {
                                    // The month list opens from the click below and blocks it, so
                                    // its button is clicked from this timer.
                                    QTimer::singleShot(0, [] {
                                        QWidget *months = TKavPopupForm::Topmost();
                                        QTest::mouseClick(months->findChild<QToolButton *>("BT2"), Qt::LeftButton);
                                    });
                                    QTest::mouseClick(calendar.MonthButton(), Qt::LeftButton);
                                }},
                      ErrorCase{"LeapDayIntoCommonYear", QDate(2024, 2, 29),
                                [](TKavCalendar &calendar) {
                                    // A leap day with the year changed to 2023 asks for 29
                                    // February of a common year, which does not exist.
                                    QLineEdit *year = calendar.YearEdit();
                                    year->setFocus(Qt::MouseFocusReason);
                                    year->selectAll();
                                    QTest::keyClicks(year, "2023");
                                    QTest::keyClick(year, Qt::Key_Return);
                                }}),
    [](const auto &info) { return std::string(info.param.name); });

// A maximised window gives the picker no more than its one line.
TEST_F(PickerTest, KeepsItsHeightInALargeWindow)
{
    window->resize(800, 600);
    showActive();
    // Maximised after it is shown, so the layout has spare height that it could hand to the
    // picker.
    window->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(picker->height(), 25);
}

// A picker near the bottom of the screen drops the calendar down above it;
// the calendar and its month list stay on the screen.
TEST_F(PickerTest, PopupsStayOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window's corner is placed 60 pixels inside the bottom-right of the free screen area,
    // leaving too little room under the picker for the calendar.
    window->move(screen.right() - 60, screen.bottom() - 60);
    showActive();
    QRect dropDownArea;
    QRect monthArea;
    dropDown([&](TKavCalendar &calendar) {
        dropDownArea = calendar.window()->frameGeometry();
        QTimer::singleShot(0, [&] {
            monthArea = TKavPopupForm::Topmost()->frameGeometry();
            TKavPopupForm::Topmost()->close();
        });
        QTest::mouseClick(calendar.MonthButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(screen.contains(dropDownArea)) << dropDownArea.y() << " " << dropDownArea.height();
    EXPECT_TRUE(screen.contains(monthArea)) << monthArea.y() << " " << monthArea.height();
    // The drop-down's bottom edge must be at or above the picker's top edge in screen coordinates.
    EXPECT_LE(dropDownArea.bottom(), picker->mapToGlobal(QPoint(0, 0)).y()); // above the field
}

// --- texts the picker wrote itself --------------------------------------

// With two-digit years a text read back would move 1950 into 2050.
TEST_F(PickerTest, OwnTextIsNeverReadBack)
{
    // In this locale the year in the short form has two digits, so "6/15/50" alone does not say
    // which century is meant.
    applocale::setLocale(QLocale(QLocale::English, QLocale::UnitedStates)); // M/d/yy
    TKavDatePicker field(window.get());
    window->layout()->addWidget(&field);
    QStringList changes;
    QObject::connect(&field, &TKavDatePicker::OnDateChanged, [&] { changes << "DateChanged"; });
    const QDate longAgo(1950, 6, 15);
    field.SetDate(longAgo);
    ASSERT_EQ(field.DateEdit()->text(), "6/15/50");
    // Clears the DateChanged caused by SetDate so that only later changes are counted.
    changes.clear();
    showActive();

    field.DateEdit()->setFocus(Qt::TabFocusReason);
    // Entering and leaving the field without typing must keep 1950.
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(field.Date(), longAgo);

    // Opens the drop-down and closes it at once, without a choice.
    QTimer::singleShot(0, [] { TKavPopupForm::Topmost()->close(); });
    QTest::mouseClick(field.DropDownButton(), Qt::LeftButton);
    EXPECT_EQ(field.Date(), longAgo);

    // a day picked in the drop-down keeps its century too
    QTimer::singleShot(0, [] {
        auto *calendar = TKavPopupForm::Topmost()->findChild<TKavCalendar *>("Calendar");
        TKavDayGrid *grid = calendar->DayGrid();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(6, 3).center()); // Sunday 18 June
        TKavPopupForm::Topmost()->close();
    });
    QTest::mouseClick(field.DropDownButton(), Qt::LeftButton);
    EXPECT_EQ(field.Date(), QDate(1950, 6, 18));
    EXPECT_EQ(field.DateEdit()->text(), "6/18/50");
    field.DateEdit()->setFocus(Qt::TabFocusReason);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(field.Date(), QDate(1950, 6, 18));
    // Only the day picked in the drop-down counted as a change; the other focus moves and the
    // drop-down that was closed without a choice emitted nothing.
    EXPECT_EQ(changes, QStringList{"DateChanged"});
}

// The last day of the calendar: the days of the year after it are not picked.
TEST_F(PickerTest, LastDayOfTheCalendarStaysInTheField)
{
    // LastCalendarYear is the last year the calendar shows, so its 31 December is the last day it
    // can hold.
    const QDate last(LastCalendarYear, 12, 31);
    picker->SetDate(last);
    events.clear();
    showActive();
    dropDown([&](TKavCalendar &calendar) {
        TKavDayGrid *grid = calendar.DayGrid();
        const TDayCell &after = calendar.Cells().at(6, 6);
        // Stops the test unless the bottom-right cell holds a day after the last one, so the click
        // below really targets such a day.
        ASSERT_GT(after.Date, last);
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(6, 6).center());
        // Clicking a day after the last one leaves the calendar on the last day.
        EXPECT_EQ(calendar.Date(), last);
    });
    EXPECT_EQ(picker->Date(), last);
    // shortDateText gives the field's text for the date in the current locale.
    EXPECT_EQ(picker->DateEdit()->text(), shortDateText(last));
    EXPECT_EQ(events, QStringList{"Click"});
}

} // namespace

int main(int argc, char **argv)
{
    // The widgets need a QApplication before any test creates them; InitGoogleTest then takes
    // gtest's own options from the command line.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
