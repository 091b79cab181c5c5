/*
 * Lists the receipt lines that are recorded but not yet posted, lets the user pick one, type a
 * warehouse position and post it into stock, or delete it with a double click. A change of the
 * current row loads that row's item and prepares the position fields, once per row key
 * (m_shownKey). Posting validates the position, asks for confirmation, then runs the movement in a
 * transaction that RunMovementTransaction may repeat. It sorts failures into those raised while
 * the movement is being built and those raised by the posting itself. Both posting and deletion
 * finish in RefreshAfter, which reads the list again through m_readState.
 */
#include "stock/frmarubeerkkonyvel.h"

#include "core/beallitasok.h"
#include "core/coreerrors.h"
#include "core/datamodule.h"
#include "core/dialoghelpers.h"
#include "core/keszlet.h"
#include "core/mozgas.h"
#include "core/mozgasstatements.h"
#include "core/raktarihely.h"
#include "core/torzselem.h"
#include "masterdata/childwindow.h"
#include "platform/database.h"
#include "platform/dialogservice.h"
#include "platform/errordisplay.h"
#include "platform/followups.h"
#include "platform/waitcursor.h"
#include "stock/frmarubeerkkonyvellista.h"
#include "stock/frmraktarimozgas.h"
#include "widgets/entertonextcontrol.h"
#include "widgets/idlistadapters.h"
#include "widgets/gridtabs.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Yes/No with No as the default and the Escape answer; true only for Yes.
bool Ask(const QString &caption, const QString &text)
{
    return dialogs::service().message({caption, text, dialogs::Icon::Question, dialogs::Yes | dialogs::No,
                                       dialogs::No, dialogs::No}) == dialogs::Yes;
}

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// WA_DeleteOnClose makes Bezár and the window's close button free the window. The stock lists are
// loaded before any widget that reads them.
TfrmAruBeerkKonyvel::TfrmAruBeerkKonyvel(QWidget *owner) : QWidget(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Árubeérkezés könyvelése "));

    LoadStockLists(FPartnerList, FAltKtghList, FCsoportList, FTipusList, FAfaTipusokList, FTulajdonsagList);

    m_list = new TAruBeerkezesLista(this);
    DBGrid = new QTableView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setModel(m_list);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TabLeavesGrid(DBGrid);
    DBGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Every change of the current row loads that row's item; the destructor cuts this connection.
    connect(DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ClientDataSetAfterScroll(); });
    connect(DBGrid, &QTableView::doubleClicked, this, [this] { DBGridDblClick(); });

    cbo_Raktar = new QComboBox(this);
    cbo_Raktar->setObjectName(QStringLiteral("cbo_Raktar"));
    ed_Sor = PositionEdit(PositionPart::Sor, this);
    ed_Oszlop = PositionEdit(PositionPart::Oszlop, this);
    ed_Polc = PositionEdit(PositionPart::Polc, this);
    ed_Doboz = PositionEdit(PositionPart::Doboz, this);
    btn_Konyvel = StockButton("btn_Konyvel", QStringLiteral("Könyvel"), this);
    btn_Frissit = StockButton("btn_Frissit", QStringLiteral("Frissít"), this);
    btn_Bezar = StockButton("btn_Bezar", QStringLiteral("Bezár"), this);
    connect(btn_Konyvel, &QPushButton::clicked, this, [this] { btn_KonyvelClick(); });
    connect(btn_Frissit, &QPushButton::clicked, this, [this] { btn_FrissitClick(); });
    connect(btn_Bezar, &QPushButton::clicked, this, &QWidget::close);

    auto *position = new QGridLayout;
    const auto add = [&](const QString &caption, QWidget *field, int row, int col) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(field);
        position->addWidget(l, row, col);
        position->addWidget(field, row, col + 1);
    };
    add(QStringLiteral("Raktár:"), cbo_Raktar, 0, 0);
    add(QStringLiteral("Sor:"), ed_Sor, 1, 0);
    add(QStringLiteral("Oszlop:"), ed_Oszlop, 1, 2);
    add(QStringLiteral("Polc:"), ed_Polc, 1, 4);
    add(QStringLiteral("Doboz:"), ed_Doboz, 1, 6);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Konyvel);
    buttons->addWidget(btn_Frissit);
    buttons->addWidget(btn_Bezar);
    QLabel *note = ReadState::NewNote(this);
    m_readState = ReadState(note);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(DBGrid, 1);
    layout->addLayout(position);
    layout->addLayout(buttons);
    resize(697, 369);

    QWidget *const order[] = {cbo_Raktar, ed_Sor, ed_Oszlop, ed_Polc, ed_Doboz, btn_Konyvel, btn_Frissit,
                              btn_Bezar,  DBGrid};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    EnterKeyChain::link(DBGrid, cbo_Raktar);
    EnterKeyChain::link(cbo_Raktar, ed_Sor);
    EnterKeyChain::link(ed_Sor, ed_Oszlop);
    EnterKeyChain::link(ed_Oszlop, ed_Polc);
    EnterKeyChain::link(ed_Polc, [this]() -> QWidget * {   // on to the box only while it is open
        return ed_Doboz->isEnabled() ? static_cast<QWidget *>(ed_Doboz) : btn_Konyvel;
    });
    EnterKeyChain::link(ed_Doboz, btn_Konyvel);
    OnWindowActivated(this, [this] { FormActivate(); });

    // The warehouses are filled before the default warehouse is selected; the list is read last,
    // so its first row's item check sees the finished window.
    RefreshWarehouseCombo();
    ComboIdAdapter raktar(cbo_Raktar);
    FAltKtghList.SelectById(raktar, QString::number(CegAdatok.DefRaktar));
    Refresh();
    cbo_Raktar->setFocus(Qt::OtherFocusReason);
}

