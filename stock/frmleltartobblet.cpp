/*
 * Builds the stocktaking-surplus window: item and warehouse fields, the warehouse's position grid,
 * a typed new position, three read-only receipt prices and an editable net unit price. Each
 * settled change of the item code reloads the lowest, highest and weighted average receipt prices.
 * Pressing a grid row, or moving onto one by key, copies that position into the typed fields. On
 * OK the overrides validate the fields, build a movement with no source and the typed position as
 * target, and put the net price on the item. m_gridKey, set by the event filter, carries the
 * grid's key state to its current-cell handler.
 */
#include "stock/frmleltartobblet.h"

#include "core/coreerrors.h"
#include "core/datamodule.h"
#include "core/dialoghelpers.h"
#include "core/mennyiseg.h"
#include "core/mozgas.h"
#include "core/mozgasstatements.h"
#include "core/torzselem.h"
#include "masterdata/tablegridview.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dialogservice.h"
#include "platform/errordisplay.h"
#include "widgets/entertonextcontrol.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit *priceDisplay(const char *name, QWidget *parent)
{
    // Each price display is built alike and differs only in its object name.
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    MakeDisplayField(edit);
    return edit;
}

} // namespace

TfrmLeltarTobblet::TfrmLeltarTobblet(QWidget *owner)
    : TfrmRaktariMozgas(owner),
      cbo_Raktar(CreateKtghCombo("cbo_Raktar", true)),
      grid_Poziciok(CreatePositionsGrid("grid_Poziciok")),
      ed_Sor(PositionEdit(PositionPart::Sor, this)),
      ed_Oszlop(PositionEdit(PositionPart::Oszlop, this)),
      ed_Polc(PositionEdit(PositionPart::Polc, this)),
      ed_Doboz(PositionEdit(PositionPart::Doboz, this)),
      ed_MinAr(priceDisplay("ed_MinAr", this)),
      ed_MaxAr(priceDisplay("ed_MaxAr", this)),
      ed_AtlagAr(priceDisplay("ed_AtlagAr", this)),
      ed_NettoAr(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Leltártöbblet"));
    ed_NettoAr->setObjectName(QStringLiteral("ed_NettoAr"));
    LinkPositionsGrid(cbo_Raktar, grid_Poziciok, true);

    // After the grid reset of the shared change rule. The upper-case rule
    // rewrites a typed small letter, so one keystroke may report twice:
    // only the report of the text that stands counts. The figures of the code
    // before go at once: a read that fails or is left out shows none.
    connect(ed_RaktKod, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != ed_RaktKod->text())
            return;
        for (QLineEdit *price : {ed_MinAr, ed_MaxAr, ed_AtlagAr})
            price->clear();
        runGuarded([this] { ShowReceiptPrices(); });
    });
    // Both handlers add 1 to the table row because grid_PoziciokSelectCell counts rows from 1, as
    // the move window does for its target grid; e.g. table row 0 becomes 1.
    connect(grid_Poziciok, &QTableWidget::cellPressed, this, [this](int row, int) { grid_PoziciokSelectCell(row + 1); });
    // A change of the current row copies the position only while a key is down in the grid. Arrow
    // keys therefore copy, but a grid reset that moves the current row leaves typed fields alone;
    // mouse presses come through cellPressed instead.
    connect(grid_Poziciok, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_gridKey)
            grid_PoziciokSelectCell(row + 1);
    });
    // Leaving the net price field runs the shared number-field handling on it.
    OnExit(ed_NettoAr, [this] { ed_NettoArExit(); });

    // Layout: the item and the warehouse, the grid, the new position, the prices.
    auto *fields = new QGridLayout;
    // The item fields take rows 0 to 4, so the warehouse goes to row 5.
    AddItemFields(fields, 0);
    fields->addWidget(BuddyLabel(QStringLiteral("Raktár:"), cbo_Raktar), 5, 0);
    fields->addWidget(cbo_Raktar, 5, 1);

    auto *positions = new QHBoxLayout;
    positions->addWidget(BuddyLabel(QStringLiteral("Poziciók:"), grid_Poziciok), 0, Qt::AlignTop);
    positions->addWidget(grid_Poziciok, 1);

    auto *newPosition = new QHBoxLayout;
    newPosition->addWidget(new QLabel(QStringLiteral("Új pozició:"), this));
    TypedPosition().AddTo(newPosition, this);

    auto *prices = new QGridLayout;
    prices->addWidget(new QLabel(QStringLiteral("Legkisebb:"), this), 0, 1);
    prices->addWidget(new QLabel(QStringLiteral("Legnagyobb:"), this), 0, 2);
    prices->addWidget(new QLabel(QStringLiteral("Súlyozott átlag:"), this), 0, 3);
    prices->addWidget(new QLabel(QStringLiteral("Nettó besz.ár:"), this), 1, 0);
    prices->addWidget(ed_MinAr, 1, 1);
    prices->addWidget(ed_MaxAr, 1, 2);
    prices->addWidget(ed_AtlagAr, 1, 3);
    prices->addWidget(BuddyLabel(QStringLiteral("Nettó érték:"), ed_NettoAr), 2, 0);
    prices->addWidget(ed_NettoAr, 2, 1);

    QHBoxLayout *buttons = OkExitButtons();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    // Only the grid band stretches; the other bands keep their natural height.
    layout->addLayout(positions, 1);
    layout->addLayout(newPosition);
    layout->addLayout(prices);
    layout->addLayout(buttons);

    // The tab order follows the screen from the item code down to the price, then OK and exit.
    setTabOrder(ed_RaktKod, ed_Mennyiseg);
    setTabOrder(ed_Mennyiseg, cbo_Raktar);
    setTabOrder(cbo_Raktar, grid_Poziciok);
    setTabOrder(grid_Poziciok, ed_Sor);
    setTabOrder(ed_Sor, ed_Oszlop);
    setTabOrder(ed_Oszlop, ed_Polc);
    setTabOrder(ed_Polc, ed_Doboz);
    setTabOrder(ed_Doboz, ed_NettoAr);
    setTabOrder(ed_NettoAr, btn_Ok);
    setTabOrder(btn_Ok, btnKilep);
    EnterKeyChain::link(ed_RaktKod, ed_Mennyiseg);
    EnterKeyChain::link(ed_Mennyiseg, cbo_Raktar);
    EnterKeyChain::link(cbo_Raktar, grid_Poziciok);
    EnterKeyChain::link(grid_Poziciok, ed_Sor);
    EnterKeyChain::link(ed_Sor, ed_Oszlop);
    EnterKeyChain::link(ed_Oszlop, ed_Polc);
    EnterKeyChain::link(ed_Polc, [this]() -> QWidget * {   // to the box, or past it when it is locked
        return ed_Doboz->isEnabled() ? ed_Doboz : ed_NettoAr;
    });
    EnterKeyChain::link(ed_Doboz, ed_NettoAr);
    EnterKeyChain::link(ed_NettoAr, btn_Ok);
    // The filter tracks key presses in the grid for the currentCellChanged handler.
    grid_Poziciok->installEventFilter(this);

    FinishConstruction();
    ed_RaktKod->setFocus(Qt::OtherFocusReason);
}

