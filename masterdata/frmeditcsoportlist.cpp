/*
 * Lists the item groups with Leírás and Speciális columns after the name, read from tCsoportok. A
 * new group starts as cfRaktariTetel with an empty description, editing runs a modal
 * TfrmEditCsoport, and deletion asks for the item groups' variant of the warning.
 */
#include "masterdata/frmeditcsoportlist.h"

#include "core/datamodule.h"
#include "core/masterdataobjects.h"
#include "masterdata/frmeditcsoport.h"

TfrmEditCsoportList::TfrmEditCsoportList(QWidget *owner) : TfrmEditAbstractItemList(owner)
{
    setWindowTitle(QStringLiteral("Csoport lista"));
    // Last, so the virtual calls it makes reach this class's overrides.
    Construct();
}

void TfrmEditCsoportList::CreateList()
{
    FList = std::make_shared<TCsoportList>();
}

void TfrmEditCsoportList::InitGrid()
{
    SetHeaders({QStringLiteral("Leírás"), QStringLiteral("Speciális")});
}

void TfrmEditCsoportList::LoadList()
{
    InitGrid();
    ListAs<TCsoportList>().LoadFromDB(DM->stmt(QStringLiteral("tCsoportok")));
    FillGrid();
}

void TfrmEditCsoportList::DeleteItem()
{
    DeleteInTransaction(
        [](TAbstractId &item) { dynamic_cast<TCsoport &>(item).DeleteFromDB(DM->stmt(QStringLiteral("dCsoport"))); },
        true);
}

TAbstractIdPtr TfrmEditCsoportList::NewItem()
{
    return std::make_shared<TCsoport>(0, QString(), cfRaktariTetel, QString());
}

int TfrmEditCsoportList::EditItem(const TAbstractIdPtr &Item)
{
    TfrmEditCsoport editor(this);
    return RunEditor(editor, Item);
}
