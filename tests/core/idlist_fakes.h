#pragma once

// In-memory combo box and grid for the id-list tests: they record what the
// lists write into them.

#include "core/idlist.h"

#include <map>
#include <utility>
#include <vector>

class FakeCombo : public IdCombo {
public:
    struct Entry {
        QString text;
        TAbstractIdPtr item;
    };
    std::vector<Entry> entries;
    int current = -1;

    int count() const override { return int(entries.size()); }
    void addItem(const QString &text, const TAbstractIdPtr &item) override { entries.push_back({text, item}); }
    // Uses vector::at, so an index outside the entries throws std::out_of_range instead of reading
    // past the end.
    TAbstractIdPtr itemAt(int index) const override { return entries.at(size_t(index)).item; }
    int currentIndex() const override { return current; }
    void setCurrentIndex(int index) override { current = index; }
};

class FakeGrid : public IdGrid {
public:
    FakeGrid(int colCount = 0, int rowCount = 0) : rows(rowCount), cols(colCount) {}

    int rows, cols;
    std::map<std::pair<int, int>, QString> cells;   // (col, row) -> text
    std::map<int, TAbstractIdPtr> items;            // row -> item of its column-0 cell
    std::map<int, int> widths;

    int rowCount() const override { return rows; }
    void setRowCount(int r) override { rows = r; }
    int colCount() const override { return cols; }
    void setColCount(int c) override { cols = c; }
    void setCell(int col, int row, const QString &text) override { cells[{col, row}] = text; }
    void setColWidth(int col, int width) override { widths[col] = width; }
    void setRowItem(int row, const TAbstractIdPtr &item) override { items[row] = item; }
    // A row that was never given an item yields nullptr, so a caller can tell an empty row from a
    // filled one.
    TAbstractIdPtr rowItem(int row) const override
    {
        const auto it = items.find(row);
        return it == items.end() ? nullptr : it->second;
    }
};
