/*
 * Edits stock items by their stock code: leaving the code field loads an item into the edit page,
 * with references in combos, property values in a grid, a description, a picture and, for a
 * collector group, its components. The partner, group, type, ÁFA-type and property lists are read
 * once in the constructor and shared with the lookup windows the "..." buttons open; each
 * activation refills the combos from them, keeping selections by id. Saving checks the fields,
 * builds a TTorzsElem and writes it in a useguard transaction against the row time seen at
 * loading. Component changes run lockItemRow first and check the stock rules in the same
 * transaction.
 */
#include "masterdata/frmtorzstetelek.h"

#include "core/datamodule.h"
#include "core/dbrefusal.h"
#include "core/dialoghelpers.h"
#include "core/gyujtoszabaly.h"
#include "core/masterdataobjects.h"
#include "core/mennyiseg.h"
#include "core/torzselem.h"
#include "core/useguard.h"
#include "masterdata/celleditdelegate.h"
#include "masterdata/childwindow.h"
#include "masterdata/frmeditafatipuslist.h"
#include "masterdata/frmeditcsoportlist.h"
#include "masterdata/frmeditpartnerlist.h"
#include "masterdata/frmedittipuslist.h"
#include "masterdata/tablegridview.h"
#include "masterdata/torzskereses.h"
#include "masterdata/torzsnevlista.h"
#include "masterdata/torzstalalatok.h"
#include "platform/clock.h"
#include "platform/collation.h"
#include "platform/database.h"
#include "platform/dialogservice.h"
#include "platform/errordisplay.h"
#include "platform/followups.h"
#include "widgets/entertonextcontrol.h"
#include "widgets/fieldlimit.h"
#include "widgets/idlistadapters.h"
#include "widgets/buttonkeys.h"
#include "widgets/gridtabs.h"
#include "widgets/namecolumn.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Returns, by reference, the statement DM->stmt gives for the Latin-1 name; every database step in
// this file goes through it.
db::Statement &Q(const char *name)
{
    return DM->stmt(QString::fromLatin1(name));
}

// Upper-case text without blanks, then the column's own rule: what the code
// fields take.
class KodValidator : public QValidator {
public:
    // The column validator that LimitToColumn put on the field is held through a QPointer, so once
    // it is destroyed only the blank and capitals rules remain.
    KodValidator(QObject *parent, const QValidator *column) : QValidator(parent), m_column(column) {}
    State validate(QString &input, int &pos) const override
    {
        // A blank anywhere makes the edit Invalid, so the keystroke is refused outright rather
        // than accepted and trimmed later.
        if (input.contains(QLatin1Char(' ')))
            return Invalid;
        // The cursor position is passed along with the text and may be adjusted as the case
        // changes.
        input = ToCapitals(input, pos);
        // The column's rule then judges the capitalised text, for example its length; with no
        // column validator, any text without blanks is Acceptable.
        return m_column ? m_column->validate(input, pos) : Acceptable;
    }

private:
    QPointer<const QValidator> m_column;
};

void LimitCodeField(QLineEdit *edit, int columnLength, const QString &label)
{
    // LimitToColumn must run first, because its validator is read back with edit->validator() and
    // wrapped; in the other order LimitToColumn would replace the wrapper.
    LimitToColumn(edit, columnLength, label);
    edit->setValidator(new KodValidator(edit, edit->validator()));
}

// A property whose value type is still "Üres" keeps no value: a text typed
// for it would be stored as the empty value, so the save stops instead.
QString UntypedValueProblem(const TAbstractIdPtr &property, const QString &text)
{
    // Only a TTulajdonsag whose type is ttUres and whose text is not blank yields a message. For
    // example, "12" typed for an untyped property gives the text naming that property, while a
    // blank cell gives an empty string.
    const auto tulaj = std::dynamic_pointer_cast<TTulajdonsag>(property);
    if (!tulaj || tulaj->Tipus() != ttUres || text.trimmed().isEmpty())
        return QString();
    return QStringLiteral("A(z) „%1” tulajdonságnak nincs értéktípusa („Üres”), ezért nem kaphat értéket. Adja meg "
                          "a típusát a „Törzs elemek tulajdonságai” ablakban, vagy törölje az értéket.")
        .arg(tulaj->Name);
}

// Keeps the window disabled while it refills itself.
class DisabledWhile {
public:
    // Disables the widget at once. The destructor enables it again at the end of the enclosing
    // scope, so an exception thrown in between still leaves it enabled.
    explicit DisabledWhile(QWidget *w) : m_w(w) { m_w->setEnabled(false); }
    ~DisabledWhile()
    {
        m_w->setEnabled(true);
        if (m_focus)
            m_focus->setFocus();   // a disabled field cannot take it before
    }
    DisabledWhile(const DisabledWhile &) = delete;
    DisabledWhile &operator=(const DisabledWhile &) = delete;
    // The field that has the focus once the widget is enabled again.
    void focusAfterwards(QWidget *field) { m_focus = field; }

private:
    // Not owned; the widget must outlive this guard.
    QWidget *m_w;
    // Stays null unless focusAfterwards is called, and then the focus is not moved.
    QWidget *m_focus = nullptr;
};

// Gives the class name shown in a failed delete's message. The first class that matches, in this
// order, wins; any other std::exception is reported as "Exception".
QString ErrorClassName(const std::exception &e)
{
    if (dynamic_cast<const db::Error *>(&e))
        return QStringLiteral("EDatabaseError");
    if (dynamic_cast<const EConvertError *>(&e))
        return QStringLiteral("EConvertError");
    if (dynamic_cast<const ECoreError *>(&e))
        return QStringLiteral("ECoreError");
    return QStringLiteral("Exception");
}

QPushButton *MakeButton(const char *name, const QString &caption, QWidget *parent)
{
    // Every button in this file is built here, so each one gets its object name and PressOnEnter.
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    PressOnEnter(b);
    return b;
}

// Keeps a button as high as the field beside it, whatever height the style
// and the font give that field once the window is shown.
class SameHeightAs : public QObject {
public:
    // Parented to the follower, so it is deleted with the button. The first height comes from the
    // leader's size hint, because the leader has no real height before it is shown; the event
    // filter then copies each resize.
    SameHeightAs(QWidget *follower, QWidget *leader) : QObject(follower), m_follower(follower)
    {
        follower->setFixedHeight(leader->sizeHint().height());
        leader->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only resizes matter, and false is returned in every case, so the leader still handles
        // all of its events.
        if (event->type() != QEvent::Resize)
            return false;
        if (auto *leader = qobject_cast<QWidget *>(watched))   // none once its destruction is past QWidget
            m_follower->setFixedHeight(leader->height());
        return false;
    }

private:
    QWidget *m_follower;
};

// Closes a select on every path out of the scope.
using StatementCloser = db::StatementCloser;

// Sets the object name and hands the same pointer back, so a widget can be created, named and
// stored in one expression.
template <class W> W *Named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

// ---------------------------------------------------------------------------
// Helpers shared with the search page (frmtorzstetelekkereses.cpp).

QString SelectedComboId(const QComboBox *combo)
{
    // Empty when ComboItem gives no object for the current entry.
    const TAbstractIdPtr item = ComboItem(combo, combo->currentIndex());
    return item ? item->GetId() : QString();
}

// Selects the entry whose object has this id; none when there is no such entry.
void SelectComboId(QComboBox *combo, const QString &id)
{
    // The selection is cleared first, so an id that is empty or not in the list leaves nothing
    // selected rather than the previous entry.
    combo->setCurrentIndex(-1);
    if (id.isEmpty())
        return;
    for (int i = 0; i < combo->count(); ++i)
        if (const TAbstractIdPtr item = ComboItem(combo, i); item && item->GetId() == id) {
            combo->setCurrentIndex(i);
            return;
        }
}

namespace {

// Takes the entries a list hands over, to put them into a combo in Hungarian
// order of their texts.
class ComboEntries : public IdCombo {
public:
    // Only collects entries. count and itemAt see the gathered pairs, and the selection members do
    // nothing, because RefillCombo makes the selection on the real combo after sorting.
    int count() const override { return int(m_entries.size()); }
    void addItem(const QString &text, const TAbstractIdPtr &item) override { m_entries.push_back({text, item}); }
    TAbstractIdPtr itemAt(int index) const override { return m_entries.at(size_t(index)).second; }
    int currentIndex() const override { return -1; }
    void setCurrentIndex(int) override {}

    void addSortedTo(IdCombo &combo)
    {
        // collation::sortBy orders the pairs by their text, and they are then added to the target
        // combo in that order.
        collation::sortBy(m_entries.begin(), m_entries.end(), [](const auto &e) { return e.first; });
        for (const auto &[text, item] : m_entries)
            combo.addItem(text, item);
    }

private:
    std::vector<std::pair<QString, TAbstractIdPtr>> m_entries;
};

} // namespace

// Clears the combo, fills it in Hungarian order and selects the entry of id again.
void RefillCombo(QComboBox *combo, const std::function<void(IdCombo &)> &fill, const QString &id)
{
    // The id has to be read before clear() drops the selection; callers do this by passing
    // SelectedComboId(combo) as the argument, which is evaluated before this body runs.
    combo->clear();
    ComboEntries entries;
    // fill sees only ComboEntries, so whatever order it adds entries in, addSortedTo decides the
    // final order.
    fill(entries);
    ComboIdAdapter adapter(combo);
    entries.addSortedTo(adapter);
    // An id no longer in the list, for example a partner deleted meanwhile, leaves the combo with
    // no selection.
    SelectComboId(combo, id);
}

