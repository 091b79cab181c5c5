/*
 * Tests the core helpers one area at a time: number syntax under the Hungarian locale, message
 * boxes caught by a recorder, conversions from QVariant, grid subtotals, date and time texts,
 * reading the time zone, copying a query into a grid and sending a message to a form. The subtotal
 * tests check the real GridSubtotals against a plain reference walk on a large grid. Tests that
 * set the app locale reset it themselves, so the order the tests run in does not matter.
 */
#include "core/coreerrors.h"
#include "core/datasettogrid.h"
#include "core/dialoghelpers.h"
#include "core/formmessage.h"
#include "core/stringgrid.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "support/recordingdialogs.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

// ---- number tests ----

struct NumberCase {
    // The input text, whether it must pass as an integer, and whether it must pass as a float.
    const char *text;
    bool validInteger;
    bool validFloat;   // Hungarian locale: decimal comma
};

TEST(NumberTests, IntegerAndFloatSyntax)
{
    // Float syntax follows the app locale, so the test uses the Hungarian one with a decimal
    // comma. A failed EXPECT does not stop the test, so the reset at the end still runs.
    applocale::setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
    // Leading spaces pass as integers but trailing ones do not; as floats both pass. The integer
    // range is exactly that of qint32. Hex with $ or 0x is integer-only. A decimal point fails,
    // and 1e999, which overflows, fails too.
    const NumberCase cases[] = {
        {"42", true, true},
        {" 42", true, true},
        {"42 ", false, true},
        {"-7", true, true},
        {"+7", true, true},
        {"", false, false},
        {" ", false, false},
        {"12a", false, false},
        {"2147483647", true, true},
        {"2147483648", false, true},
        {"-2147483648", true, true},
        {"-2147483649", false, true},
        {"$1F", true, false},
        {"0x1f", true, false},
        {"-$10", true, false},
        {"$", false, false},
        {"0x", false, false},
        {"$80000000", false, false},
        {"1,5", false, true},
        {"1.5", false, false},
        {",5", false, true},
        {"5,", false, true},
        {"-1,5e3", false, true},
        {"1e", false, false},
        {"1e+", false, false},
        {"1 2", false, false},
        {"1e999", false, false},
        {"-", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsValidInteger(QString::fromUtf8(c.text)), c.validInteger) << "integer: \"" << c.text << '"';
        EXPECT_EQ(IsValidFloat(QString::fromUtf8(c.text)), c.validFloat) << "float: \"" << c.text << '"';
    }
    // -$10 is negated hex: -16.
    EXPECT_EQ(TryStrToInt(QStringLiteral("-$10")), -16);
    EXPECT_EQ(TryStrToInt(QStringLiteral("-2147483648")), std::numeric_limits<qint32>::min());
    applocale::resetLocale();
}

// ---- message boxes ----

TEST(MessageBoxes, CaptionsIconsButtonsAndCut)
{
    // Records each message box instead of showing it, and answers questions with the button queued
    // by answer().
    DialogRecorder rec;
    // Two override cursors are pushed, and none is left after ShowWarning. So it clears the whole
    // cursor stack, not just one level.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // 1500 characters are cut to 1000 in the box.
    ShowWarning(QString(1500, QLatin1Char('x')));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ShowAlert(QStringLiteral("vigyázat"));
    rec.answer(dialogs::Yes);
    EXPECT_TRUE(AskQuestion(QStringLiteral("Törli?")));
    rec.answer(dialogs::No);
    EXPECT_FALSE(AskQuestion(QStringLiteral("Törli?")));

    // The warning, the alert and two questions.
    ASSERT_EQ(rec.messages().size(), 4u);
    const auto &warning = rec.messages()[0];
    EXPECT_EQ(warning.caption, QStringLiteral("Figyelem"));
    EXPECT_EQ(warning.icon, dialogs::Icon::Information);
    EXPECT_EQ(warning.buttons, dialogs::Ok);
    EXPECT_EQ(warning.text.size(), 1000);
    const auto &alert = rec.messages()[1];
    EXPECT_EQ(alert.caption, QStringLiteral("Figyelem"));
    EXPECT_EQ(alert.icon, dialogs::Icon::Warning);
    const auto &question = rec.messages()[2];
    // A question defaults to No and closes with No on Escape.
    EXPECT_EQ(question.caption, QStringLiteral("Question?"));
    EXPECT_EQ(question.buttons, dialogs::Yes | dialogs::No);
    EXPECT_EQ(question.defaultButton, dialogs::No);
    EXPECT_EQ(question.escapeButton, dialogs::No);
}

// ---- conversions ----

