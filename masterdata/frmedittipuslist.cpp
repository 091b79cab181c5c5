/*
 * Lists the group types against a group list: the window loads its own from tCsoportok before
 * Construct, because LoadList resolves each type's group in it, and each editor it opens offers
 * that same list.
 */
#include "masterdata/frmedittipuslist.h"

#include "core/datamodule.h"
#include "core/masterdataobjects.h"
#include "masterdata/frmedittipus.h"

TfrmEditTipusList::TfrmEditTipusList(QWidget *owner) : TfrmEditAbstractItemList(owner)
{
    setWindowTitle(QStringLiteral("Csoporttípus lista"));
    FSharedCsoportList = false;
    FCsoportList = std::make_shared<TCsoportList>();
    FCsoportList->LoadFromDB(DM->stmt(QStringLiteral("tCsoportok")));
    Construct();
}

void TfrmEditTipusList::SetCsoportList(const std::shared_ptr<TCsoportList> &Value)
{
    // Types already loaded keep the groups of the earlier list; the new one is used from the next
    // load and by editors opened afterwards.
    FSharedCsoportList = true;
    FCsoportList = Value;
}

void TfrmEditTipusList::CreateList()
{
    FList = std::make_shared<TTipusList>();
}

void TfrmEditTipusList::InitGrid()
{
    SetHeaders({QStringLiteral("Csoport"), QStringLiteral("Leírás")});
    cells().setColWidth(2, 300);
}

void TfrmEditTipusList::LoadList()
{
    InitGrid();
    // With no group list the read is skipped and FillGrid shows the list as it stands.
    if (FCsoportList)
        ListAs<TTipusList>().LoadFromDB(*FCsoportList, DM->stmt(QStringLiteral("tTipusok")));
    FillGrid();
}

void TfrmEditTipusList::DeleteItem()
{
    DeleteInTransaction(
        [](TAbstractId &item) { dynamic_cast<TTipus &>(item).DeleteFromDB(DM->stmt(QStringLiteral("dTipus"))); });
}

TAbstractIdPtr TfrmEditTipusList::NewItem()
{
    return std::make_shared<TTipus>(0, QString(), nullptr, QString());
}

int TfrmEditTipusList::EditItem(const TAbstractIdPtr &Item)
{
    TfrmEditTipus editor(this);
    editor.SetCsoportList(FCsoportList.get());
    return RunEditor(editor, Item);
}
