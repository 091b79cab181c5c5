#pragma once

// A drop-down list that edits one value cell of an editor grid: it is laid
// over the cell when the cell is about to be edited, Enter returns to the
// grid, Tab and Shift+Tab go on to the control after or before the grid (from
// the dropped-down list too, taking its highlighted entry), Escape cancels the
// cell's edit as in a text cell, and when it loses the focus its choice is
// handed to the editor.
// The combo is a hidden child of the grid's panel until it is needed.

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemView;
class QComboBox;
class QKeyEvent;
class QTableWidget;

class GridCellCombo : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<bool()> canOpen;            // an item is being edited
        std::function<int()> currentIndex;        // the entry that shows the item's value (-1: none)
        std::function<bool(int index)> commit;    // stores the choice; false keeps the combo open
    };

    // gridRow counts the header row (grid row r is table row r - 1); the value column is 1.
    GridCellCombo(QComboBox *combo, QTableWidget *grid, int gridRow, Handlers handlers);

    QComboBox *combo() const;
    int gridRow() const { return m_row; }

    // Lays the combo over the cell, selects the item's value, shows and focuses it.
    void open();
    // The combo's exit: hands the choice over; hides the combo unless refused.
    void leave();
    // The edit given up: hides the combo, hands nothing over; the grid takes the focus.
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Hands the choice over, then the grid takes the key as its own Tab.
    void leaveByKey(const QKeyEvent &press);

    QPointer<QComboBox> m_combo;
    QPointer<QAbstractItemView> m_list;   // the combo's drop-down list
    QPointer<QTableWidget> m_grid;
    int m_row;
    Handlers m_handlers;
    bool m_leaving = false;
};
