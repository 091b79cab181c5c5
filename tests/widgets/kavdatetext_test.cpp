/*
 * Tests readShortDate with the clock fixed on 10 February 2021 and a locale chosen per case. Each
 * case gives a text and the date it must yield, where an invalid date means the text is refused.
 * Each accepted date is also written with shortDateText and read back.
 */
#include "platform/clock.h"
#include "widgets/kavdatetext.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
void PrintTo(const QDate &date, std::ostream *os) { *os << date.toString(Qt::ISODate).toStdString(); }

namespace {

struct ReadCase {
    QLocale::Language language;
    QLocale::Territory territory;
    QString text;
    QDate expected; // invalid: the text is rejected
};

class ShortDateReader : public ::testing::TestWithParam<ReadCase> {
protected:
    void SetUp() override
    {
        appclock::setNowFunction([] { return QDateTime(QDate(2021, 2, 10), QTime(10, 0)); });
        // Each case sets its own locale, so Hungarian and US forms run in the same suite.
        applocale::setLocale(QLocale(GetParam().language, GetParam().territory));
    }
    void TearDown() override
    {
        appclock::setNowFunction({});
        applocale::resetLocale();
    }
};

TEST_P(ShortDateReader, ReadsLeniently)
{
    const ReadCase c = GetParam();
    const auto date = readShortDate(c.text);
    // value_or maps a refused text to an invalid date, so one comparison covers both outcomes.
    EXPECT_EQ(date.value_or(QDate()), c.expected) << c.text.toStdString();
    if (c.expected.isValid()) {
        // The formatted text of each accepted date must read back as the same date.
        EXPECT_EQ(readShortDate(shortDateText(c.expected)), c.expected); // what we write, we read back
    }
}

constexpr auto hu = QLocale::Hungarian;
constexpr auto hun = QLocale::Hungary;
constexpr auto en = QLocale::English;
constexpr auto us = QLocale::UnitedStates;

// The Hungarian cases accept spaces, dashes and two-digit years (21 gives 2021, 80 gives 1980),
// and a text without a year takes the clock's year. They refuse days that do not exist, a fourth
// field, an eight-digit run and years below 1000, even with a leading zero. The US cases put the
// month first, so 13/5/21 is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShortDateReader,
    ::testing::Values(ReadCase{hu, hun, "2021. 03. 05.", QDate(2021, 3, 5)},
                      ReadCase{hu, hun, " 2021.3.5 ", QDate(2021, 3, 5)},
                      ReadCase{hu, hun, "2021-3-5", QDate(2021, 3, 5)},
                      ReadCase{hu, hun, "21.3.5", QDate(2021, 3, 5)},
                      ReadCase{hu, hun, "80.3.5", QDate(1980, 3, 5)},
                      ReadCase{hu, hun, "3.5", QDate(2021, 3, 5)},      // no year: this year
                      ReadCase{hu, hun, "2021. 02. 30.", QDate()},      // no such day
                      ReadCase{hu, hun, "2021. 13. 01.", QDate()},
                      ReadCase{hu, hun, "hétfő", QDate()},
                      ReadCase{hu, hun, "2021.3.5.7", QDate()},
                      ReadCase{hu, hun, "", QDate()},
                      ReadCase{hu, hun, "20210305", QDate()},
                      ReadCase{hu, hun, "9999. 12. 31.", QDate(9999, 12, 31)},
                      ReadCase{hu, hun, "1000.1.1", QDate(1000, 1, 1)},
                      ReadCase{hu, hun, "999.12.31", QDate()},         // before the calendar's years
                      ReadCase{hu, hun, "0999.12.31", QDate()},
                      ReadCase{en, us, "3/5/21", QDate(2021, 3, 5)},
                      ReadCase{en, us, "3/5/1999", QDate(1999, 3, 5)},
                      ReadCase{en, us, "13/5/21", QDate()}));

} // namespace

int main(int argc, char **argv)
{
    // Only parsing is tested here, so no widgets and no QApplication are needed.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
