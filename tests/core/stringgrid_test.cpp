// The string grid keeps every text as it was written, in little memory.

#include "core/stringgrid.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

TEST(StringGrid, TextsReadBackAsWritten)
{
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
    TStringGrid grid(2, int(cases.size()));
    for (int r = 0; r < int(cases.size()); ++r)
        grid.setCell(1, r, cases[r].second);
    for (int r = 0; r < int(cases.size()); ++r) {
        EXPECT_EQ(grid.cell(1, r), cases[r].second) << cases[r].first;
        EXPECT_EQ(grid.cell(0, r), QString()) << cases[r].first;
    }
    const TStringGrid copy = grid;
    EXPECT_TRUE(copy == grid);
    for (int r = 0; r < int(cases.size()); ++r)
        EXPECT_EQ(copy.cell(1, r), cases[r].second) << cases[r].first;

    // Rewriting a cell replaces its text; outside the grid nothing happens.
    grid.setCell(1, 0, QStringLiteral("új"));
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
    grid.copyRow(other, 0, 1);
    EXPECT_EQ(grid.cell(0, 1), "x");
    grid.copyRow(grid, 1, 0);   // a row of the grid itself
    EXPECT_EQ(grid.cell(0, 0), "x");
}

TEST(StringGrid, ClearingEmptiesAndGivesTheMemoryBack)
{
    TStringGrid grid(18, 20000);
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c)
            grid.setCell(c, r, QStringLiteral("Tétel %1").arg(r));
    const qint64 text = grid.textLength();
    EXPECT_GT(text, 18 * 20000 * 10);
    // One byte a character and 8 bytes a cell, so within 2x of the text here.
    EXPECT_LT(grid.memoryUsage(), 2 * text);

    const qint64 cellsOnly = TStringGrid(18, 20000).memoryUsage();
    grid.clearCells();
    EXPECT_EQ(grid.rowCount(), 20000);
    EXPECT_EQ(grid.colCount(), 18);
    EXPECT_EQ(grid.cell(5, 100), QString());
    EXPECT_EQ(grid.textLength(), 0);
    EXPECT_EQ(grid.memoryUsage(), cellsOnly);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
