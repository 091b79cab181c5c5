// TfrmTorzsTetelek: the search page ("Keresés") and the picker mode.

#include "masterdata/frmtorzstetelek.h"

#include "core/datamodule.h"
#include "core/dialoghelpers.h"
#include "core/formmessage.h"
#include "core/masterdataobjects.h"
#include "core/safefile.h"
#include "core/torzselem.h"
#include "masterdata/celleditdelegate.h"
#include "masterdata/tablegridview.h"
#include "masterdata/torzskereses.h"
#include "masterdata/torzstalalatok.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dialogservice.h"
#include "platform/errordisplay.h"
#include "widgets/entertonextcontrol.h"
#include "widgets/fieldlimit.h"
#include "widgets/idlistadapters.h"
#include "platform/waitcursor.h"
#include "widgets/buttonkeys.h"
#include "widgets/gridtabs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

// In frmtorzstetelek.cpp.
QString SelectedComboId(const QComboBox *combo);
// Each search combo below is refilled through this with its previously selected id as the last
// argument.
void RefillCombo(QComboBox *combo, const std::function<void(IdCombo &)> &fill, const QString &id);
void FillPartnerCombo(const TPartnerList &list, IdCombo &combo);

namespace {

// Inserted by AddUres at index 0 of each search combo as a bare text entry, with no item attached
// to it.
const QString kUres = QStringLiteral("-- Üres --");

// The result grid's columns: the search statement's fields and their titles.
std::vector<TTorzsTalalatok::Column> ResultColumns()
{
    using C = TTorzsTalalatok::Column;
    // The titles are accented literals, so they are read as UTF-8.
    const auto col = [](const char *field, const char *title, C::Kind kind) {
        return C{field, QString::fromUtf8(title), kind};
    };
    // RAKTKOD must stay first: DBGridDblClick reads column 0 of a hit as the stock code it hands
    // to the requester.
    return {col("RAKTKOD", "Raktári kód", C::Text),      col("RENDKOD", "Rendelésikód", C::Text),
            col("NEV", "Megnevezés", C::Text),           col("BESZALLITO", "Beszállító", C::Text),
            col("GYARTO", "Gyártó", C::Text),            col("CSOPORT", "Csoport", C::Text),
            col("TIPUS", "Típus", C::Text),              col("AFA", "ÁFA", C::Text),
            col("BESZAR", "Besz. Nettó ár", C::Number),  col("ELADAR", "Katalógus ár", C::Number),
            col("MINKESZLET", "Min. készlet", C::Number), col("BESZIDO", "Besz. idő", C::Number),
            col("EGYSEG", "Egység", C::Text),            col("VTSZSZJ", "Vtsz/SzJ.", C::Text),
            col("MODOSITVA", "Módosítva", C::Stamp),     col("FELHASZNALO", "Felhasználó", C::Text)};
}

// Puts "-- Üres --" before the sorted entries and selects it when nothing
// else is.
void AddUres(QComboBox *combo)
{
    // Inserting at 0 moves an existing current entry down by one and keeps it current, so the
    // empty entry becomes current only when nothing was selected (-1).
    combo->insertItem(0, kUres);
    if (combo->currentIndex() < 0)
        combo->setCurrentIndex(0);
}

} // namespace

