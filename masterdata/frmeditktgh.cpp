/*
 * Edits one cost centre or warehouse: row 2 holds its type, picked from a cell combo of
 * KtghTipusNevek whose handlers work on TAltKtgh::Tipus and TipusNev. With no GridToItem override
 * here, only the base's rows are read back from text. Before saving, CheckTypeChange is given the
 * same stock, movement and settings queries that the list window's delete checks.
 */
#include "masterdata/frmeditktgh.h"

#include "core/datamodule.h"
#include "core/masterdataobjects.h"

#include <QComboBox>

namespace {
const int kTipusRow = 2;
} // namespace

TfrmEditKtgh::TfrmEditKtgh(QWidget *owner) : TfrmEditAbstractItem(owner)
{
    setWindowTitle(QStringLiteral("Költséghely"));
    m_tipus = AddCellCombo(QStringLiteral("cbo_KtghTipus"), KtghTipusNevek(), kTipusRow,
                           EnumCellHandlers(kTipusRow, khRaktar, &TAltKtgh::Tipus, &TAltKtgh::TipusNev));
    LimitRow(1, 100);   // TKOLTSEGHELYEK.FNEV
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
    // Three rows are set before the base fills its own, so setRow can write row 2.
    cells().setRowCount(3);
    TfrmEditAbstractItem::ItemToGrid();
    setRow(kTipusRow, QStringLiteral("Típus"), ktgh->TipusNev());
    cells().setCellReadOnly(1, kTipusRow, true);
}

bool TfrmEditKtgh::SaveItem()
{
    const auto ktgh = ItemAs<TAltKtgh>();
    return SaveAfterQuestion(
        DM->stmt(QStringLiteral("qKtghIdo")),
        [&] {
            ktgh->CheckTypeChange(DM->stmt(QStringLiteral("qKtghTipus")), DM->stmt(QStringLiteral("qKtghKeszletDb")),
                                  DM->stmt(QStringLiteral("qKtghMozgasDb")), DM->stmt(QStringLiteral("qKtghBeallit")));
        },
        [&] {
            return ktgh->SaveToDB(DM->stmt(QStringLiteral("iKoltseghely")), DM->stmt(QStringLiteral("uKoltseghely")),
                                  DM->stmt(QStringLiteral("qKtghAzon")), true, CurrentUser,
                                  &DM->stmt(QStringLiteral("qKtghIdo")));
        });
}