TEST(VariantConversions, NullSafe)
{
    // A null variant gives an empty string or 0. Strings are not parsed: "12" gives 0. Halves
    // round to even (2.5 gives 2, 3.5 gives 4, -2.5 gives -2). Values outside qint32 throw
    // ERangeError.
    EXPECT_EQ(VariantToStr(QVariant()), QString());
    EXPECT_EQ(VariantToStr(QVariant(QStringLiteral("abc"))), QStringLiteral("abc"));
    EXPECT_EQ(VariantToFloat(QVariant()), 0.0);
    EXPECT_EQ(VariantToFloat(QVariant(QStringLiteral("12"))), 0.0);
    EXPECT_EQ(VariantToFloat(QVariant(qint64(3))), 3.0);
    EXPECT_EQ(VariantToFloat(QVariant(true)), 1.0);
    EXPECT_EQ(VariantToInt(QVariant()), 0);
    EXPECT_EQ(VariantToInt(QVariant(QStringLiteral("12"))), 0);
    EXPECT_EQ(VariantToInt(QVariant(2.5)), 2);
    EXPECT_EQ(VariantToInt(QVariant(3.5)), 4);
    EXPECT_EQ(VariantToInt(QVariant(-2.5)), -2);
    EXPECT_EQ(VariantToInt(QVariant(true)), 1);
    EXPECT_THROW(VariantToInt(QVariant(3e9)), ERangeError);
    EXPECT_THROW(VariantToInt(QVariant(qint64(1) << 40)), ERangeError);
}

// ---- subtotals ----

TStringGrid gridOf(int cols, const std::vector<std::vector<QString>> &rows)
{
    // Builds a grid with cols columns and one row per inner vector; cells missing from a shorter
    // row keep the grid's default.
    TStringGrid g(cols, int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[size_t(r)].size()); ++c)
            g.setCell(c, r, rows[size_t(r)][size_t(c)]);
    return g;
}

// A named case: the input grid, the key and sum columns, and the grid expected after subtotalling.
struct SubtotalCase {
    const char *name;
    TStringGrid input;
    std::vector<int> keys;
    std::vector<int> sums;
    TStringGrid expected;
};

// Row 0 is a header. Keys are joined with no separator, so "ab"+"c" and "a"+"bc" form one group. A
// subtotal row gets "Sum:" in column 0 and its sums with two decimals. With no keys, no sums or
// only a header, the grid stays as it is; an empty data row still gets a 0.00 subtotal.
TEST(GridSubtotals, Table)
{
    const QString S = QStringLiteral("Sum:");
    const std::vector<SubtotalCase> cases = {
        {"key change",
         gridOf(4, {{"K", "", "", "Q"}, {"A", "", "", "1"}, {"A", "", "", "2"}, {"B", "", "", "5"}}), {0}, {3},
         gridOf(4, {{"K", "", "", "Q"}, {"A", "", "", "1"}, {"A", "", "", "2"}, {S, "", "", "3.00"},
                    {"B", "", "", "5"}, {S, "", "", "5.00"}})},
        {"ab|c equals a|bc", gridOf(3, {{"k1", "k2", "q"}, {"ab", "c", "1.5"}, {"a", "bc", "2.25"}}), {0, 1}, {2},
         gridOf(3, {{"k1", "k2", "q"}, {"ab", "c", "1.5"}, {"a", "bc", "2.25"}, {S, "", "3.75"}})},
        {"header only", gridOf(2, {{"k", "q"}}), {0}, {1}, gridOf(2, {{"k", "q"}})},
        {"one row", gridOf(2, {{"k", "q"}, {"x", "-4"}}), {0}, {1}, gridOf(2, {{"k", "q"}, {"x", "-4"}, {S, "-4.00"}})},
        {"empty data row", gridOf(3, {{"k", "q", "r"}, {"", "", ""}}), {0}, {1, 2},
         gridOf(3, {{"k", "q", "r"}, {"", "", ""}, {S, "0.00", "0.00"}})},
        {"unparsable cells",
         gridOf(2, {{"k", "q"}, {"x", "1 2"}, {"x", "1,5"}, {"x", "abc"}, {"x", " 2.5"}, {"x", "2.5 "}, {"x", "1e1"}}),
         {0}, {1},
         gridOf(2, {{"k", "q"}, {"x", "1 2"}, {"x", "1,5"}, {"x", "abc"}, {"x", " 2.5"}, {"x", "2.5 "}, {"x", "1e1"},
                    {S, "12.50"}})},
        {"no keys", gridOf(2, {{"k", "q"}, {"x", "1"}}), {}, {1}, gridOf(2, {{"k", "q"}, {"x", "1"}})},
        {"no sums", gridOf(2, {{"k", "q"}, {"x", "1"}}), {0}, {}, gridOf(2, {{"k", "q"}, {"x", "1"}})},
    };
    for (const auto &c : cases) {
        TStringGrid grid = c.input;
        GridSubtotals(grid, c.keys, c.sums);
        // The row counts are compared first, so a wrong count is reported by itself before the
        // whole-grid check.
        EXPECT_EQ(grid.rowCount(), c.expected.rowCount()) << c.name;
        EXPECT_TRUE(grid == c.expected) << c.name;
    }
}