TfrmAruBeerkKonyvel::~TfrmAruBeerkKonyvel()
{
    // Cut first, so that a selection change while the children are being destroyed no longer
    // reaches ClientDataSetAfterScroll.
    QObject::disconnect(DBGrid->selectionModel(), nullptr, this, nullptr);
}

PositionFields TfrmAruBeerkKonyvel::TypedPosition() const
{
    // Built anew on each call from the four edits; it holds no state of its own.
    return {ed_Sor, ed_Oszlop, ed_Polc, ed_Doboz};
}

// ---------------------------------------------------------------------------
// Activation and the list

void TfrmAruBeerkKonyvel::FormActivate()
{
    // Every activation reads the list again, so lines recorded or posted in other windows appear
    // here.
    btn_FrissitClick();
}

void TfrmAruBeerkKonyvel::btn_FrissitClick()
{
    runGuarded([this] { Refresh(); });
}

void TfrmAruBeerkKonyvel::RefreshWarehouseCombo()
{
    RefillKeepingChoice(cbo_Raktar, [this](IdCombo &combo) { FAltKtghList.FillComboByType(combo, khRaktar); });
}

void TfrmAruBeerkKonyvel::Refresh()
{
    WaitCursor wait;
    UpdatesSuspended suspended(DBGrid);
    // The query is closed before its parameters are set. KONYVELVE 0 selects unposted lines, and
    // MOZGASKOD selects receipts only.
    db::Statement &query = DM->stmt(QStringLiteral("qAnyagMozgasAruBeerkezes"));
    query.close();
    query.param(QStringLiteral("KONYVELVE")).setAsInteger(0);
    query.param(QStringLiteral("MOZGASKOD")).setAsInteger(rmkBeerkezes);
    m_readState.Run([this, &query] {   // a read that fails leaves the list as it was
        // The closer closes the query when the lambda ends, whether the load succeeds or throws.
        engine::StatementCloser closer(query);
        query.open();
        m_list->Load(query);
    });
    // The widths are reset to 100 on every read, so widths the user dragged do not survive a
    // refresh.
    for (int c = 0; c < m_list->columnCount(); ++c)
        DBGrid->setColumnWidth(c, 100);
    // The first row becomes current when there is one; with an empty list,
    // ClientDataSetAfterScroll returns at once because CurrentRow is -1.
    if (m_list->rowCount() > 0)
        DBGrid->setCurrentIndex(m_list->index(0, 0));
    ClientDataSetAfterScroll();
}

int TfrmAruBeerkKonyvel::CurrentRow() const
{
    const int row = DBGrid->currentIndex().row();
    // Gives -1 when there is no current index or when it points past the end of a list that was
    // read again.
    return row >= 0 && row < m_list->rowCount() ? row : -1;
}

QString TfrmAruBeerkKonyvel::CurrentStockCode() const
{
    return m_list->Value(CurrentRow(), QStringLiteral("RAKTARIKOD")).toString();
}

int TfrmAruBeerkKonyvel::CurrentKey() const
{
    return m_list->Value(CurrentRow(), QStringLiteral("FAZONOSITO")).toInt();
}

