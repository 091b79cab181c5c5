#include "stock/frmathelyezesrakthelykozott.h"

#include "core/coreerrors.h"
#include "core/dialoghelpers.h"
#include "core/idlist.h"
#include "core/mozgas.h"
#include "core/torzselem.h"
#include "masterdata/tablegridview.h"
#include "platform/clock.h"
#include "widgets/entertonextcontrol.h"
#include "widgets/fieldlimit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAthelyezesRaktHelyKozott::TfrmAthelyezesRaktHelyKozott(QWidget *owner)
    : TfrmRaktariMozgas(owner),
      rb_UjErtek(new QRadioButton(QStringLiteral("Új érték"), this)),
      rb_ErtekCsokkenes(new QRadioButton(QStringLiteral("Értékcsökkenés (%)"), this)),
      ed_Erket(new QLineEdit(QStringLiteral("0"), this)),
      cbo_RaktRol(CreateKtghCombo("cbo_RaktRol", false, true)),
      grid_PoziciokRol(CreatePositionsGrid("grid_PoziciokRol")),
      cbo_RaktRa(CreateKtghCombo("cbo_RaktRa", false)),
      grid_PoziciokRa(CreatePositionsGrid("grid_PoziciokRa")),
      ed_Sor(PositionEdit(PositionPart::Sor, this)),
      ed_Oszlop(PositionEdit(PositionPart::Oszlop, this)),
      ed_Polc(PositionEdit(PositionPart::Polc, this)),
      ed_Doboz(PositionEdit(PositionPart::Doboz, this))
{
    setWindowTitle(QStringLiteral("Áthelyezés raktári helyek között"));
    rb_UjErtek->setObjectName(QStringLiteral("rb_UjErtek"));
    rb_UjErtek->setFocusPolicy(Qt::ClickFocus);
    rb_ErtekCsokkenes->setObjectName(QStringLiteral("rb_ErtekCsokkenes"));
    rb_ErtekCsokkenes->setChecked(true);
    ed_Erket->setObjectName(QStringLiteral("ed_Erket"));

    // The source cost centre may also be typed: only a name of the list
    // selects an entry, and every typed change resets the source grid.
    cbo_RaktRol->setInsertPolicy(QComboBox::NoInsert);
    cbo_RaktRol->setCompleter(nullptr);
    LimitToColumn(cbo_RaktRol, kNameLength, QStringLiteral("Raktár/Ktgh.-RŐL"));
    connect(cbo_RaktRol->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &text) { cbo_RaktRolTextEdited(text); });

    LinkPositionsGrid(cbo_RaktRol, grid_PoziciokRol, true);
    LinkPositionsGrid(cbo_RaktRa, grid_PoziciokRa, false);
    connect(cbo_RaktRa, &QComboBox::currentIndexChanged, this, [this] { cbo_RaktRaChange(); });

    // Only a row holding a position is copied: resetting the grid moves its
    // current row onto the empty row, and that must not wipe a typed position.
    connect(grid_PoziciokRa, &QTableWidget::currentCellChanged, this,
            [this](int row, int) { grid_PoziciokRaSelectCell(row + 1); });
    connect(grid_PoziciokRa, &QTableWidget::cellClicked, this,
            [this](int row, int) { grid_PoziciokRaSelectCell(row + 1); });

    buildLayout();

    setTabOrder(ed_RaktKod, ed_Mennyiseg);
    setTabOrder(ed_Mennyiseg, rb_ErtekCsokkenes);
    setTabOrder(rb_ErtekCsokkenes, ed_Erket);
    setTabOrder(ed_Erket, cbo_RaktRol);
    setTabOrder(cbo_RaktRol, grid_PoziciokRol);
    setTabOrder(grid_PoziciokRol, cbo_RaktRa);
    setTabOrder(cbo_RaktRa, grid_PoziciokRa);
    setTabOrder(grid_PoziciokRa, ed_Sor);
    setTabOrder(ed_Sor, ed_Oszlop);
    setTabOrder(ed_Oszlop, ed_Polc);
    setTabOrder(ed_Polc, ed_Doboz);
    setTabOrder(ed_Doboz, btn_Ok);
    setTabOrder(btn_Ok, btnKilep);

    EnterKeyChain::link(ed_RaktKod, ed_Mennyiseg);
    EnterKeyChain::link(ed_Mennyiseg, [this]() -> QWidget * {
        return rb_UjErtek->isChecked() ? static_cast<QWidget *>(rb_UjErtek) : rb_ErtekCsokkenes;
    });
    EnterKeyChain::link(rb_UjErtek, ed_Erket);
    EnterKeyChain::link(rb_ErtekCsokkenes, ed_Erket);
    EnterKeyChain::link(ed_Erket, cbo_RaktRol);
    EnterKeyChain::link(cbo_RaktRol, grid_PoziciokRol);
    EnterKeyChain::link(grid_PoziciokRol, cbo_RaktRa);
    EnterKeyChain::link(cbo_RaktRa, grid_PoziciokRa);
    EnterKeyChain::link(grid_PoziciokRa, ed_Sor);
    EnterKeyChain::link(ed_Sor, ed_Oszlop);
    EnterKeyChain::link(ed_Oszlop, ed_Polc);
    EnterKeyChain::link(ed_Polc, [this]() -> QWidget * {
        return ed_Doboz->isEnabled() ? static_cast<QWidget *>(ed_Doboz) : btn_Ok;
    });
    EnterKeyChain::link(ed_Doboz, btn_Ok);

    // The preselected target does not run the target rule: the typed
    // position stays enabled whatever its type.
    FinishConstruction();
    rb_ErtekCsokkenes->setFocus(Qt::OtherFocusReason);
}

