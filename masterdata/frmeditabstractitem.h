#pragma once

// TfrmEditAbstractItem: the modal editor of one master-data item, a grid of
// properties (column 0) and their values (column 1); row 0 is the header,
// row 1 the name. Each kind of master data derives its editor from it and
// fills in InitGrid ... GridToItem; the base fixes the order of the calls
// and the buttons.

#include "core/idlist.h"
#include "masterdata/tablegridview.h"

#include <QDialog>

#include <functional>
#include <memory>

class QPushButton;
class QTableWidget;

class TfrmEditAbstractItem : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditAbstractItem(QWidget *owner);
    ~TfrmEditAbstractItem() override;

    // The item being edited; the editor never owns it beyond the edit.
    void SetItem(TAbstractIdPtr item) { FItem = std::move(item); }
    const TAbstractIdPtr &Item() const { return FItem; }

    // Without an item "Ment" is disabled; otherwise InitGrid, then ItemToGrid.
    void ShowItem();

    virtual void InitGrid();
    virtual void ItemToGrid();
    virtual bool CheckGrid();
    virtual bool SaveItem();
    virtual void GridToItem();

    void btn_MentClick();
    void btn_BezarClick();
    void grid_TulajdonsagokExit();

    QTableWidget *grid() const { return grid_Tulajdonsagok; }
    QWidget *itemsPanel() const { return PanelItems; }
    TableGridView &cells() { return m_cells; }

protected:
    template <class T> std::shared_ptr<T> ItemAs() const { return std::dynamic_pointer_cast<T>(FItem); }

    // Writes a property row: its label and its value.
    void setRow(int row, const QString &label, const QString &value);
    QString value(int row) const;
    // Puts the grid's current cell on the value of a row and focuses the grid.
    void focusRow(int row);
    // The information box of a failed check: focus on the row, caption "Ellenőrzés".
    void rejectRow(int row);

    // The save protocol: one transaction on the data module's connection,
    // committed when save returns; on any error the transaction is rolled
    // back, a "Hiba" box shows the message and the result is false.
    static bool SaveInTransaction(const std::function<bool()> &save);

    TAbstractIdPtr FItem;

private:
    // Hands an open cell editor's text to the grid.
    void finishCellEditing();

    QWidget *PanelItems;
    QTableWidget *grid_Tulajdonsagok;
    QWidget *PanelButtons;
    QPushButton *btn_Ment;
    QPushButton *btn_Bezar;
    TableGridView m_cells;
    QMetaObject::Connection m_focusWatch;
};

// Converts an edited number cell; the run-time conversion error when it is not a number.
double GridFloat(const QString &text);
