#include "core/datasettogrid.h"

#include "core/dialoghelpers.h"
#include "platform/database.h"

#include <algorithm>

namespace {

QString cellText(const db::Field &field)
{
    if (field.type() == db::FieldType::Float)
        return field.isNull() ? QString() : FormatFixed2(field.asFloat());
    return field.asString();
}

// The subtotal row: "Sum:" in column 0, each total with 2 decimals; totals restart at 0.
void WriteSubtotalRow(TStringGrid &grid, int row, const std::vector<int> &sumCols, std::vector<double> &totals)
{
    grid.setCell(0, row, QStringLiteral("Sum:"));
    for (size_t i = 0; i < sumCols.size(); ++i) {
        grid.setCell(sumCols[i], row, FormatFixed2(totals[i]));
        totals[i] = 0.0;
    }
}

} // namespace

void DataSetToGrid(db::Statement &dataSet, TStringGrid &grid, int startRow, int startCol)
{
    if (dataSet.isOpen())
        dataSet.close();
    grid.clearCells();
    dataSet.open();

    const int fields = dataSet.fieldCount();
    grid.setRowCount(startRow + 2);
    grid.setColCount(fields + startCol);
    for (int f = 0; f < fields; ++f)
        grid.setCell(startCol + f, startRow, dataSet.fieldTitle(dataSet.field(f).name()));

    int row = startRow + 1;
    while (!dataSet.eof()) {
        for (int f = 0; f < fields; ++f)
            grid.setCell(startCol + f, row, cellText(dataSet.field(f)));
        dataSet.next();
        if (!dataSet.eof()) {
            ++row;
            grid.setRowCount(row + 1);
        }
    }
}

QString GridRowKey(const TStringGrid &grid, int row, const std::vector<int> &keyCols)
{
    QString key;
    for (int col : keyCols)
        key += grid.cell(col, row);
    return key;
}

void GridSubtotals(TStringGrid &grid, const std::vector<int> &keyCols, const std::vector<int> &sumCols)
{
    if (grid.rowCount() < 2 || keyCols.empty() || sumCols.empty())
        return;

    // First the runs are found on the original rows (so the walk ends after
    // the last of them whatever the data) with their totals; then the
    // subtotal rows go in, all in one pass, without a second copy of the grid.
    std::vector<int> ends;         // the original row in front of which a run's subtotal goes
    std::vector<double> runTotals; // sumCols.size() totals a run
    std::vector<double> totals(sumCols.size(), 0.0);
    const auto endRun = [&](int row) {
        ends.push_back(row);
        runTotals.insert(runTotals.end(), totals.begin(), totals.end());
        std::fill(totals.begin(), totals.end(), 0.0);
    };
    QString previousKey = GridRowKey(grid, 1, keyCols);
    const int rows = grid.rowCount();
    for (int r = 1; r < rows; ++r) {
        QString key = GridRowKey(grid, r, keyCols);
        if (key != previousKey) {
            endRun(r);
            previousKey = std::move(key);
        }
        for (size_t i = 0; i < sumCols.size(); ++i)
            if (const auto v = TryStrToFloat(grid.cell(sumCols[i], r), QLatin1Char('.'), false))
                totals[i] += *v;
    }
    endRun(rows);

    grid.insertRows(ends);
    for (size_t run = 0; run < ends.size(); ++run) {
        std::copy_n(runTotals.begin() + std::ptrdiff_t(run * sumCols.size()), sumCols.size(), totals.begin());
        WriteSubtotalRow(grid, ends[run] + int(run), sumCols, totals);
    }
}