// Bands from top to bottom: the item with quantity and value; the source
// combo box with its grid; the target combo box; its grid; the new position;
// the buttons. The two grids share the height left over.
void TfrmAthelyezesRaktHelyKozott::buildLayout()
{
    auto *item = new QGridLayout;
    AddItemFields(item, 0);
    auto *modes = new QHBoxLayout;
    modes->addWidget(rb_UjErtek);
    modes->addWidget(rb_ErtekCsokkenes);
    modes->addStretch();
    item->addWidget(BuddyLabel(QStringLiteral("Érték:"), ed_Erket), 5, 0);
    item->addLayout(modes, 5, 1);
    item->addWidget(ed_Erket, 6, 1);

    // One grid for both places, so their combo boxes and grids line up.
    auto *places = new QGridLayout;
    places->addWidget(BuddyLabel(QStringLiteral("Raktár/Ktgh.-RŐL:"), cbo_RaktRol), 0, 0);
    places->addWidget(cbo_RaktRol, 0, 1);
    places->addWidget(BuddyLabel(QStringLiteral("Poziciók:"), grid_PoziciokRol), 1, 0, Qt::AlignTop);
    places->addWidget(grid_PoziciokRol, 1, 1);
    places->setRowStretch(1, 1);
    places->addWidget(BuddyLabel(QStringLiteral("Raktár/Ktgh.-RE:"), cbo_RaktRa), 2, 0);
    places->addWidget(cbo_RaktRa, 2, 1);
    places->addWidget(BuddyLabel(QStringLiteral("Poziciók:"), grid_PoziciokRa), 3, 0, Qt::AlignTop);
    places->addWidget(grid_PoziciokRa, 3, 1);
    places->setRowStretch(3, 1);

    auto *newPosition = new QHBoxLayout;
    newPosition->addWidget(new QLabel(QStringLiteral("Új pozició:"), this));
    TypedPosition().AddTo(newPosition, this);

    QHBoxLayout *buttons = OkExitButtons();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(item);
    layout->addLayout(places, 1);
    layout->addLayout(newPosition);
    layout->addLayout(buttons);
}

// ---------------------------------------------------------------------------
// Field rules

void TfrmAthelyezesRaktHelyKozott::cbo_RaktRolTextEdited(const QString &text)
{
    const int match = text.isEmpty() ? -1 : cbo_RaktRol->findText(text, Qt::MatchFixedString);
    if (match != cbo_RaktRol->currentIndex()) {
        QLineEdit *edit = cbo_RaktRol->lineEdit();
        const int cursor = edit->cursorPosition();
        cbo_RaktRol->setCurrentIndex(match);   // the change rule resets the grid
        edit->setText(text);                   // the text stays as typed
        edit->setCursorPosition(cursor);
    }
    InitPositionsGrid(grid_PoziciokRol);
}

void TfrmAthelyezesRaktHelyKozott::cbo_RaktRaChange()
{
    InitPositionsGrid(grid_PoziciokRa);
    for (QLineEdit *edit : {ed_Sor, ed_Oszlop, ed_Polc})
        edit->clear();
    TypedPosition().SetBox(QString());
    if (const auto ktgh = SelectedKtgh(cbo_RaktRa)) {
        const bool warehouse = ktgh->Tipus == khRaktar;
        for (QLineEdit *edit : {ed_Sor, ed_Oszlop, ed_Polc, ed_Doboz})
            edit->setEnabled(warehouse);
    }
    // A collector shown keeps its box, whichever was chosen first.
    if (!m_gyujtoKod.isEmpty())
        TypedPosition().ItemShown(true, m_gyujtoKod);
}

