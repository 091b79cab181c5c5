#pragma once

// TfrmEditAbstractItemList: the list window of one kind of master data, an
// MDI child with a grid (one row per item) and the buttons new, edit, delete,
// choose, export, refresh and close. Opened with a borrowed list and a combo
// box of another window it is a picker: when it closes, the combo box is
// refilled from the list and the chosen item is selected in it.
//
// Each kind derives its list window and fills in CreateList ... EditItem;
// a derived constructor ends with Construct(), which creates and loads the list.

#include "core/idlist.h"
#include "masterdata/tablegridview.h"
#include "widgets/readstate.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

class TfrmEditAbstractItemList : public QWidget {
    Q_OBJECT
public:
    explicit TfrmEditAbstractItemList(QWidget *owner);
    ~TfrmEditAbstractItemList() override;

    // Called once, right after creation. Without a list: normal mode. With a
    // list (of the window's kind) and a combo box: selection mode.
    void OpenList(const std::shared_ptr<TAbstractIdList> &AList, QComboBox *AOwnerCombo);

    bool SharedList() const { return m_sharedList; }
    QComboBox *OwnerCombo() const;
    const std::shared_ptr<TAbstractIdList> &List() const { return FList; }
    const TAbstractIdPtr &CurrentItem() const { return FCurrentItem; }

    // User actions; each shows its own errors.
    void btn_UjClick();
    void btn_SzerkClick();
    void btn_TorolClick();
    void btn_KivalasztClick();
    void btn_MentClick();
    void btn_FrissitClick();
    void btn_BezarClick();

    void ExportToExcel(const QString &fileName);
    void ExportToHtml(const QString &fileName);

    StringGridTable *grid() const { return grid_Items; }
    StringGridCells &cells() { return m_cells; }
    // False while the list is the one before a read that failed.
    bool ListCurrent() const { return m_readState.Current(); }

protected:
    virtual void CreateList() = 0;
    virtual void InitGrid();
    virtual void LoadList() = 0;
    virtual void FillGrid();
    virtual void DeleteItem() = 0;
    virtual TAbstractIdPtr NewItem() = 0;
    virtual int EditItem(const TAbstractIdPtr &Item) = 0;
    virtual void ShowItemInGrid(const TAbstractIdPtr &Item);

    // The generic construction; derived constructors end with it.
    void Construct();

    // The window's list as its own kind; "Invalid class type!" for any other list.
    template <class L> L &ListAs() const
    {
        auto *list = dynamic_cast<L *>(FList.get());
        if (!list)
            throw ECoreError(QStringLiteral("Invalid class type!"));
        return *list;
    }
    // InitGrid, then the columns and headers (column 0 "Név" is written by the base).
    void SetHeaders(const QStringList &headersAfterName);

    // The delete protocol: del runs on the current item in one transaction,
    // then the list is emptied and reloaded (a follow-up of the deletion: when
    // it fails, the list stays as it was without the deleted item, and the
    // message says that the deletion is done). On an error the transaction is
    // rolled back and the "Figyelem" warning names the error (an item still in
    // use: what uses it); the list and the grid stay as they were.
    // doubledClassName: the item groups' variant of the warning. The
    // transaction is a guarded one (useguard::Run): a del whose item others'
    // work relies on locks its row first, then checks its uses and deletes.
    void DeleteInTransaction(const std::function<void(TAbstractId &)> &del, bool doubledClassName = false);

    // Runs an editor modally on Item: its result (QDialog::Accepted when saved).
    int RunEditor(class TfrmEditAbstractItem &editor, const TAbstractIdPtr &Item);

    void closeEvent(QCloseEvent *event) override;

    std::shared_ptr<TAbstractIdList> FList;
    TAbstractIdPtr FCurrentItem;
    QString FSelectedId;

private:
    void grid_ItemsSelectCell(int row);
    void clearCurrentRow();
    void refillOwnerCombo();
    void addToList(const TAbstractIdPtr &item);
    // Reads the list again into a new list of the window's kind; the list
    // (in selection mode the owner's) takes the new entries only when the
    // read succeeded, else it keeps what it held and is marked as not
    // current. Either way the grid shows the list and no row is current.
    void ReloadList();

    QWidget *PanelLista;
    StringGridTable *grid_Items;
    QWidget *PanelButtons;
    QPushButton *btn_Uj;
    QPushButton *btn_Szerk;
    QPushButton *btn_Torol;
    QPushButton *btn_Kivalaszt;
    QPushButton *btn_Ment;
    QPushButton *btn_Frissit;
    QPushButton *btn_Bezar;
    StringGridCells m_cells;
    QLabel *lbl_NemFriss;
    ReadState m_readState;
    QPointer<QComboBox> FOwnerCombo;
    bool m_sharedList = false;
    bool m_loadedAtConstruction = false;
};

// A list window of the main menu: created and opened in normal mode.
template <class Window> Window *NewListWindow(QWidget *owner)
{
    std::unique_ptr<Window> window(new Window(owner));
    window->OpenList(nullptr, nullptr);
    return window.release();
}
