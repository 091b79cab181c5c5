#include "stock/frmathelyezesrakthelykozott.h"

#include "core/coreerrors.h"
#include "core/dialoghelpers.h"
#include "core/idlist.h"
#include "core/mozgas.h"
#include "core/torzselem.h"
#include "masterdata/tablegridview.h"
#include "platform/clock.h"
#include "widgets/entertonextcontrol.h"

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

#include <functional>

namespace {


QLineEdit *upperEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    MakeUpperCase(edit);
    return edit;
}

// Enter in a field moves the focus to the control chosen at that moment.
class EnterToChosen : public QObject {
public:
    EnterToChosen(QWidget *field, std::function<QWidget *()> next) : QObject(field), m_next(std::move(next))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && EnterToNextControl(static_cast<QKeyEvent *>(event), m_next()))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<QWidget *()> m_next;
};

// A typed box holds at most 20 characters; a box the window fills in itself
// (a collector's code, an existing position's box) is kept whole, since
// QLineEdit::setText would cut it to the length limit.
constexpr int kBoxLength = 20;

void setBox(QLineEdit *box, const QString &text)
{
    box->setMaxLength(qMax(kBoxLength, int(text.size())));
    box->setText(text);
}

QChar decimalSeparator()
{
    const QString sep = applocale::locale().decimalPoint();
    return sep.isEmpty() ? QLatin1Char('.') : sep.at(0);
}

} // namespace