void TfrmTorzsTetelek::buildSearchPage(QWidget *page)
{
    // The second tab's index, 1, is the one RunSearch switches to when a property condition is
    // malformed.
    pc_Kereses = new QTabWidget(page);
    pc_Kereses->setObjectName(QStringLiteral("pc_Kereses"));
    auto *tab1 = new QWidget;
    tab1->setObjectName(QStringLiteral("ts_KeresTulajd01"));
    auto *tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("ts_KeresTulajd02"));
    pc_Kereses->addTab(tab1, QStringLiteral("Törzstulajdonságok"));
    pc_Kereses->addTab(tab2, QStringLiteral("Definiált tulajdonságok"));

    // Generic so one helper names combos, edits and grids alike; it returns the same pointer so
    // creating and naming fit in one assignment.
    const auto named = [](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    cbo_KNev = named(new QComboBox(tab1), "cbo_KNev");
    // The name is typed freely, and RunSearch takes whatever text is shown. NoInsert keeps typed
    // names out of the list.
    cbo_KNev->setEditable(true);
    cbo_KNev->setInsertPolicy(QComboBox::NoInsert);
    ed_KRaktKod = named(new QLineEdit(tab1), "ed_KRaktKod");
    ed_KRendKod = named(new QLineEdit(tab1), "ed_KRendKod");
    cbo_KBeszallito = named(new QComboBox(tab1), "cbo_KBeszallito");
    cbo_KGyarto = named(new QComboBox(tab1), "cbo_KGyarto");
    cbo_KCsoport = named(new QComboBox(tab1), "cbo_KCsoport");
    cbo_KTipus = named(new QComboBox(tab1), "cbo_KTipus");
    ed_KMinKeszlet = named(new QLineEdit(tab1), "ed_KMinKeszlet");
    LimitToColumn(cbo_KNev, torzshossz::Nev, QStringLiteral("Név"));
    LimitToColumn(ed_KRaktKod, torzshossz::RaktKod, QStringLiteral("Raktári kód"));
    LimitToColumn(ed_KRendKod, torzshossz::RendKod, QStringLiteral("Rendelési kód"));
    auto *fields = new QGridLayout(tab1);
    // Label, field and note go into grid columns 0, 1 and 2. The notes say that text fields match
    // leading letters and that the minimum stock means "less than or equal".
    const std::tuple<const char *, QWidget *, const char *> rows[] = {
        {"Név:", cbo_KNev, "(kezdő betűk)"},
        {"Raktári kód:", ed_KRaktKod, "(kezdő betűk)"},
        {"Rendelési kód:", ed_KRendKod, "(kezdő betűk)"},
        {"Beszállító:", cbo_KBeszallito, ""},
        {"Gyártó:", cbo_KGyarto, ""},
        {"Csoport:", cbo_KCsoport, ""},
        {"Típus:", cbo_KTipus, ""},
        {"Minimumkészlet:", ed_KMinKeszlet, "(kisebb egyenlő)"},
    };
    int r = 0;
    for (const auto &[label, w, note] : rows) {
        fields->addWidget(new QLabel(QString::fromUtf8(label), tab1), r, 0);
        fields->addWidget(w, r, 1);
        fields->addWidget(new QLabel(QString::fromUtf8(note), tab1), r, 2);
        ++r;
    }

    grid_TulajdKeres = named(new QTableWidget(tab2), "grid_TulajdKeres");
    grid_TulajdKeres->verticalHeader()->hide();
    grid_TulajdKeres->setEditTriggers(QAbstractItemView::AllEditTriggers);
    TabLeavesGrid(grid_TulajdKeres);
    // The delegate works in QTableWidget rows, while TableGridView counts its header as row 0. The
    // callbacks therefore add 1, and grid_TulajdKeresGetEditText subtracts 1 when it moves the
    // widget's current cell.
    grid_TulajdKeres->setItemDelegate(new CellEditDelegate(
        grid_TulajdKeres, [this](int row, int col) { return grid_TulajdKeresGetEditText(row + 1, col); },
        [this](int row, int col, const QString &text) { grid_TulajdKeresSetEditText(row + 1, col, text); }));
    grid_TulajdKeres->installEventFilter(this);
    m_searchCells = std::make_unique<TableGridView>(grid_TulajdKeres, 1);
    (new QVBoxLayout(tab2))->addWidget(grid_TulajdKeres);

    btn_Kereses = new QPushButton(QStringLiteral("Keresés"), page);
    btn_Kereses->setObjectName(QStringLiteral("btn_Kereses"));
    PressOnEnter(btn_Kereses);
    btn_EredmMent = new QPushButton(QStringLiteral("Eredmény mentése"), page);
    btn_EredmMent->setObjectName(QStringLiteral("btn_EredmMent"));
    btn_EredmMent->setEnabled(false);
    PressOnEnter(btn_EredmMent);
    auto *searchButtons = new QVBoxLayout;
    searchButtons->addWidget(btn_Kereses);
    searchButtons->addWidget(btn_EredmMent);
    searchButtons->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(pc_Kereses, 1);
    top->addLayout(searchButtons);

    DBGrid = named(new QTableView(page), "DBGrid");
    // The model owns the hits for the grid; RunSearch clears it and starts it with an opened
    // statement.
    m_talalatok = new TTorzsTalalatok(ResultColumns(), DBGrid);
    // An error while the rest of the hits arrive is shown once the reading has returned.
    m_talalatok->setErrorHandler([this](const std::exception &e) {
        // e is valid only during this call, so its text is taken now and the message is deferred
        // to the event loop.
        QTimer::singleShot(0, this, [text = errorText(e)] { showError(text); });
    });
    DBGrid->setModel(m_talalatok);
    TabLeavesGrid(DBGrid);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid->horizontalHeader()->setDefaultSectionSize(100);
    DBGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(DBGrid, 1);

    // Enter walks the fields in this order and ends on the search button.
    const std::pair<QWidget *, QWidget *> chain[] = {
        {cbo_KNev, ed_KRaktKod},       {ed_KRaktKod, ed_KRendKod}, {ed_KRendKod, cbo_KBeszallito},
        {cbo_KBeszallito, cbo_KGyarto}, {cbo_KGyarto, cbo_KCsoport}, {cbo_KCsoport, cbo_KTipus},
        {cbo_KTipus, ed_KMinKeszlet},  {ed_KMinKeszlet, btn_Kereses}};
    for (const auto &[field, next] : chain)
        EnterKeyChain::link(field, next);

    connect(btn_Kereses, &QPushButton::clicked, this, [this] { btn_KeresesClick(); });
    // activated fires only on a user's choice, not on setCurrentIndex, so the refills in
    // FillSearchCombos do not trigger cbo_KCsoportChange.
    connect(cbo_KCsoport, &QComboBox::activated, this, [this] { runGuarded([this] { cbo_KCsoportChange(); }); });
    connect(DBGrid, &QTableView::doubleClicked, this, [this] { runGuarded([this] { DBGridDblClick(); }); });
}

