/*
 * Returns material from a work sheet to a warehouse position, or scraps it, on the shared
 * work-sheet movement base. The OK runs the base protocol, which asks this class for its checks,
 * positions, movement code, item preparation and value mode. Every answer turns on m_selejtezes,
 * which btn_SelejtClick sets only for the length of one btn_OkClick call. The target is typed into
 * ed_Sor to ed_Doboz, or copied from grid_Poziciok when the user picks a row. m_gridKeyPress, kept
 * by the event filter, tells key moves by the user apart from row changes the window makes itself.
 */
#include "stock/frmvisszavetmunkalaprol.h"

#include "core/coreerrors.h"
#include "core/dialoghelpers.h"
#include "core/idlist.h"
#include "core/masterdataobjects.h"
#include "core/mennyiseg.h"
#include "core/mozgas.h"
#include "core/torzselem.h"
#include "masterdata/tablegridview.h"
#include "platform/clock.h"
#include "platform/dialogservice.h"
#include "platform/errordisplay.h"
#include "widgets/entertonextcontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmVisszavetMunkalaprol::TfrmVisszavetMunkalaprol(QWidget *owner)
    : TfrmMunkalapMozgas(owner),
      rb_UjErtek(new QRadioButton(QStringLiteral("Új érték"), this)),
      rb_ErtekCsokkenes(new QRadioButton(QStringLiteral("Értékcsökkenés (%)"), this)),
      btn_Selejt(StockButton("btn_Selejt", QStringLiteral("Leselejtez"), this)),
      ed_Ertek(new QLineEdit(QStringLiteral("0"), this)),
      cbo_Raktar(CreateKtghCombo("cbo_Raktar", true)),
      grid_Poziciok(CreatePositionsGrid("grid_Poziciok")),
      ed_Sor(PositionEdit(PositionPart::Sor, this)),
      ed_Oszlop(PositionEdit(PositionPart::Oszlop, this)),
      ed_Polc(PositionEdit(PositionPart::Polc, this)),
      ed_Doboz(PositionEdit(PositionPart::Doboz, this))
{
    setWindowTitle(QStringLiteral("Visszavételezés munkalapról"));
    LinkPositionsGrid(cbo_Raktar, grid_Poziciok, true);   // refreshed when ed_RaktKod is left
    rb_UjErtek->setObjectName(QStringLiteral("rb_UjErtek"));
    rb_UjErtek->setFocusPolicy(Qt::ClickFocus);   // no tab stop
    rb_ErtekCsokkenes->setObjectName(QStringLiteral("rb_ErtekCsokkenes"));
    // Percentage mode is the default, and the focus starts on this button.
    rb_ErtekCsokkenes->setChecked(true);
    connect(btn_Selejt, &QPushButton::clicked, this, [this] { btn_SelejtClick(); });
    ed_Ertek->setObjectName(QStringLiteral("ed_Ertek"));

    // A row the user selects (click or keys) becomes the target; the rows the
    // window itself selects when it fills the grid do not.
    connect(grid_Poziciok, &QTableWidget::cellClicked, this, [this](int row) { grid_PoziciokSelectCell(row + 1); });
    // Rows are passed one higher because grid_PoziciokSelectCell counts the header as grid row 0,
    // so table row 0 is data row 1. currentCellChanged also fires while the grid is filled, so it
    // copies a row only while a key held in the grid is moving it.
    connect(grid_Poziciok, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_gridKeyPress)
            grid_PoziciokSelectCell(row + 1);
    });
    // The filter sees the grid's key presses, releases and focus loss before the grid does.
    grid_Poziciok->installEventFilter(this);

    auto *fields = new QGridLayout;
    auto *munkalap = new QHBoxLayout;
    munkalap->addWidget(ed_Munkalap);
    munkalap->addWidget(cb_Vonalkod);
    fields->addWidget(BuddyLabel(QStringLiteral("Munkalap:"), ed_Munkalap), 0, 0);
    fields->addLayout(munkalap, 0, 1);
    // Item fields take layout rows 1 to 5, under the work-sheet row.
    AddItemFields(fields, 1);
    auto *ertek = new QHBoxLayout;
    ertek->addWidget(rb_UjErtek);
    ertek->addWidget(rb_ErtekCsokkenes);
    ertek->addStretch();
    ertek->addWidget(btn_Selejt);
    fields->addWidget(new QLabel(QStringLiteral("Érték:"), this), 6, 0);
    fields->addLayout(ertek, 6, 1);
    fields->addWidget(ed_Ertek, 7, 1);
    fields->addWidget(BuddyLabel(QStringLiteral("Raktár:"), cbo_Raktar), 8, 0);
    fields->addWidget(cbo_Raktar, 8, 1);
    fields->addWidget(BuddyLabel(QStringLiteral("Létező poziciók:"), grid_Poziciok), 9, 0, Qt::AlignTop);
    fields->addWidget(grid_Poziciok, 9, 1);
    auto *uj = new QHBoxLayout;
    // TypedPosition builds a fresh view of the four member edits on each call, so nothing is
    // stored in it.
    TypedPosition().AddTo(uj, this);
    fields->addWidget(new QLabel(QStringLiteral("Új pozició:"), this), 10, 0);
    fields->addLayout(uj, 10, 1);

    QHBoxLayout *buttons = OkExitButtons();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // rb_UjErtek is left out because it has no tab stop. Each widget is chained to the one before
    // it.
    const QList<QWidget *> tabOrder{ed_Munkalap, cb_Vonalkod, ed_RaktKod, ed_Mennyiseg, rb_ErtekCsokkenes,
                                    btn_Selejt,  ed_Ertek,    cbo_Raktar, grid_Poziciok, ed_Sor,
                                    ed_Oszlop,   ed_Polc,     ed_Doboz,   btn_Ok,        btnKilep};
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));
    EnterKeyChain::link(ed_RaktKod, ed_Mennyiseg);
    // Enter from the quantity goes to whichever value button is checked.
    EnterKeyChain::link(ed_Mennyiseg, [this]() -> QWidget * {
        return rb_UjErtek->isChecked() ? static_cast<QWidget *>(rb_UjErtek) : rb_ErtekCsokkenes;
    });
    EnterKeyChain::link(rb_UjErtek, ed_Ertek);
    EnterKeyChain::link(rb_ErtekCsokkenes, ed_Ertek);
    EnterKeyChain::link(ed_Ertek, cbo_Raktar);
    EnterKeyChain::link(cbo_Raktar, grid_Poziciok);
    EnterKeyChain::link(grid_Poziciok, ed_Sor);
    EnterKeyChain::link(ed_Sor, ed_Oszlop);
    EnterKeyChain::link(ed_Oszlop, ed_Polc);
    // A locked box (a collector's) is skipped by Enter.
    EnterKeyChain::link(ed_Polc, [this]() -> QWidget * {
        return ed_Doboz->isEnabled() ? static_cast<QWidget *>(ed_Doboz) : btn_Ok;
    });
    EnterKeyChain::link(ed_Doboz, btn_Ok);

    FinishConstruction();
    rb_ErtekCsokkenes->setFocus(Qt::OtherFocusReason);
}

