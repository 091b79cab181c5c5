/*
 * Adapts two kinds of table to the IdGrid interface; both count row 0 as the horizontal header and
 * grid row r as table row r - 1. TableGridView works directly on a QTableWidget's items: texts,
 * cell data and the row item (kept as Qt::UserRole data of the row's column-0 cell) live in
 * QTableWidgetItem objects created on first write. StringGridCells forwards its calls to the
 * TStringGridModel of a StringGridTable, which does the row shift itself. Both hold their table
 * through a QPointer, so once the table is destroyed the calls do nothing or give empty results.
 */
#include "masterdata/tablegridview.h"

#include <QTableWidget>

#include <algorithm>

TableGridView::TableGridView(QTableWidget *table, int fixedCols) : m_table(table), m_fixedCols(fixedCols) {}

int TableGridView::rowCount() const
{
    // The header row counts as a row even when the table has none, so an empty table gives 1.
    return m_table ? m_table->rowCount() + 1 : 0;
}

void TableGridView::setRowCount(int rows)
{
    // Grid rows minus the header: asking for 0 or 1 rows leaves no table rows.
    if (m_table)
        m_table->setRowCount(std::max(0, rows - 1));
}

int TableGridView::colCount() const
{
    return m_table ? m_table->columnCount() : 0;
}

void TableGridView::setColCount(int cols)
{
    if (!m_table)
        return;
    const int old = m_table->columnCount();
    m_table->setColumnCount(std::max(0, cols));
    // New columns get an empty header item, so the header text can be read and set like any other
    // cell.
    for (int c = old; c < cols; ++c)
        m_table->setHorizontalHeaderItem(c, new QTableWidgetItem);
}

void TableGridView::setCell(int col, int row, const QString &text)
{
    if (!m_table || col < 0 || col >= colCount() || row < 0 || row >= rowCount())
        return;
    if (row == 0) {
        QTableWidgetItem *header = m_table->horizontalHeaderItem(col);
        if (!header) {
            header = new QTableWidgetItem;
            m_table->setHorizontalHeaderItem(col, header);
        }
        header->setText(text);
        return;
    }
    QTableWidgetItem *item = m_table->item(row - 1, col);
    if (!item) {
        item = new QTableWidgetItem;   // the table owns it
        // Cells in the first m_fixedCols columns are made read-only only when their item is
        // created; writing a text later keeps the item's flags.
        if (col < m_fixedCols)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        m_table->setItem(row - 1, col, item);
    }
    item->setText(text);
}

void TableGridView::setColWidth(int col, int width)
{
    if (m_table && col >= 0 && col < colCount())
        m_table->setColumnWidth(col, width);
}

void TableGridView::setRowItem(int row, const TAbstractIdPtr &item)
{
    if (!m_table || row < 1 || row >= rowCount() || colCount() == 0)
        return;
    // The row item rides as UserRole data of the column-0 cell, so a grid with no columns can
    // carry none, and an empty cell is created first to hold it.
    if (!m_table->item(row - 1, 0))
        setCell(0, row, QString());
    // A null item stores an empty QVariant, from which rowItem then gives a null pointer.
    m_table->item(row - 1, 0)->setData(Qt::UserRole, item ? QVariant::fromValue(item) : QVariant());
}

TAbstractIdPtr TableGridView::rowItem(int row) const
{
    return cellData(0, row).value<TAbstractIdPtr>();
}

QString TableGridView::cell(int col, int row) const
{
    if (!m_table || row < 0 || col < 0 || col >= colCount())
        return {};
    const QTableWidgetItem *item = row == 0 ? m_table->horizontalHeaderItem(col) : m_table->item(row - 1, col);
    return item ? item->text() : QString();
}

void TableGridView::setCellData(int col, int row, const QVariant &value)
{
    if (!m_table || row < 1 || row >= rowCount() || col < 0 || col >= colCount())
        return;
    if (!m_table->item(row - 1, col))
        setCell(col, row, QString());
    m_table->item(row - 1, col)->setData(Qt::UserRole, value);
}

