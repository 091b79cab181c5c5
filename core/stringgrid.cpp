#include "core/stringgrid.h"

#include <algorithm>

TStringGrid::TStringGrid(int colCount, int rowCount)
{
    setColCount(colCount);
    setRowCount(rowCount);
}

void TStringGrid::setColCount(int count)
{
    m_colCount = std::max(0, count);
    for (auto &row : m_rows)
        row.resize(size_t(m_colCount));
}

void TStringGrid::setRowCount(int count)
{
    m_rows.resize(size_t(std::max(0, count)), std::vector<QString>(size_t(m_colCount)));
}

QString TStringGrid::cell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= m_colCount || row >= rowCount())
        return QString();
    return m_rows[size_t(row)][size_t(col)];
}

void TStringGrid::setCell(int col, int row, const QString &text)
{
    if (col < 0 || row < 0 || col >= m_colCount || row >= rowCount())
        return;
    m_rows[size_t(row)][size_t(col)] = text;
}

void TStringGrid::insertRow(int row)
{
    row = std::clamp(row, 0, rowCount());
    m_rows.insert(m_rows.begin() + row, std::vector<QString>(size_t(m_colCount)));
}

void TStringGrid::clearCells()
{
    for (auto &row : m_rows)
        std::fill(row.begin(), row.end(), QString());
}
