// One model over the string grid: the views see every change, a whole new
// grid or a clearing arrives as one notification, and the table widget's
// cell calls work on it.

#include "core/idlist.h"
#include "masterdata/tablegridview.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(StringGridModel, ShowsTheGridWithItsHeaderRow)
{
    StringGridTable table;
    StringGridCells cells(&table);
    // TStringGrid takes the column count before the row count, and setCell takes the column before
    // the row. Row 0 of the grid is the header row, so three grid rows show as two model rows.
    TStringGrid grid(2, 3);
    grid.setCell(0, 0, "Név");
    grid.setCell(1, 0, "Érték");
    grid.setCell(0, 1, "Alap");
    grid.setCell(1, 2, "27");
    QSignalSpy reset(&table.gridModel(), &QAbstractItemModel::modelReset);
    // Handing over a whole new grid arrives as a single modelReset, not as one signal per row or
    // cell.
    cells.setGrid(grid);
    EXPECT_EQ(reset.count(), 1);
    const TStringGridModel &model = table.gridModel();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Érték");
    // Model rows sit one below grid rows: model index (0,0) is grid cell column 0, row 1, and
    // index (1,1) is column 1, row 2.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Alap");
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "27");
    EXPECT_EQ(cells.cell(1, 2), "27");
    EXPECT_TRUE(cells.grid() == grid);
    // Cells stay read-only until setEditable(true) is called, which the current-cell test does.
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST(StringGridModel, ChangesReachTheViewAndClearingIsOneStep)
{
    StringGridTable table;
    StringGridCells cells(&table);
    TStringGridModel &model = table.gridModel();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);

    cells.setColCount(3);
    // The 1001 grid rows include the header, so the model shows 1000 rows, and the growth comes as
    // one rowsInserted.
    cells.setRowCount(1001);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 1000);
    // Rows 1 to 1000 each send one dataChanged; row 0 changes the header instead and sends one
    // headerDataChanged.
    for (int r = 1; r < cells.rowCount(); ++r)
        cells.setCell(r % 3, r, QString::number(r));
    cells.setCell(0, 0, "Cím");
    EXPECT_EQ(changed.count(), 1000);
    EXPECT_EQ(header.count(), 1);
    auto item = std::make_shared<TIntID>(7, QStringLiteral("hét"));
    cells.setRowItem(7, item);
    EXPECT_EQ(cells.rowItem(7), item);
    EXPECT_EQ(cells.rowItem(0), nullptr);   // the header row carries none

    changed.clear();
    header.clear();
    // Clearing empties every cell, the header included, and drops the row items. It keeps the row
    // count and reports as one dataChanged plus one headerDataChanged.
    cells.clear();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(header.count(), 1);
    EXPECT_EQ(cells.rowCount(), 1001);
    EXPECT_EQ(cells.cell(1, 1), "");
    EXPECT_EQ(cells.cell(0, 0), "");
    EXPECT_EQ(cells.rowItem(7), nullptr);

    // Asking for zero rows keeps the header row, so the model ends empty after a single
    // rowsRemoved.
    cells.setRowCount(0);   // the header row stays
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(cells.rowCount(), 1);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(StringGridModel, TableReportsItsCurrentCell)
{
    StringGridTable table;
    StringGridCells cells(&table);
    cells.setColCount(2);
    cells.setRowCount(4);
    QSignalSpy current(&table, &StringGridTable::currentCellChanged);
    // Grid row 2 is view row 1 because the header is not a view row, and the signal carries the
    // view row.
    cells.setCurrentRow(2);
    EXPECT_EQ(cells.currentRow(), 2);
    EXPECT_EQ(table.currentRow(), 1);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 1);
    // View row -1 maps back to grid row 0.
    table.setCurrentCell(-1, -1);
    EXPECT_EQ(cells.currentRow(), 0);
    EXPECT_EQ(current.last().at(0).toInt(), -1);

    // Editable cells take what the user types.
    table.gridModel().setEditable(true);
    // Model index (0,1) is grid cell column 1, row 1.
    EXPECT_TRUE(table.gridModel().setData(table.gridModel().index(0, 1), QStringLiteral("kézi")));
    EXPECT_EQ(cells.cell(1, 1), "kézi");
}

} // namespace

int main(int argc, char **argv)
{
    // The table widget needs a QApplication before any test creates it.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
