#include "masterdata/frmeditktgh.h"

#include "core/coreerrors.h"
#include "core/datamodule.h"
#include "core/masterdataobjects.h"
#include "masterdata/gridcellcombo.h"

#include <QComboBox>

namespace {
const int kTipusRow = 2;
} // namespace

TfrmEditKtgh::TfrmEditKtgh(QWidget *owner) : TfrmEditAbstractItem(owner)
{
    setWindowTitle(QStringLiteral("Költséghely"));
    auto *combo = new QComboBox(itemsPanel());
    combo->setObjectName(QStringLiteral("cbo_KtghTipus"));
    combo->addItems({QStringLiteral("Költséghely"), QStringLiteral("Raktár")});
    m_tipus = new GridCellCombo(combo, grid(), kTipusRow,
                                {[this] { return bool(ItemAs<TAltKtgh>()); },
                                 [this] { return int(ItemAs<TAltKtgh>()->Tipus); },
                                 [this](int index) {
                                     if (index < 0 || index > khRaktar)
                                         throw ERangeError(QStringLiteral("Range check error"));
                                     const auto ktgh = ItemAs<TAltKtgh>();
                                     ktgh->Tipus = quint8(index);
                                     cells().setCell(1, kTipusRow, ktgh->TipusNev());
                                     return true;
                                 }});
}

QComboBox *TfrmEditKtgh::cbo_KtghTipus() const
{
    return m_tipus->combo();
}

void TfrmEditKtgh::ItemToGrid()
{
    const auto ktgh = ItemAs<TAltKtgh>();
    if (!ktgh)
        return TfrmEditAbstractItem::ItemToGrid();
    cells().setRowCount(3);
    TfrmEditAbstractItem::ItemToGrid();
    setRow(kTipusRow, QStringLiteral("Típus"), ktgh->TipusNev());
    cells().setCellReadOnly(1, kTipusRow, true);
}

bool TfrmEditKtgh::SaveItem()
{
    const auto ktgh = ItemAs<TAltKtgh>();
    return SaveInTransaction([&] {
        return ktgh->SaveToDB(DM->stmt(QStringLiteral("iKoltseghely")), DM->stmt(QStringLiteral("uKoltseghely")),
                              DM->stmt(QStringLiteral("qKtghAzon")), false, CurrentUser);
    });
}