bool TfrmVisszavetMunkalaprol::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        if (watched == grid_Poziciok) {
            // Set on every key press into the grid and cleared on release or focus loss. Any
            // currentCellChanged in between therefore counts as a user move.
            m_gridKeyPress = true;
            // A key that picks a row but cannot move (a single row, the
            // first or the last one) picks the current row as it stands.
            const int key = static_cast<QKeyEvent *>(event)->key();
            const int row = grid_Poziciok->currentRow();
            // Example: with three rows and row 2 current, Down cannot move, so grid row 3 is
            // copied directly.
            if (row >= 0
                && (key == Qt::Key_Space || (key == Qt::Key_Down && row == grid_Poziciok->rowCount() - 1)
                    || (key == Qt::Key_Up && row == 0)))
                grid_PoziciokSelectCell(row + 1);
        }
    } else if (watched == grid_Poziciok && (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusOut)) {
        m_gridKeyPress = false;
    }
    // The event always goes on, so the grid still handles the key.
    return TfrmMunkalapMozgas::eventFilter(watched, event);
}

void TfrmVisszavetMunkalaprol::grid_PoziciokSelectCell(int gridRow)
{
    // CopyRow ignores row 0, rows past the grid and rows with a blank first cell.
    TypedPosition().CopyRow(grid_Poziciok, gridRow);
}

// A collector returns into a position whose box is its own code.
void TfrmVisszavetMunkalaprol::ItemShown(const TTorzsElem &item)
{
    TypedPosition().ItemShown(item);
}

// Scrapping from the work sheet puts nothing anywhere.
bool TfrmVisszavetMunkalaprol::CheckItem(const TTorzsElem &item)
{
    return m_selejtezes || TypedPosition().CheckCollectorBox(item);
}

PositionFields TfrmVisszavetMunkalaprol::TypedPosition() const
{
    return {ed_Sor, ed_Oszlop, ed_Polc, ed_Doboz};
}