// The walk as it reads, with a row inserted in front of each new key: the
// reference the grid's one-pass insertion must match on large grids.
TStringGrid subtotalsByInsertion(const TStringGrid &input, const std::vector<int> &keys, const std::vector<int> &sums)
{
    // Copies the grid into plain rows, which can take inserted rows anywhere.
    std::vector<std::vector<QString>> rows;
    for (int r = 0; r < input.rowCount(); ++r) {
        rows.emplace_back();
        for (int c = 0; c < input.colCount(); ++c)
            rows.back().push_back(input.cell(c, r));
    }
    std::vector<double> totals(sums.size(), 0.0);
    const auto subtotal = [&] {
        std::vector<QString> row(size_t(input.colCount()));
        row[0] = QStringLiteral("Sum:");
        for (size_t i = 0; i < sums.size(); ++i) {
            row[size_t(sums[i])] = QString::number(totals[i], 'f', 2);
            totals[i] = 0;
        }
        return row;
    };
    // The key of the first data row starts as previous, so no subtotal goes above the first group.
    QString previous = GridRowKey(input, 1, keys);
    for (size_t r = 1; r < rows.size(); ++r) {
        QString key;
        for (int k : keys)
            key += rows[r][size_t(k)];
        if (key != previous) {
            // The subtotal goes in front of the row whose key changed. The next line steps past
            // it, so r points at the data row again.
            rows.insert(rows.begin() + std::ptrdiff_t(r), subtotal());
            ++r;
            previous = key;
        }
        for (size_t i = 0; i < sums.size(); ++i)
            totals[i] += rows[r][size_t(sums[i])].toDouble();
        // The vector grows as rows are inserted, so the last row is found by checking against its
        // current size. The last group's subtotal is added there. With only a header, the loop
        // never runs and no subtotal is added.
        if (r + 1 == rows.size()) {
            rows.push_back(subtotal());
            break;
        }
    }
    TStringGrid out(input.colCount(), int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < input.colCount(); ++c)
            out.setCell(c, r, rows[size_t(r)][size_t(c)]);
    return out;
}

// Thousands of rows in runs of many lengths (one run longer than a block of
// the grid's storage, single-row runs, runs ending on block edges).
TEST(GridSubtotals, LargeGridMatchesTheWalk)
{
    // A header plus runs. The keys are run/3 and run%3, and that pair differs for any two runs, so
    // each run forms exactly one group.
    TStringGrid grid(4, 1);
    grid.setCell(0, 0, QStringLiteral("RAKTAR"));
    grid.setCell(1, 0, QStringLiteral("CSOPORT"));
    grid.setCell(2, 0, QStringLiteral("MEGNEV"));
    grid.setCell(3, 0, QStringLiteral("ERTEK"));
    // The lengths add up to 4895 data rows. 1023, 1024 and 1025 fall around a power of two, and
    // 1500 is the longest run.
    const std::vector<int> runLengths = {1, 1, 3, 1500, 1, 1023, 1024, 1025, 2, 7, 7, 300, 1};
    int run = 0;
    for (int length : runLengths) {
        for (int i = 0; i < length; ++i) {
            const int r = grid.rowCount();
            grid.setRowCount(r + 1);
            grid.setCell(0, r, QStringLiteral("Főraktár %1").arg(run / 3));
            grid.setCell(1, r, QStringLiteral("Csoport %1").arg(run % 3));
            grid.setCell(2, r, QStringLiteral("Tétel %1").arg(r));
            // Every value is a multiple of 1.25, which double holds exactly, so the sums match in
            // both implementations without rounding.
            grid.setCell(3, r, QString::number(double(r % 17) * 1.25, 'f', 2));
        }
        ++run;
    }
    // The reference is built first, because GridSubtotals changes the grid in place.
    const TStringGrid expected = subtotalsByInsertion(grid, {0, 1}, {3});
    GridSubtotals(grid, {0, 1}, {3});
    ASSERT_EQ(grid.rowCount(), expected.rowCount());
    // 1 header + 4895 data rows + 13 subtotals, one for each run.
    EXPECT_EQ(grid.rowCount(), 1 + 4895 + int(runLengths.size()));
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c)
            ASSERT_EQ(grid.cell(c, r), expected.cell(c, r)) << "row " << r << " column " << c;
}

