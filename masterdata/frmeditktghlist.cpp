/*
 * Lists the cost centres and warehouses with a Típus column, read from tKoltseghelyek, and edits
 * them with a modal TfrmEditKtgh. Deletion is guarded: the row is locked, its uses are checked,
 * and only then is it deleted.
 */
#include "masterdata/frmeditktghlist.h"

#include "core/datamodule.h"
#include "core/masterdataobjects.h"
#include "masterdata/frmeditktgh.h"

TfrmEditKtghList::TfrmEditKtghList(QWidget *owner) : TfrmEditAbstractItemList(owner)
{
    setWindowTitle(QStringLiteral("Költséghely lista"));
    Construct();
}

void TfrmEditKtghList::CreateList()
{
    FList = std::make_shared<TAltKtghList>();
}

void TfrmEditKtghList::InitGrid()
{
    SetHeaders({QStringLiteral("Típus")});
}

void TfrmEditKtghList::LoadList()
{
    InitGrid();
    ListAs<TAltKtghList>().LoadFromDB(DM->stmt(QStringLiteral("tKoltseghelyek")));
    FillGrid();
}

void TfrmEditKtghList::DeleteItem()
{
    // Nothing refers to a cost centre by a foreign key: stock rows, movements
    // and the settings' defaults are checked here.
    DeleteInTransaction(
        [](TAbstractId &item) {
            auto &ktgh = dynamic_cast<TAltKtgh &>(item);
            // Locked before the use check, the order the guarded transaction expects for an item
            // that others' work relies on.
            LockRow(ktgh, DM->stmt(QStringLiteral("qKtghIdo")));
            ktgh.CheckNotInUse(DM->stmt(QStringLiteral("qKtghKeszletDb")), DM->stmt(QStringLiteral("qKtghMozgasDb")),
                               DM->stmt(QStringLiteral("qKtghBeallit")));
            // Reached only if the calls above return normally; any exception rolls the transaction
            // back and leaves the list and grid as they were.
            ktgh.DeleteFromDB(DM->stmt(QStringLiteral("dKoltseghelyek")));
        });
}

TAbstractIdPtr TfrmEditKtghList::NewItem()
{
    return std::make_shared<TAltKtgh>(khKoltseghely, 0, QString());
}

int TfrmEditKtghList::EditItem(const TAbstractIdPtr &Item)
{
    TfrmEditKtgh editor(this);
    return RunEditor(editor, Item);
}
