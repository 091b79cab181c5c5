/*
 * Lists the partners with twelve columns after the name, read from tPartnerek, and edits them with
 * a modal TfrmEditPartner. Deletion locks the partner's row, checks the movement and
 * qPartnerTorzsDb counts, then deletes, all in one guarded transaction.
 */
#include "masterdata/frmeditpartnerlist.h"

#include "core/datamodule.h"
#include "core/masterdataobjects.h"
#include "masterdata/frmeditpartner.h"

TfrmEditPartnerList::TfrmEditPartnerList(QWidget *owner) : TfrmEditAbstractItemList(owner)
{
    setWindowTitle(QStringLiteral("Partnerek lista"));
    Construct();
}

void TfrmEditPartnerList::CreateList()
{
    FList = std::make_shared<TPartnerList>();
}

void TfrmEditPartnerList::InitGrid()
{
    // The column order differs from the editor's rows: here Település comes before Ir.szám and
    // Ország.
    SetHeaders({QStringLiteral("Típus"), QStringLiteral("Település"), QStringLiteral("Ir.szám"),
                QStringLiteral("Ország"), QStringLiteral("Utca,házszám"), QStringLiteral("Telefon"),
                QStringLiteral("Fax"), QStringLiteral("E-mail"), QStringLiteral("Adószám"),
                QStringLiteral("Bankszámla"), QStringLiteral("Kártyaszám"), QStringLiteral("Kedvezmény (%)")});
}

void TfrmEditPartnerList::LoadList()
{
    InitGrid();
    ListAs<TPartnerList>().LoadFromDB(DM->stmt(QStringLiteral("tPartnerek")));
    FillGrid();
}

void TfrmEditPartnerList::DeleteItem()
{
    // Movements name their partner without a foreign key; the items' references
    // are refused by the server too, but named here first.
    DeleteInTransaction(
        [](TAbstractId &item) {
            auto &partner = dynamic_cast<TPartner &>(item);
            // Locked before the counts are checked, following the guarded delete order.
            LockRow(partner, DM->stmt(QStringLiteral("qPartnerIdo")));
            partner.CheckNotInUse(DM->stmt(QStringLiteral("qPartnerMozgasDb")),
                                  DM->stmt(QStringLiteral("qPartnerTorzsDb")));
            partner.DeleteFromDB(DM->stmt(QStringLiteral("dPartnerek")));
        });
}

TAbstractIdPtr TfrmEditPartnerList::NewItem()
{
    // A new partner is ptMindketto with Magyarország prefilled; the other nine texts are empty and
    // the discount is 0.0.
    return std::make_shared<TPartner>(0, QString(), ptMindketto, QStringLiteral("Magyarország"), QString(), QString(),
                                      QString(), QString(), QString(), QString(), QString(), QString(), QString(), 0.0);
}

int TfrmEditPartnerList::EditItem(const TAbstractIdPtr &Item)
{
    TfrmEditPartner editor(this);
    return RunEditor(editor, Item);
}
