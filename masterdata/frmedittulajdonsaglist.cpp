/*
 * Lists the property definitions in the TfrmEditAbstractItemList grid, with a type column and a
 * description column. LoadList reads them through tTulajdonsagok, NewItem starts an untyped
 * (ttUres) definition with id 0, and EditItem opens a TfrmEditTulajdonsag on the chosen one.
 */
#include "masterdata/frmedittulajdonsaglist.h"

#include "core/datamodule.h"
#include "core/masterdataobjects.h"
#include "masterdata/frmedittulajdonsag.h"

TfrmEditTulajdonsagList::TfrmEditTulajdonsagList(QWidget *owner) : TfrmEditAbstractItemList(owner)
{
    setWindowTitle(QStringLiteral("Tulajdonságok lista"));
    Construct();
}

void TfrmEditTulajdonsagList::CreateList()
{
    FList = std::make_shared<TTulajdonsagList>();
}

void TfrmEditTulajdonsagList::InitGrid()
{
    SetHeaders({QStringLiteral("Típus"), QStringLiteral("Leírás")});
    cells().setColWidth(2, 300);
}

void TfrmEditTulajdonsagList::LoadList()
{
    // The headers are set again before every read, and FillGrid shows the list afterwards.
    InitGrid();
    ListAs<TTulajdonsagList>().LoadFromDB(DM->stmt(QStringLiteral("tTulajdonsagok")));
    FillGrid();
}

// The definition's stored values go first, in the same transaction.
void TfrmEditTulajdonsagList::DeleteItem()
{
    DeleteInTransaction([](TAbstractId &item) {
        // The dynamic_cast to a reference throws std::bad_cast if an item of any other class
        // reaches it.
        dynamic_cast<TTulajdonsag &>(item).DeleteFromDB(DM->stmt(QStringLiteral("dTulajdonsagok")),
                                                        DM->stmt(QStringLiteral("dTulajErtekTulajAzon")));
    });
}

TAbstractIdPtr TfrmEditTulajdonsagList::NewItem()
{
    return std::make_shared<TTulajdonsag>(0, QString(), ttUres, QString());
}

int TfrmEditTulajdonsagList::EditItem(const TAbstractIdPtr &Item)
{
    TfrmEditTulajdonsag editor(this);
    return RunEditor(editor, Item);
}