// Refills the partner, group and type combos, each keeping its previous selection. The type list
// is filtered by the group current after the refill.
void TfrmTorzsTetelek::FillSearchCombos()
{
    for (QComboBox *combo : {cbo_KBeszallito, cbo_KGyarto}) {
        RefillCombo(combo, [this](IdCombo &c) { FillPartnerCombo(*FPartnerList, c); }, SelectedComboId(combo));
        AddUres(combo);
    }
    RefillCombo(cbo_KCsoport, [this](IdCombo &c) { FCsoportList->FillCombo(c); }, SelectedComboId(cbo_KCsoport));
    AddUres(cbo_KCsoport);
    // When the current group entry carries no TCsoport, such as the empty entry, the cast is null
    // and the fill lambda adds no types.
    const auto csoport = std::dynamic_pointer_cast<TCsoport>(ComboItem(cbo_KCsoport, cbo_KCsoport->currentIndex()));
    RefillCombo(
        cbo_KTipus,
        [this, csoport](IdCombo &c) {
            if (csoport)
                FTipusList->FillComboByCsoport(c, *csoport);
        },
        SelectedComboId(cbo_KTipus));
    AddUres(cbo_KTipus);
}

void TfrmTorzsTetelek::cbo_KCsoportChange()
{
    const auto csoport = std::dynamic_pointer_cast<TCsoport>(ComboItem(cbo_KCsoport, cbo_KCsoport->currentIndex()));
    // Choosing the empty group returns here and leaves the type combo as it was.
    if (!csoport)
        return;
    // An empty id preselects no type, so AddUres can make the empty entry current.
    RefillCombo(cbo_KTipus, [this, csoport](IdCombo &c) { FTipusList->FillComboByCsoport(c, *csoport); }, QString());
    AddUres(cbo_KTipus);
}