void TfrmAthelyezesRaktHelyKozott::grid_PoziciokRaSelectCell(int row)
{
    TypedPosition().CopyRow(grid_PoziciokRa, row);
}

void TfrmAthelyezesRaktHelyKozott::ItemShown(const TTorzsElem &item)
{
    m_gyujtoKod = item.CsoportFunkcio() == cfEgysegGyujto ? item.Id : QString();
    TypedPosition().ItemShown(item);
}

bool TfrmAthelyezesRaktHelyKozott::CheckItem(const TTorzsElem &item)
{
    if (item.CsoportFunkcio() == cfEgysegGyujto)
        m_gyujtoKod = item.Id;
    return TypedPosition().CheckCollectorBox(item);
}

PositionFields TfrmAthelyezesRaktHelyKozott::TypedPosition() const
{
    return {ed_Sor, ed_Oszlop, ed_Polc, ed_Doboz};
}

// ---------------------------------------------------------------------------
// OK protocol

quint8 TfrmAthelyezesRaktHelyKozott::MovementCode() const
{
    return rmkKiadas;
}

bool TfrmAthelyezesRaktHelyKozott::ValidateInput()
{
    if (!CheckText(ed_RaktKod, QStringLiteral("A raktári kód nem lehet üres...")))
        return false;
    if (!CheckQuantity(QStringLiteral("Helytelen számformátum vagy érték..."), true))
        return false;
    if (!CheckCombo(cbo_RaktRol, QStringLiteral("Válasszon raktárat...")))
        return false;
    if (!CheckCombo(cbo_RaktRa, QStringLiteral("Válasszon raktárat...")))
        return false;
    if (!CheckRow(grid_PoziciokRol, QStringLiteral("Ki kell jelölni a raktari poziciót...")))
        return false;
    const auto target = SelectedKtgh(cbo_RaktRa);
    if (target && target->Tipus == khRaktar) {
        if (!CheckText(ed_Sor, QStringLiteral("A Sor nem lehet üres...")))
            return false;
        if (!CheckText(ed_Oszlop, QStringLiteral("Az Oszlop nem lehet üres...")))
            return false;
        if (!CheckText(ed_Polc, QStringLiteral("A Polc nem lehet üres...")))
            return false;
    }
    // Moving a position onto itself would count its stock twice.
    if (PositionFromGrid(cbo_RaktRol, grid_PoziciokRol).GetCode() == TargetPosition().GetCode()) {
        ShowWarning(QStringLiteral("A raktári poziciónak különbözőnek kell lennie!"));
        return false;
    }
    return true;
}

TRaktariHely TfrmAthelyezesRaktHelyKozott::TargetPosition() const
{
    const std::shared_ptr<TAltKtgh> ktgh = SelectedKtgh(cbo_RaktRa);
    if (!ktgh)
        throw ECoreError(QStringLiteral("Helytelen a raktárlista objektum szerkezet: programhiba!"));
    // A plain cost centre's empty, disabled fields give row, column and shelf "0000".
    return TypedPosition().Position(ktgh);
}

TfrmRaktariMozgas::Positions TfrmAthelyezesRaktHelyKozott::BuildPositions()
{
    return {PositionFromGrid(cbo_RaktRol, grid_PoziciokRol), TargetPosition()};
}

// The engine prices every moved part at its lot's price; the value input is
// passed on as entered, and a text that is no number stops the move.
void TfrmAthelyezesRaktHelyKozott::PrepareItem(TTorzsElem &item)
{
    const QString text = TrimText(ed_Erket->text());
    const auto value = TryStrToFloat(text, DecimalSeparator());
    if (!value)
        throw EConvertError(QStringLiteral("'%1' nem érvényes szám").arg(text));
    item.DefBeszar = *value;
}

bool TfrmAthelyezesRaktHelyKozott::ValueMode() const
{
    return rb_ErtekCsokkenes->isChecked();
}

// The stock left where the quantity was taken from.
void TfrmAthelyezesRaktHelyKozott::AfterMovement(const TTorzsElem &item, const Positions &positions)
{
    if (positions.rol && positions.rol->Ktgh)
        MinimumStockWarning(item, *positions.rol->Ktgh);
}

void TfrmAthelyezesRaktHelyKozott::ResetAfterOk()
{
    TfrmRaktariMozgas::ResetAfterOk();
    ed_Erket->setText(QStringLiteral("0"));
    rb_ErtekCsokkenes->setChecked(true);
}