// The box of a collector's receipt is the collector's code. A row is looked
// at once per selection: a refresh that leaves the same row current (the
// window is activated again after a message) repeats no message.
void TfrmAruBeerkKonyvel::ClientDataSetAfterScroll()
{
    if (CurrentRow() < 0 || CurrentKey() == m_shownKey)
        return;
    // The key is stored before the item is loaded, so a missing item warns once, not on every
    // refresh.
    m_shownKey = CurrentKey();
    runGuarded([this] {
        const QString code = CurrentStockCode();
        TTorzsElem item(code, &FPartnerList, &FCsoportList, &FTipusList, &FAfaTipusokList, &FTulajdonsagList);
        if (!item.LoadFromDB(DM->stmt(QStringLiteral("qTorzsRaktKod")), DM->stmt(QStringLiteral("qTulajErtekekRaktKod")))) {
            ShowWarning(QStringLiteral("Nem létező anyagkód"));
            return;
        }
        // The position fields learn whether the item is a collector (group function
        // cfEgysegGyujto), together with its code for the box.
        TypedPosition().ItemShown(item.CsoportFunkcio() == cfEgysegGyujto, code);
    });
}

// ---------------------------------------------------------------------------
// Posting

bool TfrmAruBeerkKonyvel::ValidatePosition()
{
    // Row, column, shelf and warehouse are required and are checked in that order; the box may
    // stay empty.
    const std::pair<QWidget *, QString> checks[] = {
        {ed_Sor, TrimText(ed_Sor->text()).isEmpty() ? QStringLiteral("A Sor nem lehet üres...") : QString()},
        {ed_Oszlop, TrimText(ed_Oszlop->text()).isEmpty() ? QStringLiteral("Az Oszlop nem lehet üres...") : QString()},
        {ed_Polc, TrimText(ed_Polc->text()).isEmpty() ? QStringLiteral("A Polc nem lehet üres...") : QString()},
        {cbo_Raktar, TrimText(cbo_Raktar->currentText()).isEmpty() ? QStringLiteral("Válasszon raktárat...") : QString()},
    };
    for (const auto &[field, message] : checks)
        if (!message.isEmpty()) {
            ShowWarning(message);
            field->setFocus(Qt::OtherFocusReason);
            return false;
        }
    return true;
}

void TfrmAruBeerkKonyvel::btn_KonyvelClick()
{
    runGuarded([this] {
        if (!ValidatePosition())
            return;
        // The code and key are read before the questions, so the line posted is the one current
        // when the button was pressed.
        const QString code = CurrentStockCode();
        const int key = CurrentKey();
        const auto ktgh = std::dynamic_pointer_cast<TAltKtgh>(ComboIdAdapter(cbo_Raktar).currentItem());
        // The warehouse combo must hold TAltKtgh entries; anything else is reported as an error
        // instead of being posted.
        if (!ktgh)
            throw ECoreError(QStringLiteral("Helytelen a raktárlista objektum szerkezet: programhiba!"));
        const TRaktariHely hely = TypedPosition().Position(ktgh);
        // A position that does not exist may still be used, but only after a separate Yes.
        if (!hely.Exists() &&
            !Ask(QStringLiteral("Kérdés"), QStringLiteral("A megadott raktári pozició ") + Quoted(hely.GetText()) +
                                                QStringLiteral(" nem létezik, folytatja?")))
            return;
        if (!Ask(QStringLiteral("Kérdés"), QStringLiteral("Könyveli a kijelölt raktári mozgást? Raktári kód: ") +
                                               Quoted(code) + QStringLiteral(" Raktári pozició: ") +
                                               Quoted(hely.GetText()) + QStringLiteral("?")))
            return;
        // The item is read again at posting time, not taken from the row check, so the posting
        // works with its current data.
        TTorzsElem item(code, &FPartnerList, &FCsoportList, &FTipusList, &FAfaTipusokList, &FTulajdonsagList);
        if (!item.LoadFromDB(DM->stmt(QStringLiteral("qTorzsRaktKod")), DM->stmt(QStringLiteral("qTulajErtekekRaktKod")))) {
            ShowWarning(QStringLiteral("Nem létező raktári kód:") + code + QStringLiteral("!"));
            return;
        }
        if (!TypedPosition().CheckCollectorBox(item))
            return;
        Post(key, hely);
    });
}