// A text property takes only an equality value; a row holds either an
// equality value or a range.
bool TfrmTorzsTetelek::grid_TulajdKeresGetEditText(int row, int col)
{
    // row is in TableGridView numbering, with the header at 0; a row without a property is edited
    // without restriction.
    const auto tulaj = std::dynamic_pointer_cast<TTulajdonsag>(m_searchCells->rowItem(row));
    if (!tulaj)
        return true;
    // Refuses the edit, empties the range cell and moves the cursor to the equality column. The
    // move is deferred because this runs while the delegate is starting the edit. row - 1 turns
    // the row back into a widget row.
    if (tulaj->Tipus() == ttSzoveg && (col == koNagyobb || col == koKisebb)) {
        m_searchCells->setCell(col, row, QString());
        QTimer::singleShot(0, grid_TulajdKeres, [grid = grid_TulajdKeres, row] {
            grid->setCurrentCell(row - 1, koEgyenlo);
        });
        return false;
    }
    // For example, typing into the "greater" column of a row whose equality cell holds 5 empties
    // that cell, and typing into the equality column empties both range cells.
    if (col == koEgyenlo) {
        m_searchCells->setCell(koNagyobb, row, QString());
        m_searchCells->setCell(koKisebb, row, QString());
    } else if (col == koNagyobb || col == koKisebb) {
        m_searchCells->setCell(koEgyenlo, row, QString());
    }
    return true;
}

void TfrmTorzsTetelek::grid_TulajdKeresSetEditText(int row, int col, const QString &text)
{
    CheckTypedValue(*m_searchCells, row, col, text);
}

void TfrmTorzsTetelek::ShowSearchPage()
{
    pc_TorzsPages->setCurrentWidget(ts_Kereses);
}

// The hourglass and the result grid's drawing switched off while a search
// runs. restore() (or leaving the scope) brings both back and repaints the
// grid, so a message shown afterwards stands in front of the emptied grid.
class SearchInProgress {
public:
    // The WaitCursor member is built in place as the object is constructed, so the hourglass
    // appears together with the frozen grid.
    explicit SearchInProgress(QTableView *grid) : m_grid(grid) { m_grid->setUpdatesEnabled(false); }
    ~SearchInProgress() { restore(); }
    SearchInProgress(const SearchInProgress &) = delete;
    SearchInProgress &operator=(const SearchInProgress &) = delete;

    // The reset of m_wait marks the restore as done, so the destructor's second call does nothing
    // after an explicit restore().
    void restore()
    {
        if (!m_wait)
            return;
        m_grid->setUpdatesEnabled(true);
        // A synchronous repaint, so the emptied grid is on screen before any warning box opens
        // over it.
        m_grid->viewport()->repaint();
        m_wait.reset();
    }

private:
    QTableView *m_grid;
    std::optional<WaitCursor> m_wait{std::in_place};
};

void TfrmTorzsTetelek::btn_KeresesClick()
{
    // An error escaping the search is shown by runGuarded after the scope
    // of the search has restored the grid and the cursor.
    runGuarded([this] {
        SearchInProgress search(DBGrid);
        RunSearch(search);
    });
}

