/*
 * Builds the work-sheet issue window on the shared work-sheet movement base: a warehouse combo box
 * tied to a grid of its positions, laid out under the work-sheet number and the item fields. Its
 * overrides supply the OK protocol. ValidateInput checks the fields in order, and BuildPositions
 * pairs the selected grid position as source with the work sheet as target. MovementCode gives the
 * issue code, and AfterMovement hands the item and the source cost centre to MinimumStockWarning.
 */
#include "stock/frmkiadasmunkalapra.h"

#include "core/masterdataobjects.h"
#include "core/mozgas.h"
#include "widgets/entertonextcontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmKiadasMunkalapra::TfrmKiadasMunkalapra(QWidget *owner)
    : TfrmMunkalapMozgas(owner),
      cbo_Raktar(CreateKtghCombo("cbo_Raktar", true)),
      grid_Poziciok(CreatePositionsGrid("grid_Poziciok"))
{
    setWindowTitle(QStringLiteral("Kiadás munkalapra"));
    // Ties the grid to the warehouse combo box, passing true as every window here does for a grid
    // the quantity is taken from.
    LinkPositionsGrid(cbo_Raktar, grid_Poziciok, true);
    cb_Vonalkod->setFocusPolicy(Qt::ClickFocus);   // no tab stop

    auto *fields = new QGridLayout;
    auto *munkalap = new QHBoxLayout;
    munkalap->addWidget(ed_Munkalap);
    munkalap->addWidget(cb_Vonalkod);
    // Row 0 holds the work sheet. AddItemFields from row 1 takes five rows (starting at 0 in the
    // shortage window leaves row 5 free), so the warehouse goes to row 6 and the grid to row 7.
    fields->addWidget(BuddyLabel(QStringLiteral("Munkalap:"), ed_Munkalap), 0, 0);
    fields->addLayout(munkalap, 0, 1);
    AddItemFields(fields, 1);
    fields->addWidget(BuddyLabel(QStringLiteral("Raktár:"), cbo_Raktar), 6, 0);
    fields->addWidget(cbo_Raktar, 6, 1);
    fields->addWidget(BuddyLabel(QStringLiteral("Poziciók:"), grid_Poziciok), 7, 0, Qt::AlignTop);
    fields->addWidget(grid_Poziciok, 7, 1);

    QHBoxLayout *buttons = OkExitButtons();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    setTabOrder(ed_Munkalap, ed_RaktKod);
    // The Enter chain begins at the item code, so the work-sheet number reaches it only through
    // the tab order set just above.
    ChainFields({ed_RaktKod, ed_Mennyiseg, cbo_Raktar, grid_Poziciok, btn_Ok});

    FinishConstruction();
    // Focus starts on the work sheet, the first field of the window.
    ed_Munkalap->setFocus(Qt::OtherFocusReason);
}

quint8 TfrmKiadasMunkalapra::MovementCode() const
{
    return rmkKiadas;
}

bool TfrmKiadasMunkalapra::ValidateInput()
{
    // && stops at the first check that fails, so the fields are checked in screen order and later
    // ones are not checked at all.
    return CheckMunkalap() && CheckText(ed_RaktKod, QStringLiteral("A raktári kód nem lehet üres...")) &&
           CheckQuantity(QStringLiteral("Helytelen számformátum..."), true) &&
           CheckCombo(cbo_Raktar, QStringLiteral("Válasszon raktárat...")) &&
           CheckRow(grid_Poziciok, QStringLiteral("Ki kell jelölni a raktari poziciót..."));
}

// From the selected position of the warehouse to the work sheet.
TfrmRaktariMozgas::Positions TfrmKiadasMunkalapra::BuildPositions()
{
    // The source is the position of the grid row the user selected; the target is the work sheet's
    // own position.
    return {PositionFromGrid(cbo_Raktar, grid_Poziciok), WorkSheetPosition()};
}

void TfrmKiadasMunkalapra::AfterMovement(const TTorzsElem &item, const Positions &positions)
{
    // Only the source is checked, and only when it has a cost centre; the work sheet as target
    // never triggers a stock warning.
    if (positions.rol && positions.rol->Ktgh)
        MinimumStockWarning(item, *positions.rol->Ktgh);
}