// The target stock row is taken before the receipt's row, as every posting
// takes them; a missing one is made in a short transaction of its own, and a
// posting that fails takes it away again. An error while the movement is
// built goes to the general display (after the rollback); an error of the
// posting itself to the "Hiba" box. The engine refuses a receipt that is
// posted or gone by now. When other clients were in the way the whole
// posting runs again (RunMovementTransaction).
void TfrmAruBeerkKonyvel::Post(int azonosito, const TRaktariHely &hely)
{
    QString failure;
    bool connectionLost = false;
    bool staleLists = false;
    {
        WaitCursor wait;   // until the posting ends; a row another user holds makes it wait
        bool built = false;
        try {
            engine::RunMovementTransaction(DM->conDB, [&] {
                // Reset on each run, because the whole posting may run again; an error before
                // TakeTarget returns is rethrown to runGuarded, not shown as a posting failure.
                built = false;
                const std::unique_ptr<TRaktariAnyagMozgasAkcio> movement = TRaktariAnyagMozgasAkcio::CreateFromDB(
                    rmkBeerkKonyveles, azonosito, &FPartnerList, &FCsoportList, &FTipusList, FAltKtghList,
                    &FAfaTipusokList, &FTulajdonsagList);
                if (movement->Anyag->CsoportFunkcio() == cfEgysegGyujto)
                    movement->Anyag->LoadGyujto(DM->stmt(QStringLiteral("qRaktGyujtoRaktkod")),
                                                DM->stmt(QStringLiteral("qTorzsRaktKod")),
                                                DM->stmt(QStringLiteral("qTulajErtekekRaktKod")));
                movement->TakeTarget(hely, CurrentUser);
                built = true;
                // The line is marked as posted before Run, inside the same transaction, so a
                // rollback undoes both.
                movement->SetKonyvelve();
                TMozgasokArray ids;
                movement->Run(DM->stmt(QStringLiteral("qRaktGyujtoRaktkod")), DM->stmt(QStringLiteral("qTorzsRaktKod")),
                              DM->stmt(QStringLiteral("qTulajErtekekRaktKod")), CurrentUser, false, 1, ids);
            });
        } catch (const db::Error &e) {
            if (!built)
                throw;
            failure = e.message();
            connectionLost = e.connectionLost();
        } catch (const EStaleChoiceError &e) {   // nothing written; the warehouses are out of date
            failure = e.message();
            staleLists = true;
        } catch (const std::exception &e) {
            if (!built)
                throw;
            failure = errorText(e);
        }
    }   // rolled back before the box: nothing stays locked while it waits
    // The lists are reloaded after the transaction scope, and the warehouse combo is refilled from
    // them.
    if (staleLists)
        runGuarded([this] {
            ReloadStockLists(FPartnerList, FAltKtghList, FCsoportList, FTipusList, FAfaTipusokList, FTulajdonsagList);
            RefreshWarehouseCombo();
        });
    if (failure.isEmpty())
        ShowWarning(QStringLiteral("A könyvelés megtörtént!"));
    else
        ShowHiba(failure);
    // Without a connection nothing more is read now: the next action attaches again.
    if (!connectionLost)
        RefreshAfter(failure.isEmpty());
    DBGrid->setFocus(Qt::OtherFocusReason);
}

// The list read again after a posting or a deletion, which `saved` tells
// whether it was saved: a failure of the reading never reports it as not done.
void TfrmAruBeerkKonyvel::RefreshAfter(bool saved)
{
    // Marked stale only after a save, so the note stays until a successful read shows the change.
    if (saved)
        m_readState.MarkStale();   // until the list is read again
    // A failed reread is reported as a failure of "a lista frissítése", never as a failure of the
    // saved action.
    const QString failure = FollowUpFailure(saved, QStringLiteral("a lista frissítése"), [this] { Refresh(); });
    if (!failure.isEmpty())
        ShowHiba(failure);
}

// ---------------------------------------------------------------------------
// Deleting

void TfrmAruBeerkKonyvel::DBGridDblClick()
{
    runGuarded([this] {
        if (CurrentRow() < 0)
            return;
        // The key is taken before the question, so the line deleted is the one current when it was
        // asked about.
        const int key = CurrentKey();
        if (!Ask(QStringLiteral("Figyelem"),
                 QStringLiteral("Törli a kijelölt árubeérkezést: ") + TrimText(CurrentStockCode()) + QStringLiteral("?")))
            return;
        QString failure;
        {
            WaitCursor wait;
            // The transaction commits only when DeleteUnposted returns; on any exception the check
            // below rolls it back before the message box opens.
            db::Transaction transaction(DM->conDB);
            try {
                TRaktariAnyagMozgasAkcio::DeleteUnposted(key);
                transaction.commit();
            } catch (const std::exception &e) {
                failure = errorText(e);
            }
            if (transaction.isActive())
                transaction.rollback();
        }
        if (failure.isEmpty())
            ShowWarning(QStringLiteral("A törlés sikerült!!!!"));
        else
            ShowHiba(failure);
        // The list is read again even after a failed deletion, and RefreshAfter is told whether
        // anything was saved.
        RefreshAfter(failure.isEmpty());
    });
}
