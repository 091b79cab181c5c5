/*
 * Lists the VAT keys: CreateList makes a TAfaTipusokList, LoadList sets the Százalék header, reads
 * tAfaTipusok and fills the grid, and new, edit and delete use a blank key, a modal
 * TfrmEditAfaTipus and a plain delete in one transaction.
 */
#include "masterdata/frmeditafatipuslist.h"

#include "core/datamodule.h"
#include "core/masterdataobjects.h"
#include "masterdata/frmeditafatipus.h"

TfrmEditAfaTipusList::TfrmEditAfaTipusList(QWidget *owner) : TfrmEditAbstractItemList(owner)
{
    setWindowTitle(QStringLiteral("ÁFA-típus lista"));
    // Called last so that the virtual calls it makes reach this class's overrides.
    Construct();
}

void TfrmEditAfaTipusList::CreateList()
{
    FList = std::make_shared<TAfaTipusokList>();
}

void TfrmEditAfaTipusList::InitGrid()
{
    SetHeaders({QStringLiteral("Százalék")});
}

void TfrmEditAfaTipusList::LoadList()
{
    InitGrid();
    ListAs<TAfaTipusokList>().LoadFromDB(DM->stmt(QStringLiteral("tAfaTipusok")));
    FillGrid();
}

void TfrmEditAfaTipusList::DeleteItem()
{
    DeleteInTransaction([](TAbstractId &item) {
        dynamic_cast<TAfaTipus &>(item).DeleteFromDB(DM->stmt(QStringLiteral("dAfaTipusok")));
    });
}

TAbstractIdPtr TfrmEditAfaTipusList::NewItem()
{
    return std::make_shared<TAfaTipus>(0, QString(), 0.0);
}

int TfrmEditAfaTipusList::EditItem(const TAbstractIdPtr &Item)
{
    TfrmEditAfaTipus editor(this);
    return RunEditor(editor, Item);
}