TfrmLeltarTobblet::~TfrmLeltarTobblet()
{
    // The filter is removed while this object is still whole, so the grid, destroyed later with
    // the other children, sends no events to it.
    grid_Poziciok->removeEventFilter(this);
}

bool TfrmLeltarTobblet::eventFilter(QObject *watched, QEvent *event)
{
    // A key press sets the flag; a key release or loss of focus clears it. E.g. pressing Down sets
    // it, the move reports currentCellChanged and copies the row, and releasing the key clears it.
    if (watched == grid_Poziciok) {
        if (event->type() == QEvent::KeyPress)
            m_gridKey = true;
        else if (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusOut)
            m_gridKey = false;
    }
    // Every event also goes to the base filter, so this one never consumes an event.
    return TfrmRaktariMozgas::eventFilter(watched, event);
}

quint8 TfrmLeltarTobblet::MovementCode() const
{
    return rmkTobblet;
}

// ---------------------------------------------------------------------------
// Fields

void TfrmLeltarTobblet::ShowReceiptPrices()
{
    // The statement is shared through DM, so it is closed before its parameters are set and it is
    // opened again.
    db::Statement &query = DM->stmt(QStringLiteral("qTetelErtekekMozgRaktkod"));
    query.close();
    engine::StatementCloser closer(query);
    // Only receipt movements of this item code are aggregated.
    query.param(QStringLiteral("Mozgaskod")).setAsInteger(rmkBeerkezes);
    query.param(QStringLiteral("raktkod")).setAsString(StockCode());
    // Cleared here as well, before the open, so a failing open leaves the three fields empty.
    ed_MinAr->clear();
    ed_MaxAr->clear();
    ed_AtlagAr->clear();
    query.open();
    // An empty result leaves the three fields blank.
    if (query.eof())
        return;
    // No receipt: the aggregates are null and read as 0.
    ed_MinAr->setText(FormatQuantity(query.field(QStringLiteral("MINAR")).asFloat()));
    ed_MaxAr->setText(FormatQuantity(query.field(QStringLiteral("MAXAR")).asFloat()));
    ed_AtlagAr->setText(FormatQuantity(query.field(QStringLiteral("ATLAGAR")).asFloat()));
}

