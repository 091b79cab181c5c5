// The string grid keeps every text as it was written, in little memory.

#include "core/stringgrid.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

TEST(StringGrid, TextsReadBackAsWritten)
{
    // The text ends in a character outside Latin-1, so the end of an over-long text is checked
    // too.
    const QString longText = QString(70000, QLatin1Char('h')) + QStringLiteral("ő");   // beyond one store chunk
    const std::vector<std::pair<const char *, QString>> cases = {
        {"plain", QStringLiteral("Alap 27%")},
        {"Hungarian letters", QStringLiteral("Árvíztűrő tükörfúrógép")},
        {"other ISO-8859-2 letters", QStringLiteral("Šťastný Łódź")},
        {"outside ISO-8859-2", QStringLiteral("€ 5 – „idézet”")},
        {"outside the 16-bit plane", QStringLiteral("x\U0001F600y")},
        {"long", longText},
        {"empty", QString()},
    };
    // The first argument is the column count, so column 1 is the last column. Column 0 is never
    // written and must read back empty.
    TStringGrid grid(2, int(cases.size()));
    for (int r = 0; r < int(cases.size()); ++r)
        grid.setCell(1, r, cases[r].second);
    for (int r = 0; r < int(cases.size()); ++r) {
        EXPECT_EQ(grid.cell(1, r), cases[r].second) << cases[r].first;
        EXPECT_EQ(grid.cell(0, r), QString()) << cases[r].first;
    }
    // Changing the original afterwards makes the two unequal, so the copy does not follow later
    // writes.
    const TStringGrid copy = grid;
    EXPECT_TRUE(copy == grid);
    for (int r = 0; r < int(cases.size()); ++r)
        EXPECT_EQ(copy.cell(1, r), cases[r].second) << cases[r].first;

    // Rewriting a cell replaces its text; outside the grid nothing happens.
    grid.setCell(1, 0, QStringLiteral("új"));
    // Column 2 is one past the last column and row -1 is before the first; both writes are
    // ignored, and reading outside returns an empty string.
    grid.setCell(2, 0, QStringLiteral("kívül"));
    grid.setCell(0, -1, QStringLiteral("kívül"));
    EXPECT_EQ(grid.cell(1, 0), "új");
    EXPECT_EQ(grid.cell(2, 0), QString());
    EXPECT_FALSE(copy == grid);
}

TEST(StringGrid, SizeChangesKeepTheCommonCells)
{
    TStringGrid grid(2, 2);
    grid.setCell(0, 0, "a");
    grid.setCell(1, 0, "b");
    grid.setCell(0, 1, "c");
    grid.setCell(1, 1, "d");
    // Trace: after columns grow to 3, "e" goes in row 1. insertRow(1) adds an empty row there,
    // moving "c d e" to row 2. Cutting to one column and two rows leaves "a" and an empty row;
    // column 1 is then outside and reads empty.
    grid.setColCount(3);
    grid.setCell(2, 1, "e");
    grid.insertRow(1);
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cell(1, 0), "b");
    EXPECT_EQ(grid.cell(0, 1), "");
    EXPECT_EQ(grid.cell(1, 2), "d");
    EXPECT_EQ(grid.cell(2, 2), "e");
    grid.setColCount(1);
    grid.setRowCount(2);
    EXPECT_EQ(grid.colCount(), 1);
    EXPECT_EQ(grid.cell(0, 0), "a");
    EXPECT_EQ(grid.cell(1, 0), "");

    TStringGrid other(3, 1);
    other.setCell(0, 0, "x");
    other.setCell(2, 0, "z");
    // The arguments are source grid, source row, target row. The target has one column here, so
    // only "x" can arrive.
    grid.copyRow(other, 0, 1);
    EXPECT_EQ(grid.cell(0, 1), "x");
    grid.copyRow(grid, 1, 0);   // a row of the grid itself
    EXPECT_EQ(grid.cell(0, 0), "x");
}