TfrmAthelyezesRaktHelyKozott::TfrmAthelyezesRaktHelyKozott(QWidget *owner)
    : TfrmRaktariMozgas(owner),
      rb_UjErtek(new QRadioButton(QStringLiteral("Új érték"), this)),
      rb_ErtekCsokkenes(new QRadioButton(QStringLiteral("Értékcsökkenés (%)"), this)),
      ed_Erket(new QLineEdit(QStringLiteral("0"), this)),
      cbo_RaktRol(CreateKtghCombo("cbo_RaktRol", false, true)),
      grid_PoziciokRol(CreatePositionsGrid("grid_PoziciokRol")),
      cbo_RaktRa(CreateKtghCombo("cbo_RaktRa", false)),
      grid_PoziciokRa(CreatePositionsGrid("grid_PoziciokRa")),
      ed_Sor(upperEdit("ed_Sor", this)),
      ed_Oszlop(upperEdit("ed_Oszlop", this)),
      ed_Polc(upperEdit("ed_Polc", this)),
      ed_Doboz(upperEdit("ed_Doboz", this))
{
    setWindowTitle(QStringLiteral("Áthelyezés raktári helyek között"));
    rb_UjErtek->setObjectName(QStringLiteral("rb_UjErtek"));
    rb_UjErtek->setFocusPolicy(Qt::ClickFocus);
    rb_ErtekCsokkenes->setObjectName(QStringLiteral("rb_ErtekCsokkenes"));
    rb_ErtekCsokkenes->setChecked(true);
    ed_Erket->setObjectName(QStringLiteral("ed_Erket"));
    ed_Doboz->setMaxLength(kBoxLength);

    // The source cost centre may also be typed: only a name of the list
    // selects an entry, and every typed change resets the source grid.
    cbo_RaktRol->setInsertPolicy(QComboBox::NoInsert);
    cbo_RaktRol->setCompleter(nullptr);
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
    new EnterToChosen(ed_Mennyiseg, [this]() -> QWidget * {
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
    new EnterToChosen(ed_Polc, [this]() -> QWidget * {
        return ed_Doboz->isEnabled() ? static_cast<QWidget *>(ed_Doboz) : btn_Ok;
    });
    EnterKeyChain::link(ed_Doboz, btn_Ok);

    // The preselected target does not run the target rule: the typed
    // position stays enabled whatever its type.
    FinishConstruction();
    resize(sizeHint());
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

    auto *source = new QGridLayout;
    source->addWidget(BuddyLabel(QStringLiteral("Raktár/Ktgh.-RŐL:"), cbo_RaktRol), 0, 0);
    source->addWidget(cbo_RaktRol, 0, 1);
    source->addWidget(BuddyLabel(QStringLiteral("Poziciók:"), grid_PoziciokRol), 1, 0, Qt::AlignTop);
    source->addWidget(grid_PoziciokRol, 1, 1);
    source->setRowStretch(1, 1);

    auto *target = new QGridLayout;
    target->addWidget(BuddyLabel(QStringLiteral("Raktár/Ktgh.-RE:"), cbo_RaktRa), 0, 0);
    target->addWidget(cbo_RaktRa, 0, 1);
    target->addWidget(BuddyLabel(QStringLiteral("Poziciók:"), grid_PoziciokRa), 1, 0, Qt::AlignTop);
    target->addWidget(grid_PoziciokRa, 1, 1);
    target->setRowStretch(1, 1);

    auto *newPosition = new QHBoxLayout;
    newPosition->addWidget(new QLabel(QStringLiteral("Új pozició:"), this));
    newPosition->addWidget(BuddyLabel(QStringLiteral("Sor:"), ed_Sor));
    newPosition->addWidget(ed_Sor);
    newPosition->addWidget(BuddyLabel(QStringLiteral("Oszlop:"), ed_Oszlop));
    newPosition->addWidget(ed_Oszlop);
    newPosition->addWidget(BuddyLabel(QStringLiteral("Polc:"), ed_Polc));
    newPosition->addWidget(ed_Polc);
    newPosition->addWidget(BuddyLabel(QStringLiteral("Doboz:"), ed_Doboz));
    newPosition->addWidget(ed_Doboz);

    QHBoxLayout *buttons = OkExitButtons();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(item);
    layout->addLayout(source, 1);
    layout->addLayout(target, 1);
    layout->addLayout(newPosition);
    layout->addLayout(buttons);
    grid_PoziciokRol->setMinimumWidth(5 * 95 + 4);
    grid_PoziciokRa->setMinimumWidth(5 * 95 + 4);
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
    for (QLineEdit *edit : {ed_Sor, ed_Oszlop, ed_Polc, ed_Doboz})
        edit->clear();
    ed_Doboz->setMaxLength(kBoxLength);
    if (const auto ktgh = SelectedKtgh(cbo_RaktRa)) {
        const bool warehouse = ktgh->Tipus == khRaktar;
        for (QLineEdit *edit : {ed_Sor, ed_Oszlop, ed_Polc, ed_Doboz})
            edit->setEnabled(warehouse);
    }
}

void TfrmAthelyezesRaktHelyKozott::grid_PoziciokRaSelectCell(int row)
{
    TableGridView view(grid_PoziciokRa);
    if (row < 1 || row >= view.rowCount() || TrimText(view.cell(colSor, row)).isEmpty())
        return;
    ed_Sor->setText(view.cell(colSor, row));
    ed_Oszlop->setText(view.cell(colOszlop, row));
    ed_Polc->setText(view.cell(colPolc, row));
    setBox(ed_Doboz, view.cell(colDoboz, row));
}

// A collector lies in boxes named after it: the box is its code and fixed.
void TfrmAthelyezesRaktHelyKozott::ItemShown(const TTorzsElem &item)
{
    if (item.CsoportFunkcio() == cfEgysegGyujto) {
        setBox(ed_Doboz, item.Id);
        ed_Doboz->setEnabled(false);
    } else {
        ed_Doboz->clear();
        ed_Doboz->setMaxLength(kBoxLength);
        ed_Doboz->setEnabled(true);
    }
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
    return TRaktariHely(ktgh, TrimText(ed_Sor->text()), TrimText(ed_Oszlop->text()), TrimText(ed_Polc->text()),
                        TrimText(ed_Doboz->text()));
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
    const auto value = TryStrToFloat(text, decimalSeparator());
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