void TfrmTorzsTetelek::RunSearch(SearchInProgress &search)
{
    // The old hits go first. m_resultsOpen stays false on every early return below and becomes
    // true only once the statement has been handed to the model.
    m_talalatok->clear();
    m_resultsOpen = false;

    TTorzsKeresesFeltetelek k;
    k.Nev = cbo_KNev->currentText();
    k.RaktKod = ed_KRaktKod->text();
    k.RendKod = ed_KRendKod->text();
    k.MinKeszlet = ed_KMinKeszlet->text();
    k.Beszallito = std::dynamic_pointer_cast<TPartner>(ComboItem(cbo_KBeszallito, cbo_KBeszallito->currentIndex()));
    k.Gyarto = std::dynamic_pointer_cast<TPartner>(ComboItem(cbo_KGyarto, cbo_KGyarto->currentIndex()));
    // The type is read only while the group combo has a current entry.
    if (cbo_KCsoport->currentIndex() >= 0)
        k.Tipus = std::dynamic_pointer_cast<TTipus>(ComboItem(cbo_KTipus, cbo_KTipus->currentIndex()));
    // Row 0 is the header. Value columns 1 to 3 go into Ertekek[0..2], and Row is kept so a format
    // error can point back at the row.
    for (int r = 1; r < m_searchCells->rowCount(); ++r) {
        TTulajdonsagFeltetel f;
        f.Tulajdonsag = std::dynamic_pointer_cast<TTulajdonsag>(m_searchCells->rowItem(r));
        f.Row = r;
        for (int c = 0; c < 3; ++c)
            f.Ertekek[c] = m_searchCells->cell(c + 1, r);
        k.Tulajdonsagok.push_back(f);
    }

    TGeneratedQuery query;
    try {
        // The conditions are built onto the statement stored as qTorzsAlap.
        query = BuildTorzsKereses(DM->definition(QStringLiteral("qTorzsAlap")).sql, k);
    } catch (const EMinKeszletHiba &e) {
        // Each early exit restores the cursor and grid before the warning, so the message stands
        // over the repainted, emptied grid.
        search.restore();
        ed_KMinKeszlet->setFocus();
        ShowWarning(e.message());
        return;
    } catch (const ETulajdonsagFeltetelHiba &e) {
        search.restore();
        ShowWarning(QStringLiteral("Helytelen formátum: ") + e.message());
        pc_Kereses->setCurrentIndex(1);
        // e.Row is in TableGridView numbering, hence the -1; e.Col is used as it stands.
        grid_TulajdKeres->setCurrentCell(e.Row - 1, e.Col);
        grid_TulajdKeres->setFocus();
        return;
    }

    // The query is written before it is run, so the file already exists when a database error
    // message below names it.
    const QString fileName = TempPath + QStringLiteral("torzs_query.sql");
    // It carries the search values: the user's alone, like the configuration.
    WriteFileWhole(fileName, GeneratedQueryFileText(query).toUtf8(), TSafeFile::Access::OwnerOnly);

    auto q = std::make_unique<db::Statement>(DM->conDB, query.sql);
    try {
        for (const auto &[name, value] : query.params)
            q->param(name).setValue(value);
        q->open();
        // Ownership of the open statement passes to the model. Errors while it reads further hits
        // reach the handler set in buildSearchPage, not the catch below.
        m_talalatok->start(std::move(q));
    } catch (const db::Error &e) {
        search.restore();
        ShowWarning(e.message() + QStringLiteral("\nKérem juttassa el a következő fájlt a program készítőjéhez: ")
                    + QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()));
        return;
    }

    m_resultsOpen = true;
    for (int c = 0; c < m_talalatok->columnCount(); ++c)
        DBGrid->setColumnWidth(c, 100);
    // The first hit becomes current when there is any.
    if (m_talalatok->rowCount() > 0)
        DBGrid->setCurrentIndex(m_talalatok->index(0, 0));
}

// ---------------------------------------------------------------------------
// Picking

void TfrmTorzsTetelek::SetOwnerForm(QWidget *Value)
{
    FOwnerForm = Value;
    // The owner's caption is appended after " : Keresés ->"; with a null owner only the marker is
    // added.
    setWindowTitle(windowTitle() + QStringLiteral(" : Keresés ->") + (Value ? Value->windowTitle() : QString()));
    // An enabled btn_Kivalaszt is what marks picker mode for DBGridDblClick.
    btn_Kivalaszt->setEnabled(true);
}

void TfrmTorzsTetelek::SendToTarget(QObject *Target, const QString &Text, int Param)
{
    // With no target nothing is sent.
    if (Target)
        SendMessageToForm(Target, Text, Param);
}

void TfrmTorzsTetelek::btn_KivalasztClick()
{
    // A code that is empty after trimming sends nothing and leaves the window open.
    const QString code = ed_Raktkod->text().trimmed();
    if (code.isEmpty())
        return;
    // The code is cut to TFormMessage::MaxTextLength before it is sent, and the window closes
    // after sending.
    SendToTarget(FOwnerForm.data(), ed_Raktkod->text().left(TFormMessage::MaxTextLength), kFormMessageStockCode);
    close();
}

void TfrmTorzsTetelek::DBGridDblClick()
{
    // A double-click picks only in picker mode; otherwise it does nothing.
    if (!btn_Kivalaszt->isEnabled())
        return;
    const int row = DBGrid->currentIndex().row();
    // currentIndex() gives row -1 when no hit is current, and the bounds check rejects it.
    if (row < 0 || row >= m_talalatok->rowCount())
        return;
    ed_Raktkod->setText(m_talalatok->cell(row, 0));
    btn_KivalasztClick();
}
