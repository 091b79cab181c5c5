/*
 * Puts a TStringGrid behind Qt's model/view. TStringGridModel owns the grid and shows grid row r
 * as table row r - 1, with row 0 served as the horizontal header. Each grid-level change (setGrid,
 * setGridRowCount, setGridColCount, setCell, clearCells) is wrapped in the begin/end calls or
 * change signals that the attached views need to stay in step. Row items are kept beside the grid
 * in m_rowItems, indexed by grid row and grown only when a non-null item is stored.
 * StringGridTable owns one such model and turns the view's index-based signals into row and column
 * signals counted in table rows.
 */
#include "masterdata/stringgridmodel.h"
#include "widgets/gridtabs.h"

#include <QItemSelectionModel>

#include <algorithm>

TStringGridModel::TStringGridModel(QObject *parent) : QAbstractTableModel(parent) {}

int TStringGridModel::rowCount(const QModelIndex &parent) const
{
    // The header row is not a table row, so a grid holding only the header gives 0 rows; max
    // guards a grid with no rows at all.
    return parent.isValid() ? 0 : std::max(0, m_grid.rowCount() - 1);
}

int TStringGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid.colCount();
}

QVariant TStringGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    // Table row 0 reads grid row 1, skipping the header row.
    return m_grid.cell(index.column(), index.row() + 1);
}

QVariant TStringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return m_grid.cell(section, 0);
    // Vertical headers number the table rows from 1, so table row 0 shows 1.
    return section + 1;
}

Qt::ItemFlags TStringGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TStringGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_editable || !index.isValid() || role != Qt::EditRole)
        return false;
    m_grid.setCell(index.column(), index.row() + 1, value.toString());
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void TStringGridModel::setGrid(TStringGrid grid)
{
    beginResetModel();
    m_grid = std::move(grid);
    // The header row is kept, so the row - 1 mapping and setCell on row 0 have a row to work on.
    if (m_grid.rowCount() < 1)
        m_grid.setRowCount(1);
    // Row items belong to the old grid's rows and go with it.
    m_rowItems = {};
    endResetModel();
}

void TStringGridModel::setGridRowCount(int rows)
{
    rows = std::max(1, rows);
    const int old = m_grid.rowCount();
    if (rows > old) {
        // The range is given in table rows and announced before the grid changes: growing from 3
        // to 5 grid rows inserts table rows 2 to 3 (old - 1 to rows - 2).
        beginInsertRows(QModelIndex(), old - 1, rows - 2);
        m_grid.setRowCount(rows);
        endInsertRows();
    } else if (rows < old) {
        // Shrinking from 5 to 3 grid rows removes table rows 2 to 3; row items past the new end
        // are cut off, so a row added again later starts without one.
        beginRemoveRows(QModelIndex(), rows - 1, old - 2);
        m_grid.setRowCount(rows);
        if (m_rowItems.size() > std::size_t(rows))
            m_rowItems.resize(std::size_t(rows));
        endRemoveRows();
    }
}

void TStringGridModel::setGridColCount(int cols)
{
    cols = std::max(0, cols);
    const int old = m_grid.colCount();
    if (cols > old) {
        beginInsertColumns(QModelIndex(), old, cols - 1);
        m_grid.setColCount(cols);
        endInsertColumns();
    } else if (cols < old) {
        beginRemoveColumns(QModelIndex(), cols, old - 1);
        m_grid.setColCount(cols);
        endRemoveColumns();
    }
}

void TStringGridModel::setCell(int col, int row, const QString &text)
{
    if (col < 0 || row < 0 || col >= m_grid.colCount() || row >= m_grid.rowCount())
        return;
    m_grid.setCell(col, row, text);
    // The header row has no model index, so it is reported as a header change; any other row maps
    // to table row row - 1.
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, col, col);
    } else {
        const QModelIndex at = index(row - 1, col);
        emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
    }
}

void TStringGridModel::clearCells()
{
    m_grid.clearCells();
    m_rowItems = {};
    // With no columns there is no header or cell range to report.
    if (m_grid.colCount() == 0)
        return;
    emit headerDataChanged(Qt::Horizontal, 0, m_grid.colCount() - 1);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, m_grid.colCount() - 1), {Qt::DisplayRole, Qt::EditRole});
}

void TStringGridModel::setRowItem(int row, const TAbstractIdPtr &item)
{
    if (row < 1 || row >= m_grid.rowCount())
        return;
    // The vector grows only to hold a non-null item; clearing a row past its end does nothing,
    // since rowItem gives nullptr there anyway.
    if (std::size_t(row) >= m_rowItems.size()) {
        if (!item)
            return;
        m_rowItems.resize(std::size_t(row) + 1);
    }
    m_rowItems[std::size_t(row)] = item;
}

TAbstractIdPtr TStringGridModel::rowItem(int row) const
{
    return row >= 1 && row < m_grid.rowCount() && std::size_t(row) < m_rowItems.size() ? m_rowItems[std::size_t(row)]
                                                                                       : nullptr;
}

// ---------------------------------------------------------------------------

StringGridTable::StringGridTable(QWidget *parent) : QTableView(parent), m_model(new TStringGridModel(this))
{
    setModel(m_model);
    TabLeavesGrid(this);
    // Rows and columns in these signals are table rows (grid row - 1); an invalid index, such as
    // no previous cell, gives -1.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                emit currentCellChanged(current.row(), current.column(), previous.row(), previous.column());
            });
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { emit cellClicked(index.row(), index.column()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { emit cellDoubleClicked(index.row(), index.column()); });
}

int StringGridTable::currentRow() const
{
    return currentIndex().row();
}

int StringGridTable::currentColumn() const
{
    return currentIndex().column();
}

void StringGridTable::setCurrentCell(int row, int column)
{
    // An index outside the model, such as (-1, -1), is invalid and leaves no cell current.
    setCurrentIndex(m_model->index(row, column));
}
