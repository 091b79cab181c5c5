#include "masterdata/frmeditcsoport.h"

#include "core/coreerrors.h"
#include "core/datamodule.h"
#include "core/masterdataobjects.h"
#include "masterdata/gridcellcombo.h"

#include <QComboBox>

namespace {
const int kLeirasRow = 2;
const int kFunkcioRow = 3;
} // namespace

TfrmEditCsoport::TfrmEditCsoport(QWidget *owner) : TfrmEditAbstractItem(owner)
{
    setWindowTitle(QStringLiteral("Csoport"));
    auto *combo = new QComboBox(itemsPanel());
    combo->setObjectName(QStringLiteral("cbo_Funkcio"));
    for (const QString &name : CsoportFunkcioNevek())
        combo->addItem(name.trimmed());
    m_funkcio = new GridCellCombo(combo, grid(), kFunkcioRow,
                                  {[this] { return bool(ItemAs<TCsoport>()); },
                                   [this] { return int(ItemAs<TCsoport>()->Funkcio); },
                                   [this](int index) {
                                       if (index < 0 || index > cfEgysegGyujto)
                                           throw ERangeError(QStringLiteral("Range check error"));
                                       const auto csoport = ItemAs<TCsoport>();
                                       csoport->Funkcio = quint8(index);
                                       cells().setCell(1, kFunkcioRow, csoport->FunkcioNev());
                                       return true;
                                   }});
}

QComboBox *TfrmEditCsoport::cbo_Funkcio() const
{
    return m_funkcio->combo();
}

void TfrmEditCsoport::ItemToGrid()
{
    const auto csoport = ItemAs<TCsoport>();
    if (!csoport)
        return TfrmEditAbstractItem::ItemToGrid();
    cells().setRowCount(4);
    TfrmEditAbstractItem::ItemToGrid();
    setRow(kLeirasRow, QStringLiteral("Leírás"), csoport->Leiras);
    setRow(kFunkcioRow, QStringLiteral("Speciális"), csoport->FunkcioNev());
    cells().setCellReadOnly(1, kFunkcioRow, true);
}

void TfrmEditCsoport::GridToItem()
{
    TfrmEditAbstractItem::GridToItem();
    if (const auto csoport = ItemAs<TCsoport>(); csoport && cells().rowCount() > kLeirasRow)
        csoport->Leiras = value(kLeirasRow);
}

bool TfrmEditCsoport::SaveItem()
{
    const auto csoport = ItemAs<TCsoport>();
    return SaveInTransaction([&] {
        return csoport->SaveToDB(DM->stmt(QStringLiteral("iCsoportok")), DM->stmt(QStringLiteral("uCsoportok")),
                                 DM->stmt(QStringLiteral("qCsoportAzon")), false, CurrentUser);
    });
}