void FillPartnerCombo(const TPartnerList &list, IdCombo &combo)
{
    // ptSzallito and ptMindketto partners go into the same combo; under RefillCombo the order of
    // these two calls does not show, because the entries are sorted afterwards.
    list.FillComboByType(combo, ptSzallito);
    list.FillComboByType(combo, ptMindketto);
}

// ---------------------------------------------------------------------------

TfrmTorzsTetelek::TfrmTorzsTetelek(QWidget *owner)
    : QWidget(owner),
      FPartnerList(std::make_shared<TPartnerList>()),
      FCsoportList(std::make_shared<TCsoportList>()),
      FTipusList(std::make_shared<TTipusList>()),
      FAfaTipusokList(std::make_shared<TAfaTipusokList>()),
      FTulajdonsagList(std::make_shared<TTulajdonsagList>())
{
    // The lists are read before any widget exists. The type list needs the group list, so
    // tCsoportok is read before tTipusok.
    FPartnerList->LoadFromDB(Q("tPartnerek"));
    FCsoportList->LoadFromDB(Q("tCsoportok"));
    FTipusList->LoadFromDB(*FCsoportList, Q("tTipusok"));
    FAfaTipusokList->LoadFromDB(Q("tAfaTipusok"));
    FTulajdonsagList->LoadFromDB(Q("tTulajdonsagok"));

    // Closing the window, for example through btn_Close, also deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Törzs"));
    resize(647, 541);

    // The whole build runs with the window disabled. The guard's destructor, at the end of the
    // constructor, enables the window and gives the focus to the field chosen below.
    DisabledWhile disabled(this);
    pc_TorzsPages = Named(new QTabWidget(this), "pc_TorzsPages");
    ts_Szerkeszt = Named(new QWidget, "ts_Szerkeszt");
    ts_Kereses = Named(new QWidget, "ts_Kereses");
    pc_TorzsPages->addTab(ts_Szerkeszt, QStringLiteral("Tétel szerkesztés"));
    pc_TorzsPages->addTab(ts_Kereses, QStringLiteral("Keresés"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pc_TorzsPages);
    buildEditPage(ts_Szerkeszt);
    buildSearchPage(ts_Kereses);
    // One TTorzsNevLista serves both cbo_Nev and cbo_KNev, so one reload refreshes both combos.
    m_nevek = new TTorzsNevLista(this);
    m_nevek->attach(cbo_Nev);
    m_nevek->attach(cbo_KNev);

    // Each lookup button follows the height of the combo beside it; the SameHeightAs objects
    // belong to the buttons.
    for (auto [button, combo] : {std::pair{btn_SzerkBeszallito, cbo_Beszallito}, std::pair{btn_SzerkGyarto, cbo_Gyarto},
                                 std::pair{btn_SzerkCsoport, cbo_Csoport}, std::pair{btn_SzerkTipus, cbo_Tipus},
                                 std::pair{btn_SzerkAfaTipus, cbo_AfaTipusok}})
        new SameHeightAs(button, combo);
    pc_TorzsPages->setCurrentWidget(ts_Szerkeszt);
    FOwnerForm = nullptr;
    // The pages must be built first, because buildEditPage creates m_propCells.
    InitPropGrid(*m_propCells, false);
    InitPropGrid(*m_searchCells, true);
    FillNameCombos();
    // Good for the activation that comes with opening only: whether that one
    // reaches FormActivate depends on how the window is shown, so the mark
    // ends with the opening, when the event loop runs again.
    m_nevekJustRead = true;
    QTimer::singleShot(0, this, [this] { m_nevekJustRead = false; });
    ShowPicture();
    // The collector tab stays disabled until SetGyujtoTabFor meets a group whose function is
    // cfEgysegGyujto.
    ts_GyujtoTetelek->setEnabled(false);
    pc_Tulajdonsagok->setTabEnabled(pc_Tulajdonsagok->indexOf(ts_GyujtoTetelek), false);
    // Signals are connected only after the widgets and grids are set up, so the tab changes made
    // while building reach no handler.
    connectHandlers();
    // The combos are filled last, from the lists read above.
    FillCombos();
    // From here on, each activation of the window refills the combos through FormActivate.
    OnWindowActivated(this, [this] { FormActivate(); });
    disabled.focusAfterwards(ed_Raktkod);   // the storekeeper types the stock code first
}

// The tab widgets are disconnected first. Their pages are deleted later as children, and a tab
// change emitted then could run handlers of a window that is already being destroyed.
TfrmTorzsTetelek::~TfrmTorzsTetelek()
{
    QObject::disconnect(pc_TorzsPages, nullptr, this, nullptr);
    QObject::disconnect(pc_Tulajdonsagok, nullptr, this, nullptr);
}

void TfrmTorzsTetelek::buildEditPage(QWidget *page)
{
    // Label, field and optional lookup button go into columns 0, 1 and 2; the add helper puts each
    // group on the next row.
    auto *fields = new QGridLayout;
    int row = 0;
    const auto add = [&](const QString &label, QWidget *w, QPushButton *lookup = nullptr) {
        fields->addWidget(new QLabel(label, page), row, 0);
        fields->addWidget(w, row, 1);
        if (lookup)
            fields->addWidget(lookup, row, 2);
        ++row;
    };
    const auto edit = [&](const char *name) { return Named(new QLineEdit(page), name); };
    const auto combo = [&](const char *name, bool editable) {
        auto *c = Named(new QComboBox(page), name);
        c->setEditable(editable);
        // With NoInsert, a name typed into an editable combo stays as its text and is never added
        // as an entry.
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    ed_Raktkod = edit("ed_Raktkod");
    ed_Beszkod = edit("ed_Beszkod");
    // Both code fields take capitals without blanks, within their column lengths.
    LimitCodeField(ed_Raktkod, torzshossz::RaktKod, QStringLiteral("Raktári kód"));
    LimitCodeField(ed_Beszkod, torzshossz::RendKod, QStringLiteral("Rendelési kód"));
    cbo_Nev = combo("cbo_Nev", true);
    LimitToColumn(cbo_Nev, torzshossz::Nev, QStringLiteral("Név"));
    cbo_Beszallito = combo("cbo_Beszallito", false);
    cbo_Gyarto = combo("cbo_Gyarto", false);
    cbo_Csoport = combo("cbo_Csoport", false);
    cbo_Tipus = combo("cbo_Tipus", false);
    cbo_AfaTipusok = combo("cbo_AfaTipusok", false);
    ed_BeszAr = edit("ed_BeszAr");
    ed_EladAr = edit("ed_EladAr");
    ed_BeszIdo = edit("ed_BeszIdo");
    ed_Egyseg = edit("ed_Egyseg");
    LimitToColumn(ed_Egyseg, torzshossz::Egyseg, QStringLiteral("Egység"));
    // New items default to the unit "DB"; btn_UjClick sets the same text.
    ed_Egyseg->setText(QStringLiteral("DB"));
    ed_MinKeszlet = edit("ed_MinKeszlet");
    ed_ItjSzj = edit("ed_ItjSzj");
    LimitToColumn(ed_ItjSzj, torzshossz::ITJ, QStringLiteral("VTSZ. / Szj"));
    btn_SzerkBeszallito = MakeButton("btn_SzerkBeszallito", QStringLiteral("..."), page);
    btn_SzerkGyarto = MakeButton("btn_SzerkGyarto", QStringLiteral("..."), page);
    btn_SzerkCsoport = MakeButton("btn_SzerkCsoport", QStringLiteral("..."), page);
    btn_SzerkTipus = MakeButton("btn_SzerkTipus", QStringLiteral("..."), page);
    btn_SzerkAfaTipus = MakeButton("btn_SzerkAfaTipus", QStringLiteral("..."), page);

    add(QStringLiteral("Raktári kód:"), ed_Raktkod);
    add(QStringLiteral("Rendelési kód:"), ed_Beszkod);
    add(QStringLiteral("Név:"), cbo_Nev);
    add(QStringLiteral("Beszállító:"), cbo_Beszallito, btn_SzerkBeszallito);
    add(QStringLiteral("Gyártó:"), cbo_Gyarto, btn_SzerkGyarto);
    add(QStringLiteral("Csoport:"), cbo_Csoport, btn_SzerkCsoport);
    add(QStringLiteral("Típus:"), cbo_Tipus, btn_SzerkTipus);
    add(QStringLiteral("ÁFA:"), cbo_AfaTipusok, btn_SzerkAfaTipus);
    add(QStringLiteral("Beszerzési ár:"), ed_BeszAr);
    add(QStringLiteral("Katalógus ár:"), ed_EladAr);
    add(QStringLiteral("Beszerzési idő (nap):"), ed_BeszIdo);
    add(QStringLiteral("Egység:"), ed_Egyseg);
    add(QStringLiteral("Minimumkészlet:"), ed_MinKeszlet);
    add(QStringLiteral("VTSZ. / Szj:"), ed_ItjSzj);

    pc_Tulajdonsagok = Named(new QTabWidget(page), "pc_Tulajdonsagok");
    ts_Tulajdonsagok = Named(new QWidget, "ts_Tulajdonsagok");
    ts_Leiras = Named(new QWidget, "ts_Leiras");
    ts_Kep = Named(new QWidget, "ts_Kep");
    ts_GyujtoTetelek = Named(new QWidget, "ts_GyujtoTetelek");
    pc_Tulajdonsagok->addTab(ts_Tulajdonsagok, QStringLiteral("Tulajdonság"));
    pc_Tulajdonsagok->addTab(ts_Leiras, QStringLiteral("Leírás"));
    pc_Tulajdonsagok->addTab(ts_Kep, QStringLiteral("Fénykép"));
    pc_Tulajdonsagok->addTab(ts_GyujtoTetelek, QStringLiteral("Gyüjtő tételek"));

    grid_Tulajdonsagok = Named(new QTableWidget(ts_Tulajdonsagok), "grid_Tulajdonsagok");
    grid_Tulajdonsagok->verticalHeader()->hide();
    TabLeavesGrid(grid_Tulajdonsagok);
    // The delegate reports table rows counted from 0. Adding 1 turns them into TableGridView rows,
    // where row 0 is the header row that InitPropGrid fills.
    grid_Tulajdonsagok->setItemDelegate(new CellEditDelegate(
        grid_Tulajdonsagok, {},
        [this](int r, int c, const QString &text) { grid_TulajdonsagokSetEditText(r + 1, c, text); }));
    m_propCells = std::make_unique<TableGridView>(grid_Tulajdonsagok, 1);
    auto *tulajdonsagLayout = new QVBoxLayout(ts_Tulajdonsagok);
    // The note above the grid shows m_tulajdonsagState, the state under which ReadProperties runs
    // its read.
    QLabel *tulajdonsagNote = ReadState::NewNote(ts_Tulajdonsagok);
    m_tulajdonsagState = ReadState(tulajdonsagNote);
    tulajdonsagLayout->addWidget(tulajdonsagNote);
    tulajdonsagLayout->addWidget(grid_Tulajdonsagok);

    memo_Leiras = Named(new QPlainTextEdit(ts_Leiras), "memo_Leiras");
    // An edit past 255 characters or with a character the column cannot hold is refused whole, with a warning.
    LimitToColumn(memo_Leiras, torzshossz::Leiras, QStringLiteral("Leírás"));
    (new QVBoxLayout(ts_Leiras))->addWidget(memo_Leiras);

    ScrollBox = Named(new QScrollArea(ts_Kep), "ScrollBox");
    Image = Named(new QLabel, "Image");
    ScrollBox->setWidget(Image);
    // Not resizable: the label keeps the fixed size ShowPicture gives it, and the scroll area
    // scrolls a picture larger than the tab.
    ScrollBox->setWidgetResizable(false);
    bnt_KepBetolt = MakeButton("bnt_KepBetolt", QStringLiteral("Betölt..."), ts_Kep);
    btn_KepTorol = MakeButton("btn_KepTorol", QStringLiteral("Töröl"), ts_Kep);
    auto *kepButtons = new QVBoxLayout;
    kepButtons->addWidget(bnt_KepBetolt);
    kepButtons->addWidget(btn_KepTorol);
    kepButtons->addStretch();
    auto *kepLayout = new QHBoxLayout(ts_Kep);
    kepLayout->addWidget(ScrollBox, 1);
    kepLayout->addLayout(kepButtons);

    DBGridGyujto = Named(new QTableWidget(ts_GyujtoTetelek), "DBGridGyujto");
    // The components grid is read-only; double-clicking a row removes that component through
    // DBGridGyujtoDblClick.
    DBGridGyujto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TabLeavesGrid(DBGridGyujto);
    DBGridGyujto->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridGyujto->setSelectionMode(QAbstractItemView::SingleSelection);
    ed_GyujtoRaktkod = Named(new QLineEdit(ts_GyujtoTetelek), "ed_GyujtoRaktkod");
    // Component codes follow the same capitals rule and column length as the stock code.
    LimitCodeField(ed_GyujtoRaktkod, torzshossz::RaktKod, QStringLiteral("Tételkód"));
    ed_GyujtoMennyiseg = Named(new QLineEdit(ts_GyujtoTetelek), "ed_GyujtoMennyiseg");
    btn_GyujtoAdd = MakeButton("btn_GyujtoAdd", QStringLiteral("Hozzáad"), ts_GyujtoTetelek);
    btn_GyujtoFrissit = MakeButton("btn_GyujtoFrissit", QStringLiteral("Frissít"), ts_GyujtoTetelek);
    auto *gyujtoFields = new QHBoxLayout;
    gyujtoFields->addWidget(new QLabel(QStringLiteral("Tételkód:"), ts_GyujtoTetelek));
    gyujtoFields->addWidget(ed_GyujtoRaktkod);
    gyujtoFields->addWidget(new QLabel(QStringLiteral("Mennyiség:"), ts_GyujtoTetelek));
    gyujtoFields->addWidget(ed_GyujtoMennyiseg);
    gyujtoFields->addWidget(btn_GyujtoAdd);
    gyujtoFields->addWidget(btn_GyujtoFrissit);
    auto *gyujtoLayout = new QVBoxLayout(ts_GyujtoTetelek);
    QLabel *gyujtoNote = ReadState::NewNote(ts_GyujtoTetelek);
    m_gyujtoState = ReadState(gyujtoNote);
    gyujtoLayout->addWidget(gyujtoNote);
    gyujtoLayout->addWidget(DBGridGyujto, 1);
    gyujtoLayout->addLayout(gyujtoFields);

    btn_Uj = MakeButton("btn_Uj", QStringLiteral("Új"), page);
    btn_Ment = MakeButton("btn_Ment", QStringLiteral("Ment"), page);
    btn_Close = MakeButton("btn_Close", QStringLiteral("Bezár"), page);
    btn_Kivalaszt = MakeButton("btn_Kivalaszt", QStringLiteral("Kiválaszt"), page);
    btn_Torol = MakeButton("btn_Torol", QStringLiteral("Töröl"), page);
    btn_Kivalaszt->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btn_Uj, btn_Ment, btn_Close, btn_Kivalaszt, btn_Torol})
        buttons->addWidget(b);
    buttons->addStretch();

    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(fields);
    pageLayout->addWidget(pc_Tulajdonsagok, 1);
    pageLayout->addLayout(buttons);

    // Enter chain.
    const std::pair<QWidget *, QWidget *> chain[] = {
        {ed_Raktkod, ed_Beszkod},         {ed_Beszkod, cbo_Nev},          {cbo_Nev, cbo_Beszallito},
        {cbo_Beszallito, cbo_Gyarto},     {cbo_Gyarto, cbo_Csoport},      {cbo_Csoport, cbo_Tipus},
        {cbo_Tipus, cbo_AfaTipusok},      {cbo_AfaTipusok, ed_BeszAr},    {ed_BeszAr, ed_EladAr},
        {ed_EladAr, ed_BeszIdo},          {ed_BeszIdo, ed_Egyseg},        {ed_Egyseg, ed_MinKeszlet},
        {ed_MinKeszlet, ed_ItjSzj},       {ed_GyujtoRaktkod, ed_GyujtoMennyiseg},
        {ed_GyujtoMennyiseg, btn_GyujtoAdd}, {btn_GyujtoAdd, ed_GyujtoMennyiseg}};
    for (const auto &[field, next] : chain)
        EnterKeyChain::link(field, next);
    // Enter in ed_ItjSzj, the property grid or the description is handled in eventFilter, and
    // leaving ed_Raktkod loads the item there.
    for (QObject *o : {static_cast<QObject *>(ed_ItjSzj), static_cast<QObject *>(grid_Tulajdonsagok),
                       static_cast<QObject *>(memo_Leiras), static_cast<QObject *>(ed_Raktkod)})
        o->installEventFilter(this);
}