TEST(StringGrid, ClearingEmptiesAndGivesTheMemoryBack)
{
    // Texts are "Tétel " plus a 1 to 5 digit row number. One column sums to 10·7 + 90·8 + 900·9 +
    // 9000·10 + 10000·11 = 208,890 characters, and 18 columns give 3,760,020, above the 3,600,000
    // bound. With 360,000 cells at 8 bytes that is about 6.6M, under 2x the text.
    TStringGrid grid(18, 20000);
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c)
            grid.setCell(c, r, QStringLiteral("Tétel %1").arg(r));
    const qint64 text = grid.textLength();
    EXPECT_GT(text, 18 * 20000 * 10);
    // One byte a character and 8 bytes a cell, so within 2x of the text here.
    EXPECT_LT(grid.memoryUsage(), 2 * text);

    // The size is measured on an unwritten grid of the same size, so equality after clearCells
    // shows that all text storage was released while the size stays.
    const qint64 cellsOnly = TStringGrid(18, 20000).memoryUsage();
    grid.clearCells();
    EXPECT_EQ(grid.rowCount(), 20000);
    EXPECT_EQ(grid.colCount(), 18);
    EXPECT_EQ(grid.cell(5, 100), QString());
    EXPECT_EQ(grid.textLength(), 0);
    EXPECT_EQ(grid.memoryUsage(), cellsOnly);
}

// The grid against a plain table of texts through size changes, row
// insertions and copies on a grid of several thousand rows.
TEST(StringGrid, LargeGridKeepsEveryCellThroughChanges)
{
    using Table = std::vector<std::vector<QString>>;
    Table expected(3000, std::vector<QString>(3));
    TStringGrid grid(3, 3000);
    const auto set = [&](int c, int r, const QString &text) {
        grid.setCell(c, r, text);
        expected[size_t(r)][size_t(c)] = text;
    };
    // The rows sit on both sides of 1024 and 2048, so writes across internal boundaries are
    // checked.
    for (int r : {0, 1, 1023, 1024, 1025, 2047, 2048, 2999})
        for (int c = 0; c < 3; ++c)
            set(c, r, QStringLiteral("r%1c%2 ő").arg(r).arg(c));
    // An ASSERT inside the lambda returns only from the lambda, so check stops at the first
    // mismatch of its step and the step name is reported.
    const auto check = [&](const char *step) {
        ASSERT_EQ(grid.rowCount(), int(expected.size())) << step;
        for (int r = 0; r < grid.rowCount(); ++r)
            for (int c = 0; c < grid.colCount(); ++c)
                ASSERT_EQ(grid.cell(c, r), expected[size_t(r)][size_t(c)]) << step << ": row " << r << ", column " << c;
    };
    check("written");

    grid.setRowCount(1500);   // cuts a block in two
    expected.resize(1500);
    grid.setRowCount(3000);   // the rows come back empty
    // The rows added back must be empty, so the table grows with empty three-column rows.
    expected.resize(3000, std::vector<QString>(3));
    check("shrunk and grown");

    grid.setColCount(4);
    for (auto &row : expected)
        row.resize(4);
    set(3, 2999, QStringLiteral("új oszlop"));
    check("column added");

    const std::vector<int> at = {0, 1023, 1024, 1024 + 1, 2999, 3000};
    grid.insertRows(at);
    // The positions refer to the rows before insertion, so the table takes them from the highest
    // down to keep earlier insertions from shifting later ones. 3000 equals the row count and
    // appends at the end, giving 3006 rows.
    for (auto it = at.rbegin(); it != at.rend(); ++it)
        expected.insert(expected.begin() + *it, std::vector<QString>(4));
    check("rows inserted");
    grid.insertRow(1);
    expected.insert(expected.begin() + 1, std::vector<QString>(4));
    check("one row inserted");

    const TStringGrid copy = grid;
    EXPECT_TRUE(copy == grid);
    grid.clearCells();
    EXPECT_FALSE(copy == grid);
    EXPECT_EQ(grid.rowCount(), copy.rowCount());
    // The grid still has 3007 rows of 4 columns, yet after clearing it must stay under 4096 bytes.
    EXPECT_LT(grid.memoryUsage(), 4096) << "a cleared grid gives back its cells as well";
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
