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

namespace {

QLabel *label(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

TfrmKiadasMunkalapra::TfrmKiadasMunkalapra(QWidget *owner)
    : TfrmMunkalapMozgas(owner),
      cbo_Raktar(CreateKtghCombo("cbo_Raktar", true)),
      grid_Poziciok(CreatePositionsGrid("grid_Poziciok"))
{
    setWindowTitle(QStringLiteral("Kiadás munkalapra"));
    LinkPositionsGrid(cbo_Raktar, grid_Poziciok, true);
    cb_Vonalkod->setFocusPolicy(Qt::ClickFocus);   // no tab stop

    auto *fields = new QGridLayout;
    auto *munkalap = new QHBoxLayout;
    munkalap->addWidget(ed_Munkalap);
    munkalap->addWidget(cb_Vonalkod);
    fields->addWidget(label(QStringLiteral("Munkalap:"), ed_Munkalap, this), 0, 0);
    fields->addLayout(munkalap, 0, 1);
    auto *code = new QHBoxLayout;
    code->setSpacing(0);
    code->addWidget(ed_RaktKod);
    code->addWidget(sbtn_Anyagok);
    fields->addWidget(label(QStringLiteral("Raktári kód:"), ed_RaktKod, this), 1, 0);
    fields->addLayout(code, 1, 1);
    fields->addWidget(label(QStringLiteral("Megnevezés:"), ed_Nev, this), 2, 0);
    fields->addWidget(ed_Nev, 2, 1);
    fields->addWidget(label(QStringLiteral("Csoport:"), ed_Csopor, this), 3, 0);
    fields->addWidget(ed_Csopor, 3, 1);
    fields->addWidget(label(QStringLiteral("Típus:"), ed_Tipus, this), 4, 0);
    fields->addWidget(ed_Tipus, 4, 1);
    fields->addWidget(label(QStringLiteral("Mennyiség:"), ed_Mennyiseg, this), 5, 0);
    fields->addWidget(ed_Mennyiseg, 5, 1);
    fields->addWidget(label(QStringLiteral("Raktár:"), cbo_Raktar, this), 6, 0);
    fields->addWidget(cbo_Raktar, 6, 1);
    fields->addWidget(label(QStringLiteral("Poziciók:"), grid_Poziciok, this), 7, 0, Qt::AlignTop);
    fields->addWidget(grid_Poziciok, 7, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Ok);
    buttons->addWidget(btnKilep);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    grid_Poziciok->setMinimumWidth(5 * 95 + 4);

    setTabOrder(ed_Munkalap, ed_RaktKod);
    setTabOrder(ed_RaktKod, ed_Mennyiseg);
    setTabOrder(ed_Mennyiseg, cbo_Raktar);
    setTabOrder(cbo_Raktar, grid_Poziciok);
    setTabOrder(grid_Poziciok, btn_Ok);
    setTabOrder(btn_Ok, btnKilep);
    EnterKeyChain::link(ed_RaktKod, ed_Mennyiseg);
    EnterKeyChain::link(ed_Mennyiseg, cbo_Raktar);
    EnterKeyChain::link(cbo_Raktar, grid_Poziciok);
    EnterKeyChain::link(grid_Poziciok, btn_Ok);

    FinishConstruction();
    ed_Munkalap->setFocus(Qt::OtherFocusReason);
}

quint8 TfrmKiadasMunkalapra::MovementCode() const
{
    return rmkKiadas;
}

bool TfrmKiadasMunkalapra::ValidateInput()
{
    return CheckMunkalap() && CheckText(ed_RaktKod, QStringLiteral("A raktári kód nem lehet üres...")) &&
           CheckQuantity(QStringLiteral("Helytelen számformátum..."), true) &&
           CheckCombo(cbo_Raktar, QStringLiteral("Válasszon raktárat...")) &&
           CheckRow(grid_Poziciok, QStringLiteral("Ki kell jelölni a raktari poziciót..."));
}

// From the selected position of the warehouse to the work sheet.
TfrmRaktariMozgas::Positions TfrmKiadasMunkalapra::BuildPositions()
{
    return {PositionFromGrid(cbo_Raktar, grid_Poziciok), WorkSheetPosition()};
}

void TfrmKiadasMunkalapra::AfterMovement(const TTorzsElem &item, const Positions &positions)
{
    if (positions.rol && positions.rol->Ktgh)
        MinimumStockWarning(item, *positions.rol->Ktgh);
}
