/*
 * Builds the stocktaking-shortage window: a warehouse combo box and its position grid below the
 * item fields. The overrides give the shortage movement code and check the item code, a positive
 * quantity, the warehouse and a selected grid row. They then build a movement whose source is that
 * row's position and which has no target.
 */
#include "stock/frmleltarhiany.h"

#include "core/mozgas.h"
#include "widgets/entertonextcontrol.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmLeltarHiany::TfrmLeltarHiany(QWidget *owner)
    : TfrmRaktariMozgas(owner),
      cbo_Raktar(CreateKtghCombo("cbo_Raktar", true)),
      grid_Poziciok(CreatePositionsGrid("grid_Poziciok"))
{
    setWindowTitle(QStringLiteral("Leltárhiány"));
    LinkPositionsGrid(cbo_Raktar, grid_Poziciok, true);

    auto *fields = new QGridLayout;
    // The item fields fill rows 0 to 4, so the warehouse goes to row 5.
    AddItemFields(fields, 0);
    fields->addWidget(BuddyLabel(QStringLiteral("Raktár:"), cbo_Raktar), 5, 0);
    fields->addWidget(cbo_Raktar, 5, 1);

    auto *positions = new QHBoxLayout;
    // The label keeps its own width and sits at the top; the grid gets stretch 1 and all spare
    // width.
    positions->addWidget(BuddyLabel(QStringLiteral("Poziciók:"), grid_Poziciok), 0, Qt::AlignTop);
    positions->addWidget(grid_Poziciok, 1);

    QHBoxLayout *buttons = OkExitButtons();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    // Stretch 1 gives the grid band the window's spare height; the fields and buttons keep their
    // size.
    layout->addLayout(positions, 1);
    layout->addLayout(buttons);

    ChainFields({ed_RaktKod, ed_Mennyiseg, cbo_Raktar, grid_Poziciok, btn_Ok});

    FinishConstruction();
    ed_RaktKod->setFocus(Qt::OtherFocusReason);
}

quint8 TfrmLeltarHiany::MovementCode() const
{
    return rmkHiany;
}

bool TfrmLeltarHiany::ValidateInput()
{
    // The true argument asks for a positive quantity, the same flag the surplus window reads from
    // QuantityPositiveOnly.
    return CheckText(ed_RaktKod, QStringLiteral("A raktári kód nem lehet üres...")) &&
           CheckQuantity(QStringLiteral("Helytelen számformátum..."), true) &&
           CheckCombo(cbo_Raktar, QStringLiteral("Válasszon raktárat...")) &&
           CheckRow(grid_Poziciok, QStringLiteral("Ki kell jelölni a raktari poziciót..."));
}

// The listed position of the selected row: the shortage is taken from it.
TfrmRaktariMozgas::Positions TfrmLeltarHiany::BuildPositions()
{
    // std::nullopt as target: the quantity leaves stock without arriving anywhere.
    return {PositionFromGrid(cbo_Raktar, grid_Poziciok), std::nullopt};
}