void TfrmTorzsTetelek::connectHandlers()
{
    // Wraps a member handler so that it runs inside runGuarded; every handler except btn_Close's
    // goes through such a wrapper.
    const auto guarded = [this](void (TfrmTorzsTetelek::*handler)()) {
        return [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(btn_Uj, &QPushButton::clicked, this, guarded(&TfrmTorzsTetelek::btn_UjClick));
    connect(btn_Ment, &QPushButton::clicked, this, guarded(&TfrmTorzsTetelek::btn_MentClick));
    connect(btn_Close, &QPushButton::clicked, this, &QWidget::close);
    connect(btn_Torol, &QPushButton::clicked, this, guarded(&TfrmTorzsTetelek::btn_TorolClick));
    connect(btn_Kivalaszt, &QPushButton::clicked, this, guarded(&TfrmTorzsTetelek::btn_KivalasztClick));
    // activated fires only on a user's choice, not on setCurrentIndex, so LoadItem and FillCombos
    // selecting a group do not clear the types.
    connect(cbo_Csoport, &QComboBox::activated, this, guarded(&TfrmTorzsTetelek::cbo_CsoportChange));
    connect(bnt_KepBetolt, &QPushButton::clicked, this, guarded(&TfrmTorzsTetelek::bnt_KepBetoltClick));
    connect(btn_KepTorol, &QPushButton::clicked, this, guarded(&TfrmTorzsTetelek::btn_KepTorolClick));
    connect(btn_GyujtoAdd, &QPushButton::clicked, this, guarded(&TfrmTorzsTetelek::btn_GyujtoAddClick));
    connect(btn_GyujtoFrissit, &QPushButton::clicked, this, guarded(&TfrmTorzsTetelek::btn_GyujtoFrissitClick));
    connect(DBGridGyujto, &QTableWidget::cellDoubleClicked, this, guarded(&TfrmTorzsTetelek::DBGridGyujtoDblClick));
    connect(pc_TorzsPages, &QTabWidget::currentChanged, this,
            [this](int index) { runGuarded([this, index] { pc_TorzsPagesChange(index); }); });
    connect(pc_Tulajdonsagok, &QTabWidget::currentChanged, this,
            [this](int index) { runGuarded([this, index] { pc_TulajdonsagokChange(index); }); });

    // Builds a handler that creates a lookup window, opens it on the shared list and the combo it
    // fills, and gives it to OpenLookup. The unique_ptr frees the window if OpenList throws before
    // release().
    const auto lookup = [this](auto makeAndOpen) {
        return [this, makeAndOpen] { runGuarded([this, makeAndOpen] { OpenLookup(makeAndOpen()); }); };
    };
    connect(btn_SzerkBeszallito, &QPushButton::clicked, this, lookup([this] {
        auto w = std::make_unique<TfrmEditPartnerList>(nullptr);
        w->OpenList(FPartnerList, cbo_Beszallito);
        return w.release();
    }));
    connect(btn_SzerkGyarto, &QPushButton::clicked, this, lookup([this] {
        auto w = std::make_unique<TfrmEditPartnerList>(nullptr);
        w->OpenList(FPartnerList, cbo_Gyarto);
        return w.release();
    }));
    connect(btn_SzerkCsoport, &QPushButton::clicked, this, lookup([this] {
        auto w = std::make_unique<TfrmEditCsoportList>(nullptr);
        w->OpenList(FCsoportList, cbo_Csoport);
        return w.release();
    }));
    connect(btn_SzerkAfaTipus, &QPushButton::clicked, this, lookup([this] {
        auto w = std::make_unique<TfrmEditAfaTipusList>(nullptr);
        w->OpenList(FAfaTipusokList, cbo_AfaTipusok);
        return w.release();
    }));
    connect(btn_SzerkTipus, &QPushButton::clicked, this, lookup([this] {
        auto w = std::make_unique<TfrmEditTipusList>(nullptr);
        // The type list window also needs the group list.
        w->SetCsoportList(FCsoportList);
        w->OpenList(FTipusList, cbo_Tipus);
        return w.release();
    }));
}

void TfrmTorzsTetelek::OpenLookup(QWidget *list)
{
    ShowChildWindow(list, this);
}

// ---------------------------------------------------------------------------
// Activation

void TfrmTorzsTetelek::FormActivate()
{
    // Every activation, for example when the user comes back from a lookup window, refills the
    // combos from the shared lists.
    FillCombos();
    // The activation that comes with opening the window finds the names just read.
    if (!std::exchange(m_nevekJustRead, false))
        FillNameCombos();
}

// The refill runs at once, with no events in between, so the window is not
// disabled meanwhile: disabling it would take the focus from the field the
// user is in (and leaving the stock-code field loads the item again).
void TfrmTorzsTetelek::FillCombos()
{
    for (QComboBox *combo : {cbo_Beszallito, cbo_Gyarto})
        RefillCombo(combo, [this](IdCombo &c) { FillPartnerCombo(*FPartnerList, c); }, SelectedComboId(combo));
    RefillCombo(cbo_Csoport, [this](IdCombo &c) { FCsoportList->FillCombo(c); }, SelectedComboId(cbo_Csoport));
    // Types are offered only for the selected group. The type list is read again first, so types
    // added in a lookup window appear; with no group, the type combo is left empty.
    if (const auto csoport = SelectedCsoport()) {
        ReadListAgain(*FTipusList, [this](TTipusList &fresh) { fresh.LoadFromDB(*FCsoportList, Q("tTipusok")); });
        RefillCombo(cbo_Tipus, [this, csoport](IdCombo &c) { FTipusList->FillComboByCsoport(c, *csoport); },
                    SelectedComboId(cbo_Tipus));
    } else {
        cbo_Tipus->clear();
    }
    RefillCombo(cbo_AfaTipusok, [this](IdCombo &c) { FAfaTipusokList->FillCombo(c); }, SelectedComboId(cbo_AfaTipusok));
    // When nothing is selected, for example for a new item or after the selected entry
    // disappeared, the last entry becomes the default, as in btn_UjClick. With an empty combo this
    // sets index -1 and nothing changes.
    if (cbo_AfaTipusok->currentIndex() < 0)
        cbo_AfaTipusok->setCurrentIndex(cbo_AfaTipusok->count() - 1);
    FillSearchCombos();
}

// The partners as they stand now (a partner list window opened from here keeps
// the list it shows), offered again with the other combo boxes.
void TfrmTorzsTetelek::ReloadPartners()
{
    // The fresh list is built whole before it replaces FPartnerList, so a failed read leaves the
    // old list in place.
    auto partners = std::make_shared<TPartnerList>();
    partners->LoadFromDB(Q("tPartnerek"));
    FPartnerList = std::move(partners);
    FillCombos();
}

// Both name combos share one list: read again, sorted only when it changed.
void TfrmTorzsTetelek::FillNameCombos()
{
    m_nevek->reload(Q("qTorzsNevek"), Q("qTorzsNevekValtozas"));
}

void TfrmTorzsTetelek::InitPropGrid(TableGridView &grid, bool search)
{
    grid.clear();
    // The search grid has four columns, headed "Név", "Egyenlő", "Nagyobb" and "Kisebb"; the edit
    // grid has two, "Név" and "Érték".
    grid.setColCount(search ? 4 : 2);
    // There is one row per definition below the header row, but always at least two rows: with no
    // definitions there are 2 rows, and with 5 definitions there are 6.
    grid.setRowCount(std::max(FTulajdonsagList->Count() + 1, 2));
    grid.setColWidth(0, 80);
    grid.setColWidth(1, search ? 80 : 120);
    grid.setCell(0, 0, QStringLiteral("Név"));
    if (search) {
        grid.setCell(1, 0, QStringLiteral("Egyenlő"));
        grid.setCell(2, 0, QStringLiteral("Nagyobb"));
        grid.setCell(3, 0, QStringLiteral("Kisebb"));
        grid.setColWidth(2, 80);
        grid.setColWidth(3, 80);
    } else {
        grid.setCell(1, 0, QStringLiteral("Érték"));
    }
    std::vector<std::shared_ptr<TTulajdonsag>> tulajdonsagok;
    for (int i = 0; i < FTulajdonsagList->Count(); ++i)
        tulajdonsagok.push_back(FTulajdonsagList->Items(i));
    // Definitions are sorted by name. Each row keeps its definition through setRowItem, so later
    // code finds a row's definition by rowItem, not by its position in FTulajdonsagList.
    collation::sortBy(tulajdonsagok.begin(), tulajdonsagok.end(), [](const auto &t) { return t->Name; });
    for (size_t i = 0; i < tulajdonsagok.size(); ++i) {
        grid.setRowItem(int(i) + 1, tulajdonsagok[i]);
        grid.setCell(0, int(i) + 1, tulajdonsagok[i]->Name);
    }
    FitNameColumn(grid.table(), 0);
    // m_loadedValues is keyed by edit-grid row. After a rebuild a row may hold another definition,
    // so the edit grid drops the stored values.
    if (!search)
        m_loadedValues.clear();
    SetCellHints(grid);
}

// The hint over a property row: its name, value type and description.
void TfrmTorzsTetelek::SetCellHints(TableGridView &grid)
{
    QTableWidget *table = grid.table();
    // Grid row r is table row r-1, because row 0 is the header.
    for (int r = 1; r < grid.rowCount(); ++r) {
        const auto tulaj = std::dynamic_pointer_cast<TTulajdonsag>(grid.rowItem(r));
        QString hint;
        if (tulaj) {
            QString tipus;
            try {
                // If TipusNev throws ECoreError, the hint shows the raw type number instead.
                tipus = tulaj->TipusNev();
            } catch (const ECoreError &) {
                tipus = QString::number(tulaj->Tipus());
            }
            hint = tulaj->Name + QStringLiteral(" [") + tipus + QStringLiteral("]\n") + tulaj->Leiras;
        }
        for (int c = 0; c < grid.colCount(); ++c) {
            // A cell without an item gets one through setCell, so the tooltip has something to
            // attach to.
            if (!table->item(r - 1, c))
                grid.setCell(c, r, QString());
            table->item(r - 1, c)->setToolTip(hint);
        }
    }
}

// ---------------------------------------------------------------------------
// Loading

std::shared_ptr<TCsoport> TfrmTorzsTetelek::SelectedCsoport() const
{
    // Null when the current entry has no TCsoport object behind it.
    return std::dynamic_pointer_cast<TCsoport>(ComboItem(cbo_Csoport, cbo_Csoport->currentIndex()));
}

void TfrmTorzsTetelek::SetGyujtoTabFor(const TCsoport *Csoport)
{
    // Only a group whose Funkcio is cfEgysegGyujto enables the collector tab; a null group
    // disables it.
    const bool gyujto = Csoport && Csoport->Funkcio == cfEgysegGyujto;
    ts_GyujtoTetelek->setEnabled(gyujto);
    pc_Tulajdonsagok->setTabEnabled(pc_Tulajdonsagok->indexOf(ts_GyujtoTetelek), gyujto);
}

void TfrmTorzsTetelek::ShowPicture()
{
    // With no picture, the label shrinks to 0x0, so the scroll area has nothing to scroll;
    // otherwise the label is fixed at the picture's own size.
    if (FKep.isEmpty()) {
        Image->clear();
        Image->setFixedSize(0, 0);
    } else {
        Image->setPixmap(QPixmap::fromImage(FKep.image()));
        Image->setFixedSize(FKep.image().size());
    }
    Image->update();
}

void TfrmTorzsTetelek::ed_RaktkodExit()
{
    // Leaving the field blank loads nothing and keeps the other fields as they are.
    if (ed_Raktkod->text().trimmed().isEmpty())
        return;
    try {
        // Any exception from the load clears the whole form through btn_UjClick, the code field
        // included.
        LoadByCode(true);
    } catch (const std::exception &) {
        btn_UjClick();
    }
}

void TfrmTorzsTetelek::LoadByCode(bool defaultOrderCode)
{
    // The item is given the lists this window holds, so that it can resolve its references against
    // them.
    TTorzsElem item(ed_Raktkod->text().trimmed(), FPartnerList.get(), FCsoportList.get(), FTipusList.get(),
                    FAfaTipusokList.get(), FTulajdonsagList.get());
    LoadItem(item);
    // Only on leaving the code field: a blank order code takes the stock code, so "AB12" goes into
    // an empty ed_Beszkod, while a filled one is kept.
    if (defaultOrderCode && ed_Beszkod->text().trimmed().isEmpty())
        ed_Beszkod->setText(ed_Raktkod->text());
}

void TfrmTorzsTetelek::ReadProperties()
{
    // The read replaces the list's content through ReadListAgain under m_tulajdonsagState. The
    // edit grid is then rebuilt from the definitions, which clears its values.
    m_tulajdonsagState.Run([this] {
        ReadListAgain(*FTulajdonsagList, [this](TTulajdonsagList &fresh) { fresh.LoadFromDB(Q("tTulajdonsagok")); });
    });
    InitPropGrid(*m_propCells, false);
}

void TfrmTorzsTetelek::LoadItem(TTorzsElem &Item)
{
    // Definitions a read failed to bring up to date are read first: a value
    // is shown, and written back, only under the definition it belongs to.
    m_tulajdonsagState.EnsureCurrent([this] { ReadProperties(); });
    TKep kep;
    // An unknown code returns here before any field changes, so the form keeps what it showed.
    if (!Item.LoadFromDB(Q("qTorzsRaktKod"), Q("qTulajErtekekRaktKod"), &kep))
        return;
    // The code and row time are kept for SaveItemChecked, which writes over this row only while
    // its time is unchanged.
    m_loadedRow = LoadedRow{Item.Id, Item.Ido};
    FKep = kep;
    ShowPicture();
    ed_Beszkod->setText(Item.RendKod);
    cbo_Nev->setEditText(Item.Name);
    SelectComboId(cbo_Beszallito, Item.Beszallito ? Item.Beszallito->GetId() : QString());
    SelectComboId(cbo_Gyarto, Item.Gyarto ? Item.Gyarto->GetId() : QString());
    // The group comes from the group of the item's type. The type combo is refilled for that
    // group, with the item's type selected.
    const std::shared_ptr<TCsoport> csoport = Item.CsopTip ? Item.CsopTip->Csoport() : nullptr;
    SelectComboId(cbo_Csoport, csoport ? csoport->GetId() : QString());
    SetGyujtoTabFor(csoport.get());
    if (csoport)
        RefillCombo(cbo_Tipus, [this, csoport](IdCombo &c) { FTipusList->FillComboByCsoport(c, *csoport); },
                    Item.CsopTip->GetId());
    else
        cbo_Tipus->clear();
    SelectComboId(cbo_AfaTipusok, Item.AfaTipus ? Item.AfaTipus->GetId() : QString());
    ed_BeszAr->setText(FloatToStrLocale(Item.DefBeszar));
    ed_EladAr->setText(FloatToStrLocale(Item.DefEladar));
    ed_MinKeszlet->setText(FloatToStrLocale(Item.MinKeszlet));
    ed_BeszIdo->setText(FloatToStrLocale(Item.BeszIdo));
    ed_Egyseg->setText(Item.Egyseg);
    ed_ItjSzj->setText(Item.ITJ);
    memo_Leiras->setPlainText(Item.Leiras);
    m_loadedValues.clear();
    // Every value cell is cleared first. A row whose definition has a value in the item gets that
    // text, and the text, StrValue and DblValue are kept so that an unedited value is saved
    // unchanged.
    for (int r = 1; r < m_propCells->rowCount(); ++r) {
        m_propCells->setCell(1, r, QString());
        const TAbstractIdPtr tulaj = m_propCells->rowItem(r);
        if (!tulaj)
            continue;
        for (int i = 0; i < Item.Ertekek.Count(); ++i) {
            const auto ertek = Item.Ertekek.Items(i);
            if (ertek->Tulajdonsag && ertek->Tulajdonsag->GetId() == tulaj->GetId()) {
                const QString shown = ertek->GetValueText();
                m_propCells->setCell(1, r, shown);
                m_loadedValues[r] = LoadedValue{shown, ertek->StrValue, ertek->DblValue};
                break;
            }
        }
    }
    // The components are read again for the item just loaded; for a group that is not a collector,
    // this only empties the grid.
    btn_GyujtoFrissitClick();
}

// ---------------------------------------------------------------------------
// Edit page actions

void TfrmTorzsTetelek::btn_UjClick()
{
    ed_Raktkod->clear();
    ed_Raktkod->setFocus();
    ed_Beszkod->clear();
    cbo_Nev->setEditText(QString());
    for (QComboBox *combo : {cbo_Beszallito, cbo_Gyarto, cbo_Csoport, cbo_Tipus})
        combo->setCurrentIndex(-1);
    // The new item's ÁFA type defaults to the last combo entry.
    cbo_AfaTipusok->setCurrentIndex(cbo_AfaTipusok->count() - 1);
    for (QLineEdit *e : {ed_BeszAr, ed_EladAr, ed_BeszIdo, ed_MinKeszlet, ed_ItjSzj})
        e->clear();
    ed_Egyseg->setText(QStringLiteral("DB"));
    memo_Leiras->clear();
    // With no loaded row, the next save is handled as a new item, with no row time to compare.
    m_loadedRow.reset();
    // A new item starts without a picture.
    FKep.clear();
    ShowPicture();
    // Rebuilding the grid clears every value and m_loadedValues.
    InitPropGrid(*m_propCells, false);
}

bool TfrmTorzsTetelek::CheckFields()
{
    // Numbers are read with the decimal point of applocale::locale().
    const QChar sep = applocale::locale().decimalPoint().at(0);
    // Prices must parse and be above zero, so "0" and "-5" both fail.
    const auto positiveFloat = [sep](const QLineEdit *e) {
        const auto v = TryStrToFloat(e->text(), sep);
        return v && *v > 0;
    };
    // The minimum stock and the buying time must be whole numbers of zero or more.
    const auto nonNegativeInt = [](const QLineEdit *e) {
        const auto v = TryStrToInt(e->text());
        return v && *v >= 0;
    };
    const auto blank = [](const QString &s) { return s.trimmed().isEmpty(); };
    const auto none = [](const QComboBox *c) { return c->currentIndex() < 0; };
    // All checks are evaluated at once, but only the first failure in this order is shown.
    // ed_ItjSzj is not among them, so it may stay blank.
    const std::pair<bool, std::pair<QWidget *, const char *>> checks[] = {
        {blank(ed_Raktkod->text()), {ed_Raktkod, "A raktári kód nem lehet üres..."}},
        {blank(ed_Beszkod->text()), {ed_Beszkod, "A rendelési kód nem lehet üres..."}},
        {blank(cbo_Nev->currentText()), {cbo_Nev, "A név nem lehet üres..."}},
        {none(cbo_Beszallito), {cbo_Beszallito, "Válasszon beszállítót..."}},
        {none(cbo_Gyarto), {cbo_Gyarto, "Válasszon gyártót..."}},
        {none(cbo_Csoport), {cbo_Csoport, "Válasszon csoportot..."}},
        {none(cbo_Tipus), {cbo_Tipus, "Válasszon típust..."}},
        {none(cbo_AfaTipusok), {cbo_AfaTipusok, "Válasszon ÁFA típust..."}},
        {!positiveFloat(ed_BeszAr), {ed_BeszAr, "Helytelen számformátum..."}},
        {!positiveFloat(ed_EladAr), {ed_EladAr, "Helytelen számformátum..."}},
        {!nonNegativeInt(ed_BeszIdo), {ed_BeszIdo, "Helytelen számformátum..."}},
        {blank(ed_Egyseg->text()), {ed_Egyseg, "Az egység nem lehet üres..."}},
        {!nonNegativeInt(ed_MinKeszlet), {ed_MinKeszlet, "Helytelen számformátum..."}},
    };
    // The edit page is shown before the warning, so the field that gets the focus is visible.
    for (const auto &[failed, what] : checks)
        if (failed) {
            pc_TorzsPages->setCurrentWidget(ts_Szerkeszt);
            ShowWarning(QString::fromUtf8(what.second));
            what.first->setFocus();
            return false;
        }
    return true;
}

// The texts that reach their columns from the description and the property
// grid: the first that cannot be stored (too long, a character the column
// cannot hold, a value for a property without a value type) is shown, with its
// place focused.
bool TfrmTorzsTetelek::CheckColumnTexts()
{
    if (const QString problem =
            ColumnTextProblem(memo_Leiras->toPlainText(), torzshossz::Leiras, QStringLiteral("Leírás"));
        !problem.isEmpty()) {
        pc_TorzsPages->setCurrentWidget(ts_Szerkeszt);
        pc_Tulajdonsagok->setCurrentWidget(ts_Leiras);
        ShowWarning(problem);
        memo_Leiras->setFocus();
        return false;
    }
    // Rows are checked in grid order. For each value, the column rule is checked before the
    // untyped-definition rule.
    for (int r = 1; r < m_propCells->rowCount(); ++r) {
        const TAbstractIdPtr tulaj = m_propCells->rowItem(r);
        if (!tulaj)
            continue;
        QString problem = ColumnTextProblem(m_propCells->cell(1, r), torzshossz::Ertek, tulaj->Name);
        if (problem.isEmpty())
            problem = UntypedValueProblem(tulaj, m_propCells->cell(1, r));
        if (!problem.isEmpty()) {
            pc_TorzsPages->setCurrentWidget(ts_Szerkeszt);
            pc_Tulajdonsagok->setCurrentWidget(ts_Tulajdonsagok);
            ShowWarning(problem);
            // Table row r-1 is grid row r, and column 1 holds the value.
            grid_Tulajdonsagok->setCurrentCell(r - 1, 1);
            grid_Tulajdonsagok->setFocus();
            return false;
        }
    }
    return true;
}

void TfrmTorzsTetelek::btn_MentClick()
{
    if (!CheckFields() || !CheckColumnTexts())
        return;
    // No picture counts as 0x0. The product is computed in 64 bits. Above 307200 pixels, 640 times
    // 480 as the message says, nothing is saved: for example, 800x600 = 480000 is refused.
    const QSize size = FKep.isEmpty() ? QSize(0, 0) : FKep.image().size();
    if (qint64(size.width()) * size.height() > 307200) {
        ShowWarning(QStringLiteral("A kép mérete túl nagy, kérem válasszon más méretűt!\nMaximális képpontok száma: 640x480!"));
        return;
    }
    // The numbers as CheckFields read them: a whole number may be written in
    // hexadecimal ("$10"), which a floating-point reading would turn into 0.
    const QChar sep = applocale::locale().decimalPoint().at(0);
    const auto number = [sep](const QLineEdit *e) { return TryStrToFloat(e->text(), sep).value_or(0); };
    const auto whole = [](const QLineEdit *e) { return double(TryStrToInt(e->text()).value_or(0)); };
    // All references come from the combo selections; CheckFields has already required each combo
    // to have one.
    const auto item = TTorzsElem::CreateFull(
        ed_Raktkod->text().trimmed(), ed_Beszkod->text().trimmed(), cbo_Nev->currentText().trimmed(),
        FPartnerList.get(), FCsoportList.get(), FTipusList.get(), FAfaTipusokList.get(), FTulajdonsagList.get(),
        std::dynamic_pointer_cast<TPartner>(ComboItem(cbo_Beszallito, cbo_Beszallito->currentIndex())),
        std::dynamic_pointer_cast<TPartner>(ComboItem(cbo_Gyarto, cbo_Gyarto->currentIndex())),
        std::dynamic_pointer_cast<TTipus>(ComboItem(cbo_Tipus, cbo_Tipus->currentIndex())),
        std::dynamic_pointer_cast<TAfaTipus>(ComboItem(cbo_AfaTipusok, cbo_AfaTipusok->currentIndex())),
        number(ed_BeszAr), number(ed_EladAr), whole(ed_MinKeszlet), whole(ed_BeszIdo), ed_Egyseg->text(),
        ed_ItjSzj->text(), memo_Leiras->toPlainText(), false);
    // A change of the item's group function must not break a collector: told
    // here before any question, and checked again where the save writes.
    TTorzsElem stored(item->Id, FPartnerList.get(), FCsoportList.get(), FTipusList.get(), FAfaTipusokList.get(),
                      FTulajdonsagList.get());
    // A code not yet stored also counts as a change of function, so every new item is checked as
    // well.
    const bool funkcioValtozik = !stored.LoadFromDB(Q("qTorzsRaktKod"), Q("qTulajErtekekRaktKod")) ||
                                 stored.CsoportFunkcio() != item->CsoportFunkcio();
    if (funkcioValtozik && !FunkcioValtasMehet(*item))
        return;
    // Each grid row that has a definition gives one value, numbered by its row.
    for (int r = 1; r < m_propCells->rowCount(); ++r) {
        const auto tulaj = std::dynamic_pointer_cast<TTulajdonsag>(m_propCells->rowItem(r));
        if (!tulaj)
            continue;
        auto ertek = std::make_shared<TTulajdonsagErtek>(r, QStringLiteral("tulaj"), item.get(), tulaj, false);
        const QString text = m_propCells->cell(1, r);
        // The cell shows a rounded value (a real number with two decimals): a
        // loaded value whose text was not edited is written back unchanged.
        const auto loaded = m_loadedValues.find(r);
        // For example, a stored 3.14159 shown as "3.14" and left as it is gets written back as
        // 3.14159; an edited text is converted anew.
        if (loaded != m_loadedValues.end() && !text.trimmed().isEmpty() && text == loaded->second.shown) {
            ertek->StrValue = loaded->second.StrValue;
            ertek->DblValue = loaded->second.DblValue;
            item->Ertekek.AddItem(ertek);
            continue;
        }
        try {
            // A blank cell is stored as "#NULL#" with ttUres, whatever the definition's type.
            if (text.trimmed().isEmpty())
                ertek->SetValue(QStringLiteral("#NULL#"), ttUres);
            else
                ertek->SetValue(text, tulaj->Tipus());
        } catch (const EConvertError &e) {
            ShowWarning(e.message());
            return;
        }
        item->Ertekek.AddItem(ertek);
    }
    if (!SaveItemChecked(*item, funkcioValtozik))
        return;
    // The collector tab follows the group of the type chosen for the item.
    SetGyujtoTabFor(item->CsopTip ? item->CsopTip->Csoport().get() : nullptr);
}

// Saves the item built from the fields. An item this window loaded is written
// only over its row as loaded: changed meanwhile, nothing is written and it is
// loaded again; deleted meanwhile, it is not inserted again. Values of property
// definitions deleted meanwhile are left out, and the user is told.
// A save that changes the item's group function asks first, holding nothing,
// and then checks the collectors' rule and writes in one guarded transaction.
bool TfrmTorzsTetelek::SaveItemChecked(TTorzsElem &item, bool funkcioValtozik)
{
    TTorzsSaveCheck check;
    // The row time is compared only for the item this window loaded; a different code typed since
    // then is saved without it.
    if (m_loadedRow && m_loadedRow->code == item.Id)
        check.LoadedIdo = m_loadedRow->ido;
    check.IdoQ = &Q("qTorzsIdo");
    check.TulajdonsagQ = &Q("qTulajdonsagLetezik");
    check.PartnerTipusQ = &Q("qPartnerTipus");
    const bool exists = item.ExistsInDB(Q("qTorzsRaktKod"));
    // Loaded here but gone now: no question is asked, and the write itself handles the case.
    const bool deletedMeanwhile = check.LoadedIdo && !exists;   // refused without a question
    // A "no" to the question is not a failure: true is returned, and btn_MentClick goes on to
    // update the collector tab.
    if (!deletedMeanwhile && !item.AskSave(exists))
        return true;
    check.AskedExists = exists;
    QString refusal;
    try {
        useguard::Run(*DM, [&] {
            // Cleared at the top of the body, so each pass through it starts with no refusal and
            // no skipped definitions.
            refusal.clear();
            check.Skipped.clear();
            if (funkcioValtozik) {
                // The item's row first (core/useguard.h), then its uses.
                lockItemRow(item.Id);
                // A refusal leaves the body before SaveToDB, so nothing is written; it is shown
                // only after the guard has returned.
                refusal = gyujto::FunkcioValtasHiba(*DM, gyujto::Erintett::Tetel(item.Id), item.CsoportFunkcio());
                if (!refusal.isEmpty())
                    return;
            }
            item.SaveToDB(Q("iTorzs"), Q("uTorzs"), Q("qTorzsRaktKod"), Q("iTulajErtek"), Q("uTulajErtek"),
                          Q("qTulajErtekAzon"), true, &FKep, CurrentUser, &check);
        });
    } catch (const EStaleChoiceError &e) {   // rolled back; the fields keep what was typed
        dialogs::service().message(
            {QStringLiteral("Hiba"), e.message(), dialogs::Icon::Critical, dialogs::Ok, dialogs::Ok, dialogs::Ok});
        // The partners are read again and the combos refilled, keeping each selection that still
        // exists.
        ReloadPartners();
        return false;
    } catch (const EStaleRowError &e) {   // rolled back by the guard
        dialogs::service().message(
            {QStringLiteral("Hiba"), e.message(), dialogs::Icon::Critical, dialogs::Ok, dialogs::Ok, dialogs::Ok});
        LoadByCode(false);   // a deleted item leaves the fields as they are
        return false;
    } catch (const std::exception &e) {
        // A reference deleted meanwhile is named as the user chose it, not by its key.
        const auto shown = [&item](const QString &column) -> QString {
            const std::pair<const char *, const TAbstractId *> chosen[] = {
                {"FBESZALLITO", item.Beszallito.get()}, {"FGYARTO", item.Gyarto.get()},
                {"FCSOPTIP", item.CsopTip.get()},       {"FAFATIPUS", item.AfaTipus.get()}};
            for (const auto &[name, value] : chosen)
                if (value && column == QLatin1String(name))
                    return value->Name;
            return {};
        };
        dialogs::service().message({QStringLiteral("Hiba"),
                                    dbrefusal::UserText(e, dbrefusal::Action::Save, item.Name, shown),
                                    dialogs::Icon::Critical, dialogs::Ok, dialogs::Ok, dialogs::Ok});
        return false;
    }
    if (!refusal.isEmpty()) {
        FunkcioValtasElutasitva(refusal);
        return false;
    }
    // The new row time becomes the base for the next save from this window.
    m_loadedRow = LoadedRow{item.Id, item.Ido};
    if (!check.Skipped.isEmpty()) {
        ShowWarning(QStringLiteral("Ezeket a tulajdonságokat időközben törölték, ezért az értéküket nem mentette a "
                                   "program: %1")
                        .arg(check.Skipped.join(QStringLiteral(", "))));
        // Values of deleted definitions were left out, so the definitions and then the item are
        // read again, through runShown.
        m_tulajdonsagState.MarkStale();   // until the definitions are read again
        ActionFollowUps(true).runShown(QStringLiteral("a tétel újraolvasása"), [this] {
            ReadProperties();
            LoadByCode(false);
        });
    }
    return true;
}

void TfrmTorzsTetelek::lockItemRow(const QString &code)
{
    // Closed before the parameter is set, then opened for the code and closed again. The guarded
    // bodies call this before checking the item's uses.
    db::Statement &lock = Q("qTorzsIdo");
    lock.close();
    lock.param(QStringLiteral("RAKTKOD")).setAsString(code);
    lock.open();
    lock.close();
}

bool TfrmTorzsTetelek::FunkcioValtasMehet(const TTorzsElem &item)
{
    // Checked before any question and outside a transaction; SaveItemChecked checks the same rule
    // again where it writes.
    const QString problem = gyujto::FunkcioValtasHiba(*DM, gyujto::Erintett::Tetel(item.Id), item.CsoportFunkcio());
    if (problem.isEmpty())
        return true;
    FunkcioValtasElutasitva(problem);
    return false;
}

void TfrmTorzsTetelek::FunkcioValtasElutasitva(const QString &problem)
{
    ShowWarning(problem);
    // The focus goes to the group combo, since the group decides the function whose change is
    // refused.
    cbo_Csoport->setFocus();
}

void TfrmTorzsTetelek::btn_TorolClick()
{
    const QString code = ed_Raktkod->text().trimmed();
    // A blank code deletes nothing and asks nothing.
    if (code.isEmpty())
        return;
    const auto answer = dialogs::service().message(
        {QStringLiteral("Figyelem"),
         QStringLiteral("Törli a kijelölt törzselemet \"%1\"?").arg(cbo_Nev->currentText().trimmed()),
         dialogs::Icon::Information, dialogs::Yes | dialogs::No, dialogs::No, dialogs::No});
    // The question names the item shown in cbo_Nev; any answer other than Yes stops here.
    if (answer != dialogs::Yes)
        return;
    TTorzsElem item(code, FPartnerList.get(), FCsoportList.get(), FTipusList.get(), FAfaTipusokList.get(),
                    FTulajdonsagList.get());
    // Stays 0 when the delete is refused or finds no row.
    int rows = 0;
    try {
        // Stock in a collector's boxes, or its kits on a work sheet, would stay
        // behind under a code that is gone: checked where the delete writes.
        QString refusal;
        useguard::Run(*DM, [&] {
            lockItemRow(code);   // the item's row first (core/useguard.h), then its uses
            refusal = gyujto::TorlesHiba(*DM, code, cbo_Nev->currentText().trimmed());
            // DeleteFromDB runs only when TorlesHiba finds nothing, with the three statements
            // named here.
            if (refusal.isEmpty())
                rows = item.DeleteFromDB(Q("dTorzs"), Q("dTulajErtekRaktkod"), Q("dRaktGyujtoGyujtoKod"));
        });
        if (!refusal.isEmpty()) {
            ShowWarning(refusal);
            ed_Raktkod->setFocus();
            return;
        }
    } catch (const std::exception &e) {   // rolled back by the guard
        // A refusal that dbrefusal::Text recognises is shown as it is; otherwise the message gives
        // the error's class, its text and a note on the "***null***" case.
        const QString refusal = dbrefusal::Text(e, dbrefusal::Action::Delete, cbo_Nev->currentText().trimmed());
        ShowWarning(!refusal.isEmpty()
                        ? refusal
                        : ErrorClassName(e) + QStringLiteral(": ") + errorText(e)
                              + QStringLiteral("\nHiba: \"***null***\" esetén a tétel használatban van más táblákban: "
                                               "nem törölhető!"));
        ed_Raktkod->setFocus();
        return;
    }
    if (m_loadedRow && m_loadedRow->code == code)   // deleted here, not meanwhile: "Ment" may store it anew
        m_loadedRow.reset();
    // A count above 0 means the item was deleted; 0 means there was no item with this code.
    ShowWarning(rows > 0 ? QStringLiteral("A törtlés sikerült!") : QStringLiteral("Nem lézetik a megadott elem!"));
    // What leaving a field runs now reads after the commit, if there was one.
    std::optional<ActionFollowUps> followUps;
    // The follow-ups object lives until the function returns, and it exists only after a delete
    // that removed rows.
    if (rows > 0)
        followUps.emplace(true);
    ed_Raktkod->setFocus();
}

void TfrmTorzsTetelek::cbo_CsoportChange()
{
    // The types are cleared first, so choosing no group leaves an empty type combo. A group
    // refills them with none selected, so a type must be chosen again.
    cbo_Tipus->clear();
    const auto csoport = SelectedCsoport();
    if (!csoport)
        return;
    RefillCombo(cbo_Tipus, [this, csoport](IdCombo &c) { FTipusList->FillComboByCsoport(c, *csoport); }, QString());
    SetGyujtoTabFor(csoport.get());
}

void TfrmTorzsTetelek::pc_TorzsPagesChange(int index)
{
    // Acts only on a switch to the edit page while a non-empty result list is open.
    if (pc_TorzsPages->widget(index) != ts_Szerkeszt || !m_resultsOpen || m_talalatok->rowCount() == 0)
        return;
    // The code in column 0 of the current result row is loaded; with no current row (-1), the
    // first row is used.
    ed_Raktkod->setText(m_talalatok->cell(std::max(DBGrid->currentIndex().row(), 0), 0));
    LoadByCode(false);
}

void TfrmTorzsTetelek::pc_TulajdonsagokChange(int index)
{
    // Opening the collector tab reads the components again.
    if (pc_Tulajdonsagok->widget(index) == ts_GyujtoTetelek)
        btn_GyujtoFrissitClick();
}

void TfrmTorzsTetelek::grid_TulajdonsagokSetEditText(int row, int col, const QString &text)
{
    CheckTypedValue(*m_propCells, row, col, text);
}

// A value being typed into a property row is tried by the property's type;
// a text that does not fit is reported and stays in the cell. The report
// waits until the editor's signal has returned: a message box opened inside
// it runs an event loop in which the editor loses the focus and is deleted
// under its own feet.
void TfrmTorzsTetelek::CheckTypedValue(const TableGridView &grid, int row, int col, const QString &text)
{
    const auto tulaj = std::dynamic_pointer_cast<TTulajdonsag>(grid.rowItem(row));
    if (!tulaj)
        return;
    // No error means the text fits the definition's type.
    const auto error = TulajdonsagErtekHiba(tulaj->Tipus(), text, true);
    if (!error) {
        m_valueWarning.reset();   // fixed again before the report came
        return;
    }
    // A newer error replaces one still waiting, and only one report is posted: typing "1a" and
    // then "1ab" before the report runs gives a single box about "1ab".
    m_valueWarning = ValueWarning{grid.table(), row, col, QStringLiteral("Helytelen formátum: ") + *error};
    if (!m_valueWarningPosted) {
        m_valueWarningPosted = true;
        QTimer::singleShot(0, this, [this] { runGuarded([this] { ShowValueWarning(); }); });
    }
}

// The editor hands its text to the cell and the grid keeps the focus while
// the box is shown; afterwards the editor opens again at the end of the text,
// so typing goes on where it stopped.
void TfrmTorzsTetelek::ShowValueWarning()
{
    // Cleared first, so a value checked while the box is open can post a new report.
    m_valueWarningPosted = false;
    if (!m_valueWarning)
        return;
    // Taking the warning empties m_valueWarning, so it is shown only once.
    const ValueWarning warning = *std::exchange(m_valueWarning, std::nullopt);
    QTableWidget *grid = warning.grid;
    // When the warning holds no grid, nothing is shown.
    if (!grid)
        return;
    const QModelIndex index = grid->model()->index(warning.row - 1, warning.col);
    if (QWidget *editor = index.isValid() ? grid->indexWidget(index) : nullptr) {
        // The open editor's text is committed to the cell, and the editor is closed, before the
        // box runs its own event loop.
        emit grid->itemDelegate()->commitData(editor);
        emit grid->itemDelegate()->closeEditor(editor);
    }
    grid->setFocus();
    ShowWarning(warning.message);
    // A hidden grid, or an index that is no longer valid, gets no editor afterwards.
    if (!grid->isVisible() || !index.isValid())
        return;
    grid->setCurrentIndex(index);
    if (!grid->indexWidget(index))
        grid->edit(index);
    if (auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(index))) {
        editor->deselect();
        // end(false) puts the cursor after the last character with no selection, so further typing
        // appends.
        editor->end(false);
    }
}

// ---------------------------------------------------------------------------
// Picture

void TfrmTorzsTetelek::bnt_KepBetoltClick()
{
    const QString file = dialogs::service().openFileName(
        {QStringLiteral("Kép betöltése"), QString(),
         QStringLiteral("Windows Bitmap files (*.bmp);;JPeg Bitmap files (*.jpg)"), QStringLiteral("jpg")});
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    if (const QString problem = PictureFileProblem(file); !problem.isEmpty()) {
        ShowWarning(problem);
        return;
    }
    TKep kep;
    // A file that does not load leaves the current picture as it was; the size limit is checked
    // only when saving.
    if (!kep.loadFromFile(file)) {
        ShowWarning(QStringLiteral("A kép nem tölthető be: ") + file);
        return;
    }
    FKep = kep;
    ShowPicture();
}

void TfrmTorzsTetelek::btn_KepTorolClick()
{
    // FKep is what btn_MentClick checks and SaveItemChecked passes to the save.
    FKep.clear();
    ShowPicture();
}

// ---------------------------------------------------------------------------
// Collector components

// The components are read whole before the grid changes. A read that fails
// keeps the grid of the same collector, marked as not current; another item's
// components are never left in it.
void TfrmTorzsTetelek::btn_GyujtoFrissitClick()
{
    const QString code = ed_Raktkod->text().trimmed();
    const auto csoport = SelectedCsoport();
    db::Statement &q = Q("qRaktGyujtoRaktkod");
    // The select is closed before anything else, also on the paths that read nothing.
    q.close();
    // With no code, no group, or a group without the collector function, the grid is emptied and
    // the state marked current.
    if (code.isEmpty() || !csoport || csoport->Funkcio != cfEgysegGyujto) {
        ShowComponents(QString(), {});
        m_gyujtoState.Run([] {});   // nothing to read: nothing out of date
        return;
    }
    std::vector<std::pair<QString, QString>> rows;
    try {
        m_gyujtoState.Run([&] {
            const StatementCloser closer{q};
            q.param(QStringLiteral("RaktKod")).setAsString(code);
            for (q.open(); !q.eof(); q.next())
                rows.emplace_back(q.field(0).asString(), FloatToStrLocale(q.field(1).asFloat()));
        });
    } catch (...) {
        // On failure the grid keeps its rows if they belong to this code; another code's rows are
        // replaced by an empty grid for this code, and the error is rethrown to the caller.
        if (m_gyujtoShown != code)
            ShowComponents(code, {});
        throw;
    }
    ShowComponents(code, rows);
}

void TfrmTorzsTetelek::ShowComponents(const QString &code, const std::vector<std::pair<QString, QString>> &rows)
{
    // Records whose components the grid holds, even when the grid is empty.
    m_gyujtoShown = code;
    DBGridGyujto->clear();
    DBGridGyujto->setRowCount(0);
    DBGridGyujto->setColumnCount(0);
    // An empty code leaves the grid with no columns at all.
    if (code.isEmpty())
        return;
    DBGridGyujto->setColumnCount(2);
    DBGridGyujto->setHorizontalHeaderLabels({QStringLiteral("Tételkód"), QStringLiteral("Mennyiség")});
    for (const auto &[tetel, mennyiseg] : rows) {
        const int row = DBGridGyujto->rowCount();
        DBGridGyujto->insertRow(row);
        DBGridGyujto->setItem(row, 0, new QTableWidgetItem(tetel));
        DBGridGyujto->setItem(row, 1, new QTableWidgetItem(mennyiseg));
    }
    for (int c = 0; c < 2; ++c)
        DBGridGyujto->setColumnWidth(c, 100);
}

void TfrmTorzsTetelek::btn_GyujtoAddClick()
{
    const QString tetel = ed_GyujtoRaktkod->text().trimmed();
    // A blank code does nothing, and GyujtoElemeiValtozhatnak can stop the add before anything is
    // read.
    if (tetel.isEmpty() || !GyujtoElemeiValtozhatnak())
        return;
    const auto mennyiseg = TryStrToFloat(ed_GyujtoMennyiseg->text().trimmed(), applocale::locale().decimalPoint().at(0));
    if (!mennyiseg) {
        ShowWarning(QStringLiteral("Helytelen számformátum..."));
        ed_GyujtoMennyiseg->setFocus();
        return;
    }
    // A quantity that parses must also pass mennyiseg::ElemMennyisegHiba.
    if (const QString problem = mennyiseg::ElemMennyisegHiba(*mennyiseg); !problem.isEmpty()) {
        ShowWarning(problem);
        ed_GyujtoMennyiseg->setFocus();
        return;
    }
    // The picture area keeps the collector's own picture.
    TTorzsElem component(tetel, FPartnerList.get(), FCsoportList.get(), FTipusList.get(), FAfaTipusokList.get(),
                         FTulajdonsagList.get());
    if (!component.LoadFromDB(Q("qTorzsRaktKod"), Q("qTulajErtekekRaktKod"))) {
        ShowWarning(QStringLiteral("Nem létező raktári tétel a tételkódhoz:") + tetel);
        return;
    }
    // A collector cannot be added as a component.
    if (component.CsoportFunkcio() == cfEgysegGyujto) {
        ShowWarning(gyujto::GyujtoElemText(component.Name));
        return;
    }
    const QString gyujtoKod = ed_Raktkod->text().trimmed();
    TTorzsElem gyujto(gyujtoKod, FPartnerList.get(), FCsoportList.get(), FTipusList.get(), FAfaTipusokList.get(),
                      FTulajdonsagList.get());
    // The collector is read from the database, not from the fields, so it must have been saved
    // first.
    if (!gyujto.LoadFromDB(Q("qTorzsRaktKod"), Q("qTulajErtekekRaktKod"))) {
        ShowWarning(QStringLiteral("Nem létező raktári tétel a gyüjtőkódhoz:") + gyujtoKod);
        return;
    }
    // Written, the component must still be none of a collector's, and the
    // item a collector.
    if (!GyujtoElemeketValtoztat(tetel, [&] {
            // The row is added first and the make-up checked afterwards. A problem throws
            // ECoreError, which leaves the guarded body and comes back through dbrefusal::UserText
            // as the refusal shown.
            gyujto.AddGyujtoElem(Q("iRaktGyujto"), component, *mennyiseg);
            if (const QString problem = gyujto::UjElemHiba(Q("qGyujtoOsszetetel"), gyujtoKod, component);
                !problem.isEmpty())
                throw ECoreError(problem);
        }))
        return;
    // The next component needs its own quantity: an add with only a code is refused.
    ActionFollowUps followUps(true);
    ed_GyujtoRaktkod->clear();
    ed_GyujtoMennyiseg->clear();
    m_gyujtoState.MarkStale();   // until the components are read again
    followUps.runShown(QStringLiteral("a gyűjtő tételeinek frissítése"), [this] { btn_GyujtoFrissitClick(); });
}

bool TfrmTorzsTetelek::GyujtoElemeketValtoztat(const QString &tetel, const std::function<void()> &write)
{
    QString refusal;
    try {
        // Returns true only when write ran without a refusal or an exception; otherwise the
        // refusal is shown and the stored components are read again.
        useguard::Run(*DM, [&] {
            // The collector's row first (core/useguard.h), then the stock that relies on its make-up.
            lockItemRow(ed_Raktkod->text().trimmed());
            // The rule is checked again inside the transaction, so stock booked after the first
            // check still stops the change.
            refusal = gyujto::ElemValtozasHiba(*DM, ed_Raktkod->text().trimmed());
            if (refusal.isEmpty())
                write();
        });
    } catch (const std::exception &e) {   // rolled back by the guard
        refusal = dbrefusal::UserText(e, dbrefusal::Action::Save, tetel);
    }
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        btn_GyujtoFrissitClick();   // the components as stored
        return false;
    }
    return true;
}

