#pragma once

// The owner-drawn grid of the month calendar: 7 columns by 7 rows of equal
// cells, painted entirely by the calendar's cell-drawing function.

#include <QWidget>

#include <functional>

class QPainter;

class TKavDayGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int ColCount = 7;
    static constexpr int RowCount = 7;
    using DrawCell = std::function<void(QPainter &painter, int column, int row, const QRect &rect)>;

    explicit TKavDayGrid(QWidget *parent);

    void setDrawCell(DrawCell draw) { m_draw = std::move(draw); }
    void setCellSize(int width, int height);
    int colWidth() const { return m_colWidth; }
    int rowHeight() const { return m_rowHeight; }
    QRect cellRect(int column, int row) const;
    // Column and row of the cell under `position`; (-1, -1) outside the cells.
    QPoint cellAt(QPoint position) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The grid takes its mouse presses, so they do not reach the panel below.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    DrawCell m_draw;
    int m_colWidth = 0;
    int m_rowHeight = 0;
};
