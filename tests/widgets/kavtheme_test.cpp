// The calendar and the date picker drawn under the shipped theme and the six
// widget styles: the colours they give themselves must survive each look.

#include "platform/clock.h"
#include "platform/styles.h"
#include "platform/themes.h"
#include "widgets/kavcalendar.h"
#include "widgets/kavdatepicker.h"
#include "widgets/kavdaygrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

const QColor HeaderBlue(0, 0, 167);

// A look as the appearance menu applies it: one of the six styles (0..5) or
// the shipped theme "Korvel" over the system default style (-1).
struct Look {
    const char *name;
    int style;
};

constexpr int ShippedTheme = -1;

void applyLook(const Look &look)
{
    if (look.style != ShippedTheme) {
        ASSERT_TRUE(appstyles::apply(look.style));
        return;
    }
    appstyles::apply(appstyles::SystemDefault);
    const QString source = qEnvironmentVariable("KORVEL_SOURCE_DIR", KORVEL_SOURCE_DIR);
    themes::DirectoryThemeServices themes(QDir(source).filePath("Themes"));
    int korvel = -1;
    for (int i = 0; i < themes.themeCount(); ++i)
        if (themes.themeName(i) == "Korvel")
            korvel = i;
    ASSERT_GE(korvel, 0);
    themes.selectTheme(korvel);
    ASSERT_FALSE(qApp->styleSheet().isEmpty());
}

QImage rendered(QWidget *widget)
{
    return widget->grab().toImage();
}

int brightPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) > 200;
    return count;
}

class KavLook : public ::testing::TestWithParam<Look> {
protected:
    void SetUp() override
    {
        appclock::setNowFunction([] { return QDateTime(QDate(2021, 2, 10), QTime(10, 0)); });
        applocale::setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
        applyLook(GetParam());
    }
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        appstyles::apply(appstyles::SystemDefault);
        appclock::setNowFunction({});
        applocale::resetLocale();
    }
};

// The year in the header: the header's colour, white bold text, no border.
TEST_P(KavLook, YearEditKeepsTheHeaderColour)
{
    TKavCalendar calendar;
    calendar.AdjustCalendarSize();
    calendar.show();
    QLineEdit *year = calendar.YearEdit();
    const QImage image = rendered(year);
    EXPECT_EQ(image.pixelColor(0, 0), HeaderBlue);                                  // no border
    EXPECT_EQ(image.pixelColor(2, image.height() / 2), HeaderBlue);                 // the background
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), HeaderBlue);
    EXPECT_GT(brightPixels(image), 10); // the white year on it
    EXPECT_TRUE(year->font().bold());
}

// While the year is typed: white, black text, a single line around it; back
// to the header's colour afterwards.
TEST_P(KavLook, YearEditWhileTypedIsWhiteWithALine)
{
    TKavCalendar calendar;
    calendar.AdjustCalendarSize();
    calendar.show();
    calendar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&calendar));
    QLineEdit *year = calendar.YearEdit();
    year->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(year->hasFocus());
    QImage image = rendered(year);
    EXPECT_EQ(image.pixelColor(0, image.height() / 2), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(3, image.height() / 2), QColor(Qt::white));

    calendar.DayGrid()->setFocus(Qt::TabFocusReason);
    image = rendered(year);
    EXPECT_EQ(image.pixelColor(0, image.height() / 2), HeaderBlue);
}

// A style that lights the month button up under the mouse keeps its white
// caption readable.
TEST_P(KavLook, MonthButtonUnderTheMouseStaysReadable)
{
    TKavCalendar calendar;
    calendar.AdjustCalendarSize();
    calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    QToolButton *month = calendar.MonthButton();
    QTest::mouseMove(month, QPoint(3, month->height() / 2));
    ASSERT_TRUE(month->underMouse());
    const QImage image = rendered(month);
    const QColor behindText = image.pixelColor(3, image.height() / 2);
    EXPECT_LT(qGray(behindText.rgb()), 110) << behindText.name().toStdString();
    EXPECT_GT(brightPixels(image), 10); // the white caption
}

// The picker's field has no border of its own: the picker's frame is it.
TEST_P(KavLook, DateFieldHasNoBorder)
{
    TKavDatePicker picker;
    picker.SetColor(clBase);
    picker.resize(193, 25);
    picker.show();
    QLineEdit *edit = picker.DateEdit();
    const QColor base = edit->palette().color(QPalette::Base);
    const QImage image = rendered(edit);
    EXPECT_EQ(image.pixelColor(0, 0), base);
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), base);
}

INSTANTIATE_TEST_SUITE_P(Looks, KavLook,
                         ::testing::Values(Look{"Theme", ShippedTheme}, Look{"Windows95", 0}, Look{"Motif", 1},
                                           Look{"MotifPlus", 2}, Look{"CDE", 3}, Look{"QtSGI", 4},
                                           Look{"Platinum", 5}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
