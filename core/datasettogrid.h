#pragma once

// Filling a string grid from a query and adding "Sum:" subtotal rows to it.

#include "core/stringgrid.h"

#include <QString>

#include <vector>

namespace db {
class Statement;
}

// Runs the select again (closing it first when open), empties the whole grid
// and fills it: the field titles in row startRow from column startCol on,
// one row per record below it. Float fields read as "12.50"; other fields as
// their text. With no records one empty data row stays. Query errors pass to
// the caller with the grid already emptied.
void DataSetToGrid(db::Statement &dataSet, TStringGrid &grid, int startRow, int startCol);

// The key of a row: its key-column cells concatenated without separator.
QString GridRowKey(const TStringGrid &grid, int row, const std::vector<int> &keyCols);

// After every run of rows with the same key (and after the last row) inserts a
// row with "Sum:" in column 0 and each sum column's total ("12.50"). Row 0 is
// the header. Sum cells that do not read as a number (point as decimal
// separator) add nothing. Nothing happens with fewer than 2 rows or an empty
// key or sum list.
void GridSubtotals(TStringGrid &grid, const std::vector<int> &keyCols, const std::vector<int> &sumCols);
