#include "platform/clock.h"
#include "tests/support/recordingdialogs.h"
#include "widgets/kavcalendar.h"
#include "widgets/kavdatepicker.h"
#include "widgets/kavdaygrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
void PrintTo(const QDate &date, std::ostream *os) { *os << date.toString(Qt::ISODate).toStdString(); }

namespace {

const QDate Today(2021, 2, 10);

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appclock::setNowFunction([] { return QDateTime(Today, QTime(10, 0)); });
        applocale::setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        picker = new TKavDatePicker(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(picker);
        layout->addWidget(other);
        QObject::connect(picker, &TKavDatePicker::OnClick, [this] { events << "Click"; });
        QObject::connect(picker, &TKavDatePicker::OnDateChanged, [this] { events << "DateChanged"; });
        QObject::connect(picker, &TKavDatePicker::OnDateError,
                         [this](const QString &text) { events << "DateError:" + text; });
    }
    void TearDown() override
    {
        window.reset();
        appclock::setNowFunction({});
        applocale::resetLocale();
    }
    void showActive()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void type(const QString &text)
    {
        picker->DateEdit()->setFocus(Qt::TabFocusReason);
        picker->DateEdit()->selectAll();
        QTest::keyClicks(picker->DateEdit(), text);
    }
    // Clicks the drop-down button; `whileOpen` runs while the calendar is dropped down.
    void dropDown(const std::function<void(TKavCalendar &)> &whileOpen)
    {
        QTimer::singleShot(0, [&] {
            QWidget *popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr);
            auto *calendar = popup->findChild<TKavCalendar *>(QStringLiteral("Calendar"));
            ASSERT_NE(calendar, nullptr);
            whileOpen(*calendar);
            if (QApplication::activePopupWidget() == popup)
                popup->close();
        });
        QTest::mouseClick(picker->DropDownButton(), Qt::LeftButton);
        // the window manager gives the focus back to the window
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    DialogRecorder dialogs;
    std::unique_ptr<QWidget> window;
    TKavDatePicker *picker = nullptr;
    QLineEdit *other = nullptr;
    QStringList events;
};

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
    other->setFocus(Qt::TabFocusReason);

    EXPECT_EQ(picker->Date(), c.date);
    EXPECT_EQ(picker->DateEdit()->text(), c.shown);
    EXPECT_EQ(events, c.events);
}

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
    picker->SetDate(QDateTime(QDate(2021, 5, 6), QTime(15, 30)));
    EXPECT_EQ(picker->Date(), QDate(2021, 5, 6));
    EXPECT_EQ(picker->DateEdit()->text(), "2021. 05. 06.");
    picker->DateEdit()->setText("2021.5.6");
    picker->SetDate(QDateTime(QDate(2021, 5, 6), QTime(8, 0)));
    EXPECT_EQ(picker->DateEdit()->text(), "2021.5.6");
    EXPECT_EQ(events, QStringList{"DateChanged"});
}

TEST_F(PickerTest, DropDownClosedWithoutChoiceChangesNothing)
{
    showActive();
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
        const QPoint march1st = grid->cellRect(0, 5).center(); // February 2021 starts on a Monday
        QTest::mouseClick(grid, Qt::LeftButton, {}, march1st);
        shownWhileOpen = picker->DateEdit()->text();
        stayedOpen = QApplication::activePopupWidget() != nullptr;
        EXPECT_EQ(picker->Date(), Today); // the picker changes only when the drop-down closes
        QTest::mouseDClick(grid, Qt::LeftButton, {}, march1st);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(shownWhileOpen, "2021. 03. 01.");
    EXPECT_EQ(picker->Date(), QDate(2021, 3, 1));
    EXPECT_EQ(events, QStringList({"Click", "DateChanged"}));
}

TEST_F(PickerTest, DropDownUsesTheSettings)
{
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
    type("xyz");
    dropDown([](TKavCalendar &) {});
    EXPECT_EQ(dialogs.texts(), QStringList{"'xyz' is not a valid date"});
    EXPECT_EQ(picker->Date(), Today);
    EXPECT_EQ(picker->DateEdit()->text(), "xyz");
    EXPECT_TRUE(picker->DateEdit()->isEnabled()); // the picker keeps working

    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(picker->DateEdit()->text(), "2021. 02. 10.");
    EXPECT_EQ(events, QStringList({"Click", "DateError:xyz"}));
}

TEST_F(PickerTest, DisablingDisablesEditAndButton)
{
    picker->SetEnabled(false);
    EXPECT_FALSE(picker->DateEdit()->isEnabled());
    EXPECT_FALSE(picker->DropDownButton()->isEnabled());
    EXPECT_TRUE(picker->isEnabled());

    const QIcon arrow = picker->DropDownButton()->icon();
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
    QObject::connect(picker, &TKavDatePicker::OnKeyPress, [](QChar &key) {
        if (key == u'x')
            key = QChar();
        else if (key == u',')
            key = u'.';
    });
    showActive();
    type("2021,3x,5");
    EXPECT_EQ(picker->DateEdit()->text(), "2021.3.5");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
