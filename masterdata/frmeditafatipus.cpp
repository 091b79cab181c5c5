/*
 * Edits one VAT key in the generic item editor's grid, where row 2 holds the rate below the base's
 * rows. ItemToGrid writes the rate with FormatRate, CheckGrid vets it, GridToItem parses it back
 * with GridFloat, and SaveItem hands the save to SaveAfterQuestion with the key's statements.
 */
#include "masterdata/frmeditafatipus.h"

#include "core/datamodule.h"
#include "core/dialoghelpers.h"
#include "core/masterdataobjects.h"

namespace {
const int kAfaRow = 2;
} // namespace

TfrmEditAfaTipus::TfrmEditAfaTipus(QWidget *owner) : TfrmEditAbstractItem(owner)
{
    setWindowTitle(QStringLiteral("ÁFA-típus"));
    LimitRow(1, 70);   // TAFATIPUSOK.FNEV
}

void TfrmEditAfaTipus::ItemToGrid()
{
    const auto afa = ItemAs<TAfaTipus>();
    if (!afa)
        return TfrmEditAbstractItem::ItemToGrid();
    // The grid gets three rows before the base fills its own, so setRow can write row 2.
    cells().setRowCount(3);
    TfrmEditAbstractItem::ItemToGrid();
    setRow(kAfaRow, QStringLiteral("ÁFA"), FormatRate(afa->Afa));
}

void TfrmEditAfaTipus::GridToItem()
{
    TfrmEditAbstractItem::GridToItem();
    if (const auto afa = ItemAs<TAfaTipus>(); afa && cells().rowCount() > kAfaRow)
        afa->Afa = GridFloat(value(kAfaRow));
}

bool TfrmEditAfaTipus::CheckGrid()
{
    if (!TfrmEditAbstractItem::CheckGrid())
        return false;
    // Blank input such as "  " trims to empty and is refused before IsValidFloat is asked.
    const QString text = value(kAfaRow).trimmed();
    if (!text.isEmpty() && IsValidFloat(text))
        return true;
    rejectRow(kAfaRow);
    return false;
}

bool TfrmEditAfaTipus::SaveItem()
{
    const auto afa = ItemAs<TAfaTipus>();
    return SaveAfterQuestion(DM->stmt(QStringLiteral("qAfaTipusIdo")), [] {}, [&] {
        return afa->SaveToDB(DM->stmt(QStringLiteral("iAfaTipusok")), DM->stmt(QStringLiteral("uAfaTipusok")),
                             DM->stmt(QStringLiteral("qAfaTipusAzon")), true, CurrentUser,
                             &DM->stmt(QStringLiteral("qAfaTipusIdo")));
    });
}