bool TfrmVisszavetMunkalaprol::ValidateWorksheetInput()
{
    // The checks short-circuit: the first one that fails shows its message and stops the rest.
    return CheckMunkalap() && CheckText(ed_RaktKod, QStringLiteral("A raktári kód nem lehet üres...")) &&
           CheckQuantity(QStringLiteral("Helytelen számformátum..."), true);
}

bool TfrmVisszavetMunkalaprol::ValidateReturnInput()
{
    // The box is not required, since it may be empty or locked to a collector's code.
    return ValidateWorksheetInput() && CheckCombo(cbo_Raktar, QStringLiteral("Válasszon raktárat...")) &&
           CheckText(ed_Sor, QStringLiteral("A Sor nem lehet üres...")) &&
           CheckText(ed_Oszlop, QStringLiteral("Az Oszlop nem lehet üres...")) &&
           CheckText(ed_Polc, QStringLiteral("A Polc nem lehet üres...")) && CheckValue();
}

// A value that is a number must be a percentage of 0 to 100 or a new unit
// value of at least 0; one that is none stops the OK when it is read.
bool TfrmVisszavetMunkalaprol::CheckValue()
{
    const auto value = TryStrToFloat(TrimText(ed_Ertek->text()), DecimalSeparator());
    // Example: in percentage mode, "150" is a number and goes to SzazalekHiba. "abc" passes here,
    // and PrepareItem throws on it.
    if (!value)
        return true;
    return CheckFigure(ed_Ertek, rb_ErtekCsokkenes->isChecked() ? mennyiseg::SzazalekHiba(*value)
                                                                : mennyiseg::EgysegarHiba(*value));
}

bool TfrmVisszavetMunkalaprol::ValidateInput()
{
    // Scrapping skips the warehouse, the position and the value, because it moves nothing
    // anywhere.
    return m_selejtezes ? ValidateWorksheetInput() : ValidateReturnInput();
}

// From the work sheet; a return goes to the typed position of the warehouse,
// scrapping goes nowhere.
TfrmRaktariMozgas::Positions TfrmVisszavetMunkalaprol::BuildPositions()
{
    // Both branches take the work sheet as source; only a return has a target.
    if (m_selejtezes)
        return {WorkSheetPosition(), std::nullopt};
    const std::shared_ptr<TAltKtgh> raktar = SelectedKtgh(cbo_Raktar);
    // A null here stops the OK with an error instead of building a position without a warehouse.
    if (!raktar)
        throw ECoreError(QStringLiteral("Helytelen a raktárlista objektum szerkezet: programhiba!"));
    return {WorkSheetPosition(), TypedPosition().Position(raktar)};
}

quint8 TfrmVisszavetMunkalaprol::MovementCode() const
{
    // The code follows the flag, so the same OK protocol posts either movement.
    return m_selejtezes ? rmkSelejtezes : rmkVisszavet;
}

QString TfrmVisszavetMunkalaprol::SuccessMessage() const
{
    return m_selejtezes ? QStringLiteral("A selejtezés megtörtént...")
                        : QStringLiteral("A munkalapról a visszavételezés megtörtént...");
}

// The return's new unit value or percentage; scrapping keeps the item's price.
void TfrmVisszavetMunkalaprol::PrepareItem(TTorzsElem &item)
{
    if (m_selejtezes)
        return;
    const QString text = TrimText(ed_Ertek->text());
    const auto value = TryStrToFloat(text, DecimalSeparator());
    // Text that is not a number throws here, after CheckValue let it pass.
    if (!value)
        throw EConvertError(QStringLiteral("'%1' nem érvényes szám").arg(text));
    // DefBeszar carries either the new unit value or the percentage; ValueMode tells the base
    // which one.
    item.DefBeszar = *value;
}

bool TfrmVisszavetMunkalaprol::ValueMode() const
{
    // Scrapping always answers false.
    return !m_selejtezes && rb_ErtekCsokkenes->isChecked();
}

void TfrmVisszavetMunkalaprol::btn_SelejtClick()
{
    // runGuarded wraps both the dialog and the OK run.
    runGuarded([this] {
        const dialogs::Button answer = dialogs::service().message(
            {QStringLiteral("Selejtezés"), QStringLiteral("Leselejtezi a következőt: ") + StockCode(),
             dialogs::Icon::Question, dialogs::Yes | dialogs::No, dialogs::Yes, dialogs::No});
        // Any answer but Yes cancels, including Escape, which the box maps to No.
        if (answer != dialogs::Yes)
            return;
        // The rollback puts m_selejtezes back to its previous value when btn_OkClick returns or
        // throws. A later plain OK is therefore a return again.
        const QScopedValueRollback scrapping(m_selejtezes, true);
        btn_OkClick();
    });
}