// The stock in a collector's boxes was booked by the components it has now:
// while there is any, they stay as they are.
bool TfrmTorzsTetelek::GyujtoElemeiValtozhatnak()
{
    // A first check outside any transaction, so the user is stopped before answering a question or
    // typing a quantity.
    const QString problem = gyujto::ElemValtozasHiba(*DM, ed_Raktkod->text().trimmed());
    if (problem.isEmpty())
        return true;
    ShowWarning(problem);
    return false;
}

void TfrmTorzsTetelek::DBGridGyujtoDblClick()
{
    const int row = DBGridGyujto->currentRow();
    // With no current row, or no item in its code cell, nothing happens.
    const QTableWidgetItem *cell = row >= 0 ? DBGridGyujto->item(row, 0) : nullptr;
    if (!cell)
        return;
    const QString gyujtoKod = ed_Raktkod->text().trimmed();
    const QString tetel = cell->text();
    if (!GyujtoElemeiValtozhatnak())
        return;
    if (!AskQuestion(QStringLiteral("Törli a gyüjtőből (") + gyujtoKod + QStringLiteral(") a tételt ") + tetel
                     + QStringLiteral(" ?")))
        return;
    if (!GyujtoElemeketValtoztat(tetel, [&] {
            db::Statement &del = Q("dRaktGyujtoGyujtokodTetelkod");
            // The row to delete is identified by the collector code from the field and the
            // component code from the clicked cell.
            del.param(QStringLiteral("Gyujtokod")).setAsString(gyujtoKod);
            del.param(QStringLiteral("Tetelkod")).setAsString(tetel);
            del.execute();
        }))
        return;
    // Gone from the collector: not shown while the rest is read again.
    m_gyujtoState.MarkStale();
    // Only the first row showing that code is removed.
    for (int r = 0; r < DBGridGyujto->rowCount(); ++r)
        if (const QTableWidgetItem *shown = DBGridGyujto->item(r, 0); shown && shown->text() == tetel) {
            DBGridGyujto->removeRow(r);
            break;
        }
    ActionFollowUps(true).runShown(QStringLiteral("a gyűjtő tételeinek frissítése"), [this] { btn_GyujtoFrissitClick(); });
}

// ---------------------------------------------------------------------------
// Keys

bool TfrmTorzsTetelek::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && watched == ed_Raktkod) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Leaving the code field loads the item, except when the focus goes to another window or
        // to a popup, so switching windows or opening a popup does not reload it.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            runGuarded([this] { ed_RaktkodExit(); });
        // Returning false lets the field still receive its own focus-out.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QWidget::eventFilter(watched, event);
    // Enter in the last field moves to the property grid, showing its tab first.
    if (watched == ed_ItjSzj) {
        pc_Tulajdonsagok->setCurrentWidget(ts_Tulajdonsagok);
        grid_Tulajdonsagok->setFocus();
        return true;
    }
    // Enter in the description does not start a new line; it moves the focus to btn_Ment.
    if (watched == memo_Leiras) {
        btn_Ment->setFocus();
        return true;
    }
    // Enter in the property grid moves to btn_Ment rather than to the next row.
    if (watched == grid_Tulajdonsagok) {
        btn_Ment->setFocus();
        return true;
    }
    // Enter in the search property grid moves to btn_Kereses.
    if (watched == grid_TulajdKeres) {
        btn_Kereses->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