// A collector's components lie in a box named after the collector.
void TfrmLeltarTobblet::ItemShown(const TTorzsElem &item)
{
    TypedPosition().ItemShown(item);
}

bool TfrmLeltarTobblet::CheckItem(const TTorzsElem &item)
{
    return TypedPosition().CheckCollectorBox(item);
}

// gridRow counts from 1, matching the +1 in both grid handlers.
void TfrmLeltarTobblet::grid_PoziciokSelectCell(int gridRow)
{
    TypedPosition().CopyRow(grid_Poziciok, gridRow);
}

PositionFields TfrmLeltarTobblet::TypedPosition() const
{
    return {ed_Sor, ed_Oszlop, ed_Polc, ed_Doboz};
}

void TfrmLeltarTobblet::ed_NettoArExit()
{
    NumberFieldExit(ed_NettoAr);
}

// ---------------------------------------------------------------------------
// OK protocol

bool TfrmLeltarTobblet::CheckPositionPart(QLineEdit *field, const QString &message)
{
    // A text of blanks only counts as empty.
    if (!TrimText(field->text()).isEmpty())
        return true;
    // Unlike the warnings of the shared checks, this shows an information message captioned
    // "Figyelem", then puts focus on the empty part.
    dialogs::MessageRequest request;
    request.caption = QStringLiteral("Figyelem");
    request.text = message;
    request.icon = dialogs::Icon::Information;
    dialogs::service().message(request);
    field->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TfrmLeltarTobblet::ValidateInput()
{
    // QuantityPositiveOnly lets a subclass accept zero; the opening-result window overrides it to
    // false.
    if (!CheckText(ed_RaktKod, QStringLiteral("A raktári kód nem lehet üres...")) ||
        !CheckQuantity(QStringLiteral("Helytelen számformátum..."), QuantityPositiveOnly()) ||
        !CheckCombo(cbo_Raktar, QStringLiteral("Válasszon raktárat...")))
        return false;
    const auto ktgh = SelectedKtgh(cbo_Raktar);
    // Row, column and shelf are needed only for a warehouse; a plain cost centre or no entry at
    // all skips them, and the box is never required here.
    if (ktgh && ktgh->Tipus == khRaktar &&
        (!CheckPositionPart(ed_Sor, QStringLiteral("A Sor nem lehet üres...")) ||
         !CheckPositionPart(ed_Oszlop, QStringLiteral("Az Oszlop nem lehet üres...")) ||
         !CheckPositionPart(ed_Polc, QStringLiteral("A Polc nem lehet üres..."))))
        return false;
    // The trimmed text must parse with the program's decimal separator, and the untrimmed text
    // must also pass IsValidFloat.
    const auto price = TryStrToFloat(TrimText(ed_NettoAr->text()), DecimalSeparator());
    if (!IsValidFloat(ed_NettoAr->text()) || !price) {
        ShowWarning(QStringLiteral("Helytelen számformátum..."));
        ed_NettoAr->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A well-formed price still goes through the unit-price rule; CheckFigure reports whatever
    // EgysegarHiba finds for it.
    return CheckFigure(ed_NettoAr, mennyiseg::EgysegarHiba(*price));
}

// The typed position without leading and trailing blanks, as every window
// builds it: a shelf typed "2 " is the same shelf as "2".
TfrmRaktariMozgas::Positions TfrmLeltarTobblet::BuildPositions()
{
    const auto ktgh = SelectedKtgh(cbo_Raktar);
    // ValidateInput already required a warehouse, so a missing entry here is reported as a program
    // error.
    if (!ktgh)
        throw ECoreError(QStringLiteral("Helytelen a raktárlista objektum szerkezet: programhiba!"));
    // No source: the surplus arrives at the typed position from nowhere.
    return {std::nullopt, TypedPosition().Position(ktgh)};
}

void TfrmLeltarTobblet::PrepareItem(TTorzsElem &item)
{
    // Parsed again rather than kept from ValidateInput; a text that is no number throws
    // EConvertError, which stops the movement.
    const auto price = TryStrToFloat(TrimText(ed_NettoAr->text()), DecimalSeparator());
    if (!price)
        throw EConvertError(QStringLiteral("Helytelen számformátum"));
    // The net unit price travels to the movement on the item's DefBeszar.
    item.DefBeszar = *price;
}
