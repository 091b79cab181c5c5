/*
 * Scrapping window on the shared stock-movement base. The constructor lays out the item fields,
 * the warehouse or cost-centre combo and its positions grid. The base runs the OK and asks this
 * class for its checks, its positions and its movement code. The source position comes from the
 * grid, and the target is left empty.
 */
#include "stock/frmselejtezes.h"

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

TfrmSelejtezes::TfrmSelejtezes(QWidget *owner)
    : TfrmRaktariMozgas(owner),
      cbo_Raktar(CreateKtghCombo("cbo_Raktar", false)),
      grid_Poziciok(CreatePositionsGrid("grid_Poziciok"))
{
    setWindowTitle(QStringLiteral("Selejtezés"));
    LinkPositionsGrid(cbo_Raktar, grid_Poziciok, true);

    auto *fields = new QGridLayout;
    // Item fields fill five layout rows from row 0, so the combo and the grid follow at rows 5 and
    // 6.
    AddItemFields(fields, 0);
    fields->addWidget(BuddyLabel(QStringLiteral("Raktár / Költséghely:"), cbo_Raktar), 5, 0);
    fields->addWidget(cbo_Raktar, 5, 1);
    fields->addWidget(BuddyLabel(QStringLiteral("Poziciók:"), grid_Poziciok), 6, 0, Qt::AlignTop);
    fields->addWidget(grid_Poziciok, 6, 1);

    QHBoxLayout *buttons = OkExitButtons();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    ChainFields({ed_RaktKod, ed_Mennyiseg, cbo_Raktar, grid_Poziciok, btn_Ok});

    FinishConstruction();
    // The window is fixed at its laid-out size.
    setFixedSize(sizeHint());
    ed_RaktKod->setFocus(Qt::OtherFocusReason);
}

quint8 TfrmSelejtezes::MovementCode() const
{
    return rmkSelejtezes;
}

bool TfrmSelejtezes::ValidateInput()
{
    if (!CheckText(ed_RaktKod, QStringLiteral("A raktári kód nem lehet üres...")))
        return false;
    if (!CheckQuantity(QStringLiteral("Helytelen számformátum..."), false))
        return false;
    if (!CheckCombo(cbo_Raktar, QStringLiteral("Válasszon raktárat/költséghelyet...")))
        return false;
    const auto ktgh = SelectedKtgh(cbo_Raktar);
    // Only a warehouse (khRaktar) needs a selected grid row. A cost centre of another type, or a
    // null selection, passes without one.
    if (ktgh && ktgh->Tipus == khRaktar &&
        !CheckRow(grid_Poziciok, QStringLiteral("Ki kell jelölni a raktári poziciót...")))
        return false;
    return true;
}

// The position of the grid's current row; at a plain cost centre whose grid
// lists nothing the cells are empty: the cost centre's own position.
TfrmRaktariMozgas::Positions TfrmSelejtezes::BuildPositions()
{
    return {PositionFromGrid(cbo_Raktar, grid_Poziciok), std::nullopt};
}
