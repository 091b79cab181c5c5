#pragma once

// TfrmEditAbstractItem: the modal editor of one master-data item, a grid of
// properties (column 0) and their values (column 1); row 0 is the header,
// row 1 the name. Each kind of master data derives its editor from it and
// fills in InitGrid ... GridToItem; the base fixes the order of the calls
// and the buttons.

#include "core/coreerrors.h"
#include "core/idlist.h"
#include "masterdata/gridcellcombo.h"
#include "masterdata/tablegridview.h"

#include <QDialog>

#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace db {
class Statement;
}

class QPushButton;
class QTableWidget;

class TfrmEditAbstractItem : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditAbstractItem(QWidget *owner);
    ~TfrmEditAbstractItem() override;

    // The modal result when a save found the item's row changed or deleted by
    // someone else since it was loaded: nothing was written, the caller reloads.
    static constexpr int StaleResult = 2;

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

    // The save protocol: one guarded transaction on the data module's
    // connection (useguard::Run: run again while it meets other users' work
    // in flight, within the master-data lock timeout), committed when save
    // returns; on any error the transaction is rolled back, a "Hiba" box
    // shows the message and the result is false. After an error the editor
    // stays open with its values; after a stale row it closes with
    // StaleResult. `save` must not ask anything. guarded false: one plain
    // transaction whose reads see what is committed and wait for nothing.
    bool SaveInTransaction(const std::function<bool()> &save, bool guarded = true);

    // The save of every stored item, asking "Ment" or "Frissít" first:
    // `check` refuses a change that breaks a use. It runs once before the
    // question (an early refusal, nothing asked) and again after it, in one
    // guarded SaveInTransaction that first locks the item's row with lockQ
    // (its "..Ido" statement; the first write of the change, see
    // core/useguard.h) as loaded, then checks and writes (`write` must not
    // ask). The question holds no transaction.
    bool SaveAfterQuestion(db::Statement &lockQ, const std::function<void()> &check,
                           const std::function<bool()> &write);

    // The value of row goes into a text column of columnLength characters:
    // its cell editor takes no more, and "Ment" refuses a longer text that
    // reached the cell another way.
    void LimitRow(int row, int columnLength);

    // A hidden drop-down list of the grid's panel that edits the value cell of
    // row; its entries are the given names, each trimmed.
    GridCellCombo *AddCellCombo(const QString &objectName, const QStringList &entries, int row,
                                GridCellCombo::Handlers handlers);

    // The combo handlers of an enumerated field of an item of kind T, values 0 to
    // maxValue: the chosen index is stored ("Range check error" outside the
    // range) and the cell shows the stored value's name.
    template <class T>
    GridCellCombo::Handlers EnumCellHandlers(int row, int maxValue, quint8 T::*field, QString (T::*name)() const)
    {
        return {[this] { return bool(ItemAs<T>()); },
                [this, field] { return int((*ItemAs<T>()).*field); },
                [this, row, maxValue, field, name](int index) {
                    if (index < 0 || index > maxValue)
                        throw ERangeError(QStringLiteral("Range check error"));
                    T &item = *ItemAs<T>();
                    item.*field = quint8(index);
                    m_cells.setCell(1, row, (item.*name)());
                    return true;
                }};
    }

    TAbstractIdPtr FItem;

private:
    enum class SaveOutcome { Saved, Declined, Failed, Stale };

    // Hands an open cell editor's text and an open drop-down's choice to the grid.
    void finishCellEditing();
    // The first limited row whose text does not fit its column: shown like a failed check.
    bool CheckRowLengths();
    // The label column and the window fit the grid's columns.
    void fitGridWidth();

    QWidget *PanelItems;
    QTableWidget *grid_Tulajdonsagok;
    QWidget *PanelButtons;
    QPushButton *btn_Ment;
    QPushButton *btn_Bezar;
    TableGridView m_cells;
    QMetaObject::Connection m_focusWatch;
    std::map<int, int> m_rowLengths;   // grid row -> column length
    SaveOutcome m_saveOutcome = SaveOutcome::Declined;
};

// Converts an edited number cell; the run-time conversion error when it is not a number.
double GridFloat(const QString &text);