QVariant TableGridView::cellData(int col, int row) const
{
    if (!m_table || row < 1 || row >= rowCount() || col < 0 || col >= colCount())
        return {};
    const QTableWidgetItem *item = m_table->item(row - 1, col);
    return item ? item->data(Qt::UserRole) : QVariant();
}

void TableGridView::setCellReadOnly(int col, int row, bool readOnly)
{
    if (!m_table || row < 1 || row >= rowCount() || col < 0 || col >= colCount())
        return;
    if (!m_table->item(row - 1, col))
        setCell(col, row, QString());
    QTableWidgetItem *item = m_table->item(row - 1, col);
    item->setFlags(readOnly ? item->flags() & ~Qt::ItemIsEditable : item->flags() | Qt::ItemIsEditable);
}

void TableGridView::clear()
{
    if (!m_table)
        return;
    // clearContents deletes the cell items, taking their UserRole data with them, but keeps the
    // header items, so the header texts are blanked one by one.
    m_table->clearContents();   // texts and row items go with the cell objects
    for (int c = 0; c < colCount(); ++c)
        setCell(c, 0, QString());
}

int TableGridView::currentRow() const
{
    // Table row 0 is grid row 1; 0 is free to mean no current row, since grid row 0 is the header.
    return m_table && m_table->currentRow() >= 0 ? m_table->currentRow() + 1 : 0;
}

void TableGridView::setCurrentRow(int row)
{
    if (m_table && row >= 1 && row < rowCount())
        m_table->setCurrentCell(row - 1, std::max(0, m_table->currentColumn()));
}

QTableWidget *TableGridView::table() const
{
    return m_table;
}

// ---------------------------------------------------------------------------

StringGridCells::StringGridCells(StringGridTable *table) : m_table(table) {}

int StringGridCells::rowCount() const
{
    return m_table ? m_table->gridModel().grid().rowCount() : 0;
}

void StringGridCells::setRowCount(int rows)
{
    if (m_table)
        m_table->gridModel().setGridRowCount(rows);
}

int StringGridCells::colCount() const
{
    return m_table ? m_table->gridModel().grid().colCount() : 0;
}

void StringGridCells::setColCount(int cols)
{
    if (m_table)
        m_table->gridModel().setGridColCount(cols);
}

void StringGridCells::setCell(int col, int row, const QString &text)
{
    if (m_table)
        m_table->gridModel().setCell(col, row, text);
}

void StringGridCells::setColWidth(int col, int width)
{
    // Column widths are set on the view; the model keeps only texts and row items.
    if (m_table && col >= 0 && col < colCount())
        m_table->setColumnWidth(col, width);
}

void StringGridCells::setRowItem(int row, const TAbstractIdPtr &item)
{
    if (m_table)
        m_table->gridModel().setRowItem(row, item);
}

TAbstractIdPtr StringGridCells::rowItem(int row) const
{
    return m_table ? m_table->gridModel().rowItem(row) : nullptr;
}

QString StringGridCells::cell(int col, int row) const
{
    return grid().cell(col, row);
}

void StringGridCells::clear()
{
    if (m_table)
        m_table->gridModel().clearCells();
}

int StringGridCells::currentRow() const
{
    // StringGridTable reports table rows, so 1 is added to get the grid row.
    return m_table && m_table->currentRow() >= 0 ? m_table->currentRow() + 1 : 0;
}

void StringGridCells::setCurrentRow(int row)
{
    if (m_table && row >= 1 && row < rowCount())
        m_table->setCurrentCell(row - 1, std::max(0, m_table->currentColumn()));
}

const TStringGrid &StringGridCells::grid() const
{
    // Once the table is gone the member m_empty is returned, so callers still get a reference that
    // outlives the call.
    return m_table ? m_table->gridModel().grid() : m_empty;
}

void StringGridCells::setGrid(TStringGrid grid)
{
    if (m_table)
        m_table->gridModel().setGrid(std::move(grid));
}

StringGridTable *StringGridCells::table() const
{
    return m_table;
}
