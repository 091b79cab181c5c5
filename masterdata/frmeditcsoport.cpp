/*
 * Edits one item group: row 2 is its free-text description and row 3 its function, picked from a
 * cell combo of CsoportFunkcioNevek whose handlers are built from TCsoport::Funkcio and
 * FunkcioNev. GridToItem reads back only the description from text. SaveItem asks
 * gyujto::FunkcioValtozasHiba about the group's function before saving through SaveAfterQuestion.
 */
#include "masterdata/frmeditcsoport.h"

#include "core/coreerrors.h"
#include "core/datamodule.h"
#include "core/gyujtoszabaly.h"
#include "core/masterdataobjects.h"

#include <QComboBox>

namespace {
const int kLeirasRow = 2;
const int kFunkcioRow = 3;
} // namespace

TfrmEditCsoport::TfrmEditCsoport(QWidget *owner) : TfrmEditAbstractItem(owner)
{
    setWindowTitle(QStringLiteral("Csoport"));
    m_funkcio = AddCellCombo(QStringLiteral("cbo_Funkcio"), CsoportFunkcioNevek(), kFunkcioRow,
                             EnumCellHandlers(kFunkcioRow, cfEgysegGyujto, &TCsoport::Funkcio, &TCsoport::FunkcioNev));
    LimitRow(1, 70);            // TCSOPORTOK.FNEV
    LimitRow(kLeirasRow, 255);  // FLEIRAS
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
    // Four rows are set before the base fills its own, so setRow can write rows 2 and 3.
    cells().setRowCount(4);
    TfrmEditAbstractItem::ItemToGrid();
    setRow(kLeirasRow, QStringLiteral("Leírás"), csoport->Leiras);
    setRow(kFunkcioRow, QStringLiteral("Speciális"), csoport->FunkcioNev());
    // The function cell can't be typed into, so a function name outside the combo's list can't be
    // entered as text.
    cells().setCellReadOnly(1, kFunkcioRow, true);
}

void TfrmEditCsoport::GridToItem()
{
    TfrmEditAbstractItem::GridToItem();
    // The row count check skips reading when the grid was filled for an item that isn't a TCsoport
    // and so has no description row.
    if (const auto csoport = ItemAs<TCsoport>(); csoport && cells().rowCount() > kLeirasRow)
        csoport->Leiras = value(kLeirasRow);
}

bool TfrmEditCsoport::SaveItem()
{
    const auto csoport = ItemAs<TCsoport>();
    return SaveAfterQuestion(
        DM->stmt(QStringLiteral("qCsoportIdo")),
        [&] {
            // Its items' function changes with it: no collector may break.
            const QString problem =
                gyujto::FunkcioValtozasHiba(*DM, gyujto::Erintett::Csoport(csoport->IntId()),
                                            DM->stmt(QStringLiteral("qCsoportFunkcio")), csoport->IntId(),
                                            csoport->Funkcio);
            // A non-empty text describes the problem and is raised as ECoreError; an empty one
            // lets the function change through.
            if (!problem.isEmpty())
                throw ECoreError(problem);
        },
        [&] {
            return csoport->SaveToDB(DM->stmt(QStringLiteral("iCsoportok")), DM->stmt(QStringLiteral("uCsoportok")),
                                     DM->stmt(QStringLiteral("qCsoportAzon")), true, CurrentUser,
                                     &DM->stmt(QStringLiteral("qCsoportIdo")));
        });
}
