/*
 * Draws a 7 by 7 grid of equal cells through a callback the owner sets, and maps widget points
 * back to cells.
 */
#include "widgets/kavdaygrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

TKavDayGrid::TKavDayGrid(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(true);
}

void TKavDayGrid::setCellSize(int width, int height)
{
    m_colWidth = width;
    m_rowHeight = height;
    update();
}

QRect TKavDayGrid::cellRect(int column, int row) const
{
    return QRect(column * m_colWidth, row * m_rowHeight, m_colWidth, m_rowHeight);
}

QPoint TKavDayGrid::cellAt(QPoint position) const
{
    // Before setCellSize both sizes are 0 and each point counts as outside; with 20 by 15 cells,
    // (45, 31) lies in column 2, row 2.
    if (m_colWidth <= 0 || m_rowHeight <= 0 || position.x() < 0 || position.y() < 0)
        return {-1, -1};
    const int column = position.x() / m_colWidth;
    const int row = position.y() / m_rowHeight;
    if (column >= ColCount || row >= RowCount)
        return {-1, -1};
    return {column, row};
}

void TKavDayGrid::paintEvent(QPaintEvent *event)
{
    if (!m_draw)
        return;
    QPainter painter(this);
    for (int row = 0; row < RowCount; ++row)
        for (int column = 0; column < ColCount; ++column) {
            const QRect rect = cellRect(column, row);
            // Only cells touching the repainted area are drawn.
            if (!rect.intersects(event->rect()))
                continue;
            // save and restore keep one cell's pen, brush or clipping from reaching the next.
            painter.save();
            m_draw(painter, column, row, rect);
            painter.restore();
        }
}

void TKavDayGrid::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void TKavDayGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}