// ---- date and time texts ----

struct DateTimeTextCase {
    const char *name;
    QLocale locale;
    QDateTime value;
    const char *text;
};

// The short date and the long time with its seconds; midnight gives the date alone.
TEST(DateTimeText, SecondsAndMidnight)
{
    // Only a time of exactly midnight drops the time part; one second past it shows 0:00:01.
    const QLocale hu(QLocale::Hungarian, QLocale::Hungary);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const std::vector<DateTimeTextCase> cases = {
        {"seconds", hu, QDateTime(QDate(2024, 3, 2), QTime(9, 30, 15)), "2024. 03. 02. 9:30:15"},
        {"same minute", hu, QDateTime(QDate(2024, 3, 2), QTime(9, 30, 16)), "2024. 03. 02. 9:30:16"},
        {"midnight", hu, QDateTime(QDate(2024, 3, 1), QTime(0, 0)), "2024. 03. 01."},
        {"a second after midnight", hu, QDateTime(QDate(2024, 3, 1), QTime(0, 0, 1)), "2024. 03. 01. 0:00:01"},
        {"before midnight", hu, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), "2024. 12. 31. 23:59:59"},
        {"other formats", us, QDateTime(QDate(2024, 3, 2), QTime(21, 5, 9)), "3/2/24 9:05:09 PM"},
        {"other formats, midnight", us, QDateTime(QDate(2024, 3, 2), QTime(0, 0)), "3/2/24"},
    };
    for (const auto &c : cases) {
        applocale::setLocale(c.locale);
        EXPECT_EQ(applocale::dateTimeText(c.value), QString::fromUtf8(c.text)) << c.name;
    }
    applocale::resetLocale();
}

// Reading the zone once changes no local time: the same moments and offsets
// around both daylight-saving changes, and the same zone name.
TEST(TimeZone, ReadOnceKeepsEveryLocalTime)
{
    // The test reads a TZ that readTimeZoneOnce has to set itself, so a TZ set beforehand would
    // hide the result.
    if (qEnvironmentVariableIsSet("TZ"))
        GTEST_SKIP() << "TZ is set here already";
    // Winter and summer noons, 2:30 on both 2024 daylight-saving change days, and a 1999 moment.
    // Each is kept as epoch milliseconds and its UTC offset.
    const auto moments = [] {
        std::vector<std::pair<qint64, int>> out;
        for (const QDateTime &dt : {QDateTime(QDate(2024, 1, 15), QTime(12, 0)), QDateTime(QDate(2024, 7, 15), QTime(12, 0)),
                                    QDateTime(QDate(2024, 3, 31), QTime(2, 30)), QDateTime(QDate(2024, 10, 27), QTime(2, 30)),
                                    QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))})
            out.emplace_back(dt.toMSecsSinceEpoch(), dt.offsetFromUtc());
        return out;
    };
    const auto before = moments();
    const QByteArray zoneBefore = QTimeZone::systemTimeZoneId();
    appclock::readTimeZoneOnce();
    // A TZ that is set afterwards shows the zone was read; without one the comparison would prove
    // nothing.
    const bool set = qEnvironmentVariableIsSet("TZ");
    const auto after = moments();
    const QByteArray zoneAfter = QTimeZone::systemTimeZoneId();
    // TZ is removed and tzset is called before the skip, so later tests see the process as it was.
    qunsetenv("TZ");
    tzset();
    if (!set)
        GTEST_SKIP() << "no /etc/localtime here";
    EXPECT_EQ(after, before);
    EXPECT_EQ(zoneAfter, zoneBefore);
}

// ---- query into grid ----

