/*
 * Edits one property definition in the TfrmEditAbstractItem grid: the base rows come first, row 2
 * holds the type, which changes only through a combo placed in that cell, and row 3 holds the
 * description. ItemToGrid builds the rows, GridToItem reads the description back after the base
 * rows, and SaveItem writes the definition with the statements named here.
 */
#include "masterdata/frmedittulajdonsag.h"

#include "core/coreerrors.h"
#include "core/datamodule.h"
#include "core/masterdataobjects.h"
#include "masterdata/gridcellcombo.h"

#include <QComboBox>

namespace {
// These rows follow the base item's rows; ItemToGrid sets four rows, so both indices exist only
// for a TTulajdonsag item.
const int kTipusRow = 2;
const int kLeirasRow = 3;
} // namespace

TfrmEditTulajdonsag::TfrmEditTulajdonsag(QWidget *owner) : TfrmEditAbstractItem(owner)
{
    setWindowTitle(QStringLiteral("Tulajdonság"));
    m_tipus = AddCellCombo(QStringLiteral("cbo_TujadTipusok"), TulajdonsagTipusNevek(), kTipusRow,
                           {[this] { return bool(ItemAs<TTulajdonsag>()); },
                            [this] { return int(ItemAs<TTulajdonsag>()->Tipus()); },
                            [this](int index) {
                                // A cleared combo (index -1) changes nothing and reports false; an
                                // index above ttDatumIdo throws before the item is touched.
                                if (index < 0)
                                    return false;
                                if (index > ttDatumIdo)
                                    throw ERangeError(QStringLiteral("Range check error"));
                                const auto tulajdonsag = ItemAs<TTulajdonsag>();
                                tulajdonsag->SetTipus(quint8(index));   // kept once it has a type
                                // The read-only cell shows the type's name rather than the index,
                                // so it matches the combo's text.
                                cells().setCell(1, kTipusRow, tulajdonsag->TipusNev());
                                return true;
                            }});
    LimitRow(1, 70);            // TTULAJDONSAGOK.FNEV
    LimitRow(kLeirasRow, 255);  // FLEIRAS
}

QComboBox *TfrmEditTulajdonsag::cbo_TujadTipusok() const
{
    return m_tipus->combo();
}

void TfrmEditTulajdonsag::ItemToGrid()
{
    const auto tulajdonsag = ItemAs<TTulajdonsag>();
    if (!tulajdonsag)
        return TfrmEditAbstractItem::ItemToGrid();
    cells().setRowCount(4);
    TfrmEditAbstractItem::ItemToGrid();
    setRow(kTipusRow, QStringLiteral("Típus"), tulajdonsag->TipusNev());
    // The type cell takes no typing; the combo set up in the constructor is the only way to change
    // it.
    cells().setCellReadOnly(1, kTipusRow, true);
    setRow(kLeirasRow, QStringLiteral("Leírás"), tulajdonsag->Leiras);
    cells().setColWidth(1, 300);
}

void TfrmEditTulajdonsag::GridToItem()
{
    TfrmEditAbstractItem::GridToItem();
    // The row-count test stops row 3 from being read from a grid that ItemToGrid did not extend to
    // four rows.
    if (const auto tulajdonsag = ItemAs<TTulajdonsag>(); tulajdonsag && cells().rowCount() > kLeirasRow)
        tulajdonsag->Leiras = value(kLeirasRow).trimmed();
}

bool TfrmEditTulajdonsag::SaveItem()
{
    const auto tulajdonsag = ItemAs<TTulajdonsag>();
    return SaveAfterQuestion(DM->stmt(QStringLiteral("qTulajdonsagIdo")), [] {}, [&] {
        return tulajdonsag->SaveToDB(DM->stmt(QStringLiteral("iTulajdonsgok")),
                                     DM->stmt(QStringLiteral("uTulajdonsgok")),
                                     DM->stmt(QStringLiteral("qTulajdonsagAzon")), true, CurrentUser,
                                     &DM->stmt(QStringLiteral("qTulajdonsagIdo")));
    });
}