TEST(DataSetToGrid, TitlesFloatsAndEmptyResult)
{
    TestDatabase td(QStringLiteral("helpers_grid"));
    db::Connection con;
    td.connect(con);

    db::Statement q(con, QStringLiteral("SELECT CAST(1234567.891 AS DOUBLE PRECISION) AS F, CAST('x' AS VARCHAR(5)) AS T "
                                        "FROM RDB$DATABASE WHERE 1 = :ONE"));
    // The title replaces F as its heading; T keeps its field name.
    q.setFieldTitle(QStringLiteral("F"), QStringLiteral("Érték"));
    q.param(QStringLiteral("ONE")).setAsInteger(1);

    // The grid starts larger and holds an old cell. The fill resizes it: with offset 1,1 and one
    // record it becomes 3 × 3, and the cell at 0,0 stays empty.
    TStringGrid grid(9, 9);
    grid.setCell(8, 8, QStringLiteral("régi"));
    DataSetToGrid(q, grid, 1, 1);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.colCount(), 3);
    EXPECT_EQ(grid.cell(0, 0), QString());
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("Érték"));
    EXPECT_EQ(grid.cell(2, 1), QStringLiteral("T"));
    // Floats show with two decimals.
    EXPECT_EQ(grid.cell(1, 2), QStringLiteral("1234567.89"));
    EXPECT_EQ(grid.cell(2, 2), QStringLiteral("x"));

    // The same statement runs again with the new parameter. With no records, the titles are
    // followed by one empty row.
    q.param(QStringLiteral("ONE")).setAsInteger(0);   // runs again, now empty
    DataSetToGrid(q, grid, 0, 0);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("Érték"));
    EXPECT_EQ(grid.cell(0, 1), QString());
    EXPECT_EQ(grid.cell(1, 1), QString());

    // n records give 1 + n rows below the titles, in result order.
    db::Statement three(con, QStringLiteral("SELECT CAST(-3 AS DOUBLE PRECISION) AS F FROM RDB$DATABASE "
                                            "UNION ALL SELECT CAST(12.5 AS DOUBLE PRECISION) FROM RDB$DATABASE "
                                            "UNION ALL SELECT CAST(NULL AS DOUBLE PRECISION) FROM RDB$DATABASE"));
    DataSetToGrid(three, grid, 0, 0);
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.colCount(), 1);
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("-3.00"));
    EXPECT_EQ(grid.cell(0, 2), QStringLiteral("12.50"));
    // A NULL float shows as an empty cell.
    EXPECT_EQ(grid.cell(0, 3), QString());
}

// Time stamps in a filled grid keep their seconds; a midnight shows the date.
TEST(DataSetToGrid, TimeStampsWithSeconds)
{
    TestDatabase td(QStringLiteral("helpers_stamps"));
    db::Connection con;
    td.connect(con);
    // Texts are formatted when the grid is filled, so the locale only has to be set during
    // DataSetToGrid.
    applocale::setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
    db::Statement q(con, QStringLiteral("SELECT CAST('2024-03-02 09:30:15' AS TIMESTAMP) AS IDOPONT, "
                                        "CAST('2024-03-01 00:00:00' AS TIMESTAMP) AS BIZ_DATUM FROM RDB$DATABASE "
                                        "UNION ALL SELECT CAST('2024-03-02 09:30:16' AS TIMESTAMP), "
                                        "CAST('2024-03-01 00:00:00' AS TIMESTAMP) FROM RDB$DATABASE"));
    TStringGrid grid;
    DataSetToGrid(q, grid, 0, 0);
    applocale::resetLocale();
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("2024. 03. 02. 9:30:15"));
    EXPECT_EQ(grid.cell(0, 2), QStringLiteral("2024. 03. 02. 9:30:16"));
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("2024. 03. 01."));
}

// ---- form message ----

class Receiver : public QObject {
public:
    // Receiver keeps the text and parameter of the last form message and counts how many arrived.
    QString text;
    qint32 param = 0;
    int count = 0;

protected:
    void customEvent(QEvent *event) override
    {
        // Only form messages are recorded; other custom events are ignored.
        if (event->type() == TFormMessage::MessageType) {
            const auto *m = static_cast<TFormMessage *>(event);
            text = m->Text();
            param = m->Param();
            ++count;
        }
    }
};

TEST(FormMessage, DeliveredSynchronouslyAndCut)
{
    Receiver receiver;
    const QString longText = QString(128, QLatin1Char('a')) + QString(72, QLatin1Char('b'));
    // 200 characters are cut to the first 128, and kFormMessageStockCode arrives as 101. The count
    // is already 1 with no event loop running, so the message is delivered synchronously.
    SendMessageToForm(&receiver, longText, kFormMessageStockCode);
    EXPECT_EQ(receiver.count, 1);
    EXPECT_EQ(receiver.text, QString(128, QLatin1Char('a')));
    EXPECT_EQ(receiver.param, 101);

    // The QPointer becomes null when its object is deleted, and sending to it then does nothing.
    QPointer<QObject> gone(new QObject);
    delete gone.data();
    SendMessageToForm(gone, QStringLiteral("x"), 101);   // nothing to touch
    EXPECT_TRUE(gone.isNull());
}

} // namespace

int main(int argc, char **argv)
{
    // The message boxes and the override cursor need a QApplication, not just a QCoreApplication.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
