/*
 * Base of the stock movement windows: the constructor builds the shared item fields, and a
 * subclass adds place combos with CreateKtghCombo and position grids with CreatePositionsGrid,
 * pairs them with LinkPositionsGrid and then calls FinishConstruction to select the default
 * warehouse. Rules registered with OnExit run from eventFilter when the focus moves to another
 * control of the window; leaving the code loads the item and refills the source grid. OK runs the
 * subclass hooks ValidateInput, BuildPositions, CheckItem and PrepareItem, then RunMovement builds
 * and runs the movement in one transaction, reports, runs AfterMovement and ResetAfterOk.
 * ReloadLists reads the shared lists again and refills every combo and grid.
 */
#include "stock/frmraktarimozgas.h"

#include "core/beallitasok.h"
#include "core/coreerrors.h"
#include "core/datamodule.h"
#include "core/dialoghelpers.h"
#include "core/formmessage.h"
#include "core/gyujtoszabaly.h"
#include "core/idlist.h"
#include "core/keszlet.h"
#include "core/mennyiseg.h"
#include "core/mozgas.h"
#include "core/mozgasstatements.h"
#include "core/torzselem.h"
#include "masterdata/tablegridview.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/errordisplay.h"
#include "platform/followups.h"
#include "widgets/entertonextcontrol.h"
#include "widgets/fieldlimit.h"
#include "widgets/idlistadapters.h"
#include "platform/waitcursor.h"
#include "widgets/escapekey.h"
#include "widgets/focusmark.h"
#include "widgets/gridtabs.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace {

// Named edit prepared by MakeDisplayField; used for the item's name, group and type, which
// ed_RaktKodExit fills.
QLineEdit *displayEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    MakeDisplayField(edit);
    return edit;
}

// The row heads of a position grid: a narrow grip without numbers, by which
// the user may change the height of a row.
class RowGripHeader : public QHeaderView {
public:
    // Interactive resizing lets the user drag a row's height; the fixed width kWidth is also
    // counted in the grid's minimum width in CreatePositionsGrid.
    explicit RowGripHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        setSectionResizeMode(QHeaderView::Interactive);
        setFixedWidth(kWidth);
    }
    static constexpr int kWidth = 8;

protected:
    // Only the section's frame is drawn with CE_HeaderSection and no text is set on the option, so
    // no row number appears.
    void paintSection(QPainter *painter, const QRect &rect, int) const override
    {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Construction

TfrmRaktariMozgas::TfrmRaktariMozgas(QWidget *owner)
    : QWidget(owner), m_picker(stock::CurrentItemPicker())
{
    // The window is destroyed on close, whether through btnKilep or another close.
    setAttribute(Qt::WA_DeleteOnClose);

    // These six lists back LoadItem, the place combos and the positions read from codes;
    // ReloadLists reads them again.
    LoadStockLists(FPartnerList, FAltKtghList, FCsoportList, FTipusList, FAfaTipusokList, FTulajdonsagList);

    ed_RaktKod = new QLineEdit(this);
    ed_RaktKod->setObjectName(QStringLiteral("ed_RaktKod"));
    MakeUpperCase(ed_RaktKod);
    SwallowBlanks(ed_RaktKod);
    LimitToColumn(ed_RaktKod, kStockCodeLength, QStringLiteral("Raktári kód"));
    // Any change of the code resets every linked grid to its header row, so a grid never shows the
    // positions of an earlier code.
    connect(ed_RaktKod, &QLineEdit::textChanged, this, [this] { ed_RaktKodChange(); });
    OnExit(ed_RaktKod, [this] { ed_RaktKodExit(); });

    sbtn_Anyagok = new QToolButton(this);
    sbtn_Anyagok->setObjectName(QStringLiteral("sbtn_Anyagok"));
    sbtn_Anyagok->setText(QStringLiteral("..."));
    // The picker button is left out of the focus chain; its height matches the code field it sits
    // beside.
    sbtn_Anyagok->setFocusPolicy(Qt::NoFocus);
    sbtn_Anyagok->setFixedHeight(ed_RaktKod->sizeHint().height());
    connect(sbtn_Anyagok, &QToolButton::clicked, this, [this] { sbtn_AnyagokClick(); });

    ed_Nev = displayEdit("ed_Nev", this);
    ed_Csopor = displayEdit("ed_Csopor", this);
    ed_Tipus = displayEdit("ed_Tipus", this);

    ed_Mennyiseg = new QLineEdit(this);
    ed_Mennyiseg->setObjectName(QStringLiteral("ed_Mennyiseg"));
    OnExit(ed_Mennyiseg, [this] { ed_MennyisegExit(); });

    btn_Ok = StockButton("btn_Ok", QStringLiteral("OK"), this);
    connect(btn_Ok, &QPushButton::clicked, this, [this] { btn_OkClick(); });
    btnKilep = StockButton("btnKilep", QStringLiteral("Kilép"), this);
    connect(btnKilep, &QPushButton::clicked, this, [this] { btnKilepClick(); });
    // Escape is tied to btnKilep, which closes the window.
    EscapePresses(this, btnKilep);
}

// The filters are removed while this object is still whole; the child fields are deleted later by
// the QWidget destructor, and a focus event during that would otherwise reach eventFilter of a
// half-destroyed window.
TfrmRaktariMozgas::~TfrmRaktariMozgas()
{
    for (const auto &rule : m_exitRules)
        rule.first->removeEventFilter(this);
}

// setBuddy ties the label to its field, so the label's shortcut moves the focus there.
QLabel *TfrmRaktariMozgas::BuddyLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, this);
    label->setBuddy(buddy);
    return label;
}

// Lays out five rows from `row`: the code with the picker button beside it without spacing, then
// name, group, type and quantity, each with a buddy label. Returns the next free row: called with
// 0 it fills rows 0 to 4 and returns 5, so the caller continues below.
int TfrmRaktariMozgas::AddItemFields(QGridLayout *fields, int row)
{
    auto *code = new QHBoxLayout;
    code->setSpacing(0);
    code->addWidget(ed_RaktKod);
    code->addWidget(sbtn_Anyagok);
    fields->addWidget(BuddyLabel(QStringLiteral("Raktári kód:"), ed_RaktKod), row, 0);
    fields->addLayout(code, row++, 1);
    const std::pair<QString, QWidget *> rows[] = {
        {QStringLiteral("Megnevezés:"), ed_Nev},
        {QStringLiteral("Csoport:"), ed_Csopor},
        {QStringLiteral("Típus:"), ed_Tipus},
        {QStringLiteral("Mennyiség:"), ed_Mennyiseg},
    };
    for (const auto &[caption, field] : rows) {
        fields->addWidget(BuddyLabel(caption, field), row, 0);
        fields->addWidget(field, row++, 1);
    }
    return row;
}

// The stretch pushes OK and Kilép to the right edge.
QHBoxLayout *TfrmRaktariMozgas::OkExitButtons()
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Ok);
    buttons->addWidget(btnKilep);
    return buttons;
}

// Each consecutive pair gets both Tab order and an Enter link; the last field is followed only in
// Tab order by btnKilep. For {a, b, c}: a to b, b to c, and Tab from c reaches Kilép. An empty
// list changes nothing; btn_Ok is not part of the chain.
void TfrmRaktariMozgas::ChainFields(std::initializer_list<QWidget *> fields)
{
    QWidget *previous = nullptr;
    for (QWidget *field : fields) {
        if (previous) {
            setTabOrder(previous, field);
            EnterKeyChain::link(previous, field);
        }
        previous = field;
    }
    if (previous)
        setTabOrder(previous, btnKilep);
}

// The combo starts with nothing selected (index -1) until FinishConstruction or the user chooses.
// It is remembered with its warehousesOnly flag so that ReloadLists can refill it the same way.
QComboBox *TfrmRaktariMozgas::CreateKtghCombo(const char *name, bool warehousesOnly, bool editable)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(editable);
    ComboIdAdapter adapter(combo);
    FillKtghCombo(adapter, warehousesOnly);
    combo->setCurrentIndex(-1);
    m_ktghCombos.push_back({combo, warehousesOnly});
    return combo;
}

// warehousesOnly limits the list to places of type khRaktar; otherwise every place of FAltKtghList
// is offered.
void TfrmRaktariMozgas::FillKtghCombo(IdCombo &combo, bool warehousesOnly) const
{
    if (warehousesOnly)
        FAltKtghList.FillComboByType(combo, khRaktar);
    else
        FAltKtghList.FillCombo(combo);
}

// Each combo keeps its current choice through the refill; the grids are reset to their header
// rows, since the positions they showed were read with the old lists.
void TfrmRaktariMozgas::ReloadLists()
{
    ReloadStockLists(FPartnerList, FAltKtghList, FCsoportList, FTipusList, FAfaTipusokList, FTulajdonsagList);
    for (const KtghCombo &k : m_ktghCombos)
        RefillKeepingChoice(k.combo, [this, &k](IdCombo &combo) { FillKtghCombo(combo, k.warehousesOnly); });
    for (const GridLink &link : m_grids)
        InitPositionsGrid(link.grid);
}

QTableWidget *TfrmRaktariMozgas::CreatePositionsGrid(const char *name)
{
    auto *grid = new QTableWidget(this);
    grid->setObjectName(QString::fromLatin1(name));
    // Column headers and the empty first data row are written later by InitPositionsGrid.
    grid->setColumnCount(kPositionsGridCols);
    grid->horizontalHeader()->setDefaultSectionSize(95);
    grid->setVerticalHeader(new RowGripHeader(grid));
    // Room for the five columns and the vertical scroll bar a long list brings.
    grid->setMinimumWidth(kPositionsGridCols * 95 + RowGripHeader::kWidth +
                          2 * grid->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, grid) +
                          grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid) + 2);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TabLeavesGrid(grid);
    MarkFocus(grid);
    return grid;
}

// The combo and grid are paired in m_grids; only the first combo marked as source becomes
// m_sourceCombo, which ed_RaktKodExit refills, and later sources are ignored. A new index only
// resets the grid; leaving the combo fills it.
void TfrmRaktariMozgas::LinkPositionsGrid(QComboBox *combo, QTableWidget *grid, bool source)
{
    m_grids.push_back({combo, grid});
    if (source && !m_sourceCombo)
        m_sourceCombo = combo;
    connect(combo, &QComboBox::currentIndexChanged, this, [this, grid] { InitPositionsGrid(grid); });
    OnExit(combo, [this, combo] { KtghComboExit(combo); });
}

// A field holds one rule: a second call for it replaces the first in the map.
void TfrmRaktariMozgas::OnExit(QWidget *field, std::function<void()> rule)
{
    m_exitRules[field] = std::move(rule);
    field->installEventFilter(this);
}

// Call once every grid is linked: each linked combo gets the company's default warehouse,
// CegAdatok.DefRaktar, looked up by its number as text. Signals are blocked, so the grid is reset
// here by hand instead of through currentIndexChanged.
void TfrmRaktariMozgas::FinishConstruction()
{
    const QString defRaktar = QString::number(CegAdatok.DefRaktar);
    for (const GridLink &link : m_grids) {
        const QSignalBlocker quiet(link.combo);   // selecting here is no change of the user's
        ComboIdAdapter adapter(link.combo);
        FAltKtghList.SelectById(adapter, defRaktar);
        InitPositionsGrid(link.grid);
    }
    resize(sizeHint());
}

bool TfrmRaktariMozgas::eventFilter(QObject *watched, QEvent *event)
{
    // The rule runs only when the focus goes to a different widget inside this window and the
    // window is visible; a dialog, popup or window switch is excluded by the reason.
    if (event->type() == QEvent::FocusOut) {
        // Only a move to another control of this window leaves a field: not a
        // dialog, a popup, another window (the item picker) or the closing.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        QWidget *next = QApplication::focusWidget();
        const auto rule = m_exitRules.find(watched);
        if (rule != m_exitRules.end() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            next && next != watched && isAncestorOf(next) && isVisible()) {
            const auto action = rule->second;   // the rule may run a dialog; keep our own copy
            // Errors thrown by the rule go through runGuarded rather than out of the event filter.
            runGuarded(action);
        }
    }
    // The event is never eaten: the field still receives its focus-out.
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// The item part

void TfrmRaktariMozgas::btnKilepClick()
{
    close();
}

void TfrmRaktariMozgas::sbtn_AnyagokClick()
{
    // Without a picker the button does nothing; while the picker is being opened the wait cursor
    // shows.
    runGuarded([this] {
        if (!m_picker)
            return;
        WaitCursor wait;
        m_picker(this);
    });
}

// Events of TFormMessage's type go to ReceiveStockCode; every other custom event goes to the base
// class.
void TfrmRaktariMozgas::customEvent(QEvent *event)
{
    if (event->type() == TFormMessage::MessageType) {
        ReceiveStockCode(*static_cast<TFormMessage *>(event));
        return;
    }
    QWidget::customEvent(event);
}

void TfrmRaktariMozgas::ReceiveStockCode(const TFormMessage &message)
{
    // Messages with another parameter are ignored.
    if (message.Param() != kFormMessageStockCode)
        return;
    // Inside an MDI area the sub-window is activated; a standalone window is activated directly.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()); frame && frame->mdiArea())
        frame->mdiArea()->setActiveSubWindow(frame);
    else
        activateWindow();
    // Setting the text fires textChanged, which resets the grids; the focus lands in the code
    // field, so leaving it later loads the item through ed_RaktKodExit.
    ed_RaktKod->setText(message.Text());
    ed_RaktKod->setVisible(true);
    ed_RaktKod->setEnabled(true);
    ed_RaktKod->setFocus(Qt::OtherFocusReason);
}

void TfrmRaktariMozgas::ed_RaktKodChange()
{
    for (const GridLink &link : m_grids)
        InitPositionsGrid(link.grid);
}

void TfrmRaktariMozgas::ed_RaktKodExit()
{
    const QString code = StockCode();
    // An empty code loads nothing; KtghComboExit below then returns at once, since it needs a code
    // too.
    if (!code.isEmpty()) {
        std::shared_ptr<TTorzsElem> item;
        try {
            item = LoadItem(code, false);
            if (!item) {
                ed_Nev->clear();
                ed_Csopor->clear();
                ed_Tipus->clear();
                // On an unknown code the display fields are cleared, the subclass reacts in
                // ItemNotFound, the focus returns to the code and the grid is not filled.
                ItemNotFound();
                ed_RaktKod->setFocus(Qt::OtherFocusReason);
                return;
            }
            ed_Nev->setText(item->Name);
            const auto &tipus = item->CsopTip;
            // Group and type show empty when the item has no type or the type has no group.
            ed_Csopor->setText(tipus && tipus->Csoport() ? tipus->Csoport()->Name : QString());
            ed_Tipus->setText(tipus ? tipus->Name : QString());
            ItemShown(*item);
        } catch (const std::exception &e) {
            // A loading error is only shown; the source grid is still refilled below.
            ShowAlert(QStringLiteral("Hiba leírása: ") + errorText(e));
        }
    }
    if (m_sourceCombo)
        KtghComboExit(m_sourceCombo);
}

// Default hook: nothing to show beyond the name, group and type.
void TfrmRaktariMozgas::ItemShown(const TTorzsElem &) {}

void TfrmRaktariMozgas::ed_MennyisegExit()
{
    NumberFieldExit(ed_Mennyiseg);
}

// Blank text is left as it is. A value that does not parse with the locale's decimal separator
// brings a warning and keeps the focus in the field; a valid one is rewritten in FormatQuantity's
// form.
void TfrmRaktariMozgas::NumberFieldExit(QLineEdit *field)
{
    const QString text = field->text().trimmed();
    if (text.isEmpty())
        return;
    const auto value = TryStrToFloat(text, DecimalSeparator());
    if (!value) {
        ShowWarning(QStringLiteral("Helytelen számformátum"));
        field->setFocus(Qt::OtherFocusReason);
        return;
    }
    field->setText(FormatQuantity(*value));
}

// ---------------------------------------------------------------------------
// Position grids

void TfrmRaktariMozgas::InitPositionsGrid(QTableWidget *grid)
{
    // Leaves two rows: row 0 with the headers and row 1 empty and current, so CheckRow fails until
    // real positions are filled in.
    TableGridView view(grid);
    view.clear();
    view.setColCount(kPositionsGridCols);
    view.setRowCount(2);
    const QStringList headers{QStringLiteral("Sor"), QStringLiteral("Oszlop"), QStringLiteral("Polc"),
                              QStringLiteral("Doboz"), QStringLiteral("Mennyiség")};
    for (int col = 0; col < kPositionsGridCols; ++col)
        view.setCell(col, 0, headers.at(col));
    view.setCurrentRow(1);
}

void TfrmRaktariMozgas::FillPositionsGrid(QComboBox *combo, QTableWidget *grid)
{
    // The grid is reset first, so every early return below leaves only the header row.
    InitPositionsGrid(grid);
    const std::shared_ptr<TAltKtgh> ktgh = SelectedKtgh(combo);
    if (!ktgh) {
        ShowWarning(QStringLiteral("Helytelen a raktárlista objektum szerkezet: programhiba!"));
        return;
    }
    db::Statement &query = DM->stmt(QStringLiteral("qTetelRaktPozMenny"));
    query.close();
    const std::shared_ptr<TTorzsElem> item = LoadItem(StockCode(), false);
    if (!item) {
        ShowWarning(GridNotFoundText());
        return;
    }

    // The place's id padded to four digits, e.g. id 7 gives "0007"; an ordinary item gets "0007%",
    // a LIKE over every position code of that place.
    QString pattern = QString::asprintf("%.4d", ktgh->IntId());
    QString raktKod = item->Id;
    if (item->CsoportFunkcio() == cfEgysegGyujto) {
        // A collector's pattern is "0007%" followed by its own code, and the query's item code
        // becomes its first component's code; a collector with no components warns and leaves the
        // grid empty.
        pattern += QLatin1Char('%') + item->Id;
        item->LoadGyujto(DM->stmt(QStringLiteral("qRaktGyujtoRaktkod")), DM->stmt(QStringLiteral("qTorzsRaktKod")),
                         DM->stmt(QStringLiteral("qTulajErtekekRaktKod")));
        if (item->Gyujto.Count() == 0) {
            ShowWarning(QStringLiteral("A gyüjtő nem tartalmaz elemeket..."));
            return;
        }
        raktKod = item->Gyujto.Items(0)->Id;
    } else {
        pattern += QLatin1Char('%');
    }

    TableGridView view(grid);
    // The closer closes the query on leaving, also when a row throws.
    engine::StatementCloser closer(query);
    query.param(QStringLiteral("RAKTKOD")).setAsString(raktKod);
    query.param(QStringLiteral("LIKELAKTAR")).setAsString(pattern);
    int row = 1;
    const bool collector = item->CsoportFunkcio() == cfEgysegGyujto;
    for (query.open(); !query.eof(); query.next()) {
        const TRaktariHely hely =
            TRaktariHely::CreateFromCode(query.field(QStringLiteral("FKTGH")).asString(), FAltKtghList);
        if (collector && hely.Doboz != item->Id)
            continue;   // a box whose name only ends with the collector's code
        // Data starts at row 1 under the headers, and a row is added only when the next one would
        // not exist.
        if (row >= view.rowCount())
            view.setRowCount(row + 1);
        view.setCell(colSor, row, hely.Sor);
        view.setCell(colOszlop, row, hely.Oszlop);
        view.setCell(colPolc, row, hely.Polc);
        view.setCell(colDoboz, row, hely.Doboz);
        view.setCell(colMennyiseg, row,
                     FormatRate(query.field(QStringLiteral("FMENNYISEG")).asFloat()));
        ++row;
    }
    // The first data row becomes current, or the empty row 1 when nothing was found.
    view.setCurrentRow(1);
}

void TfrmRaktariMozgas::KtghComboExit(QComboBox *combo)
{
    const QString typed = TrimText(combo->currentText());
    // Only an editable combo can hold text that matches no entry; then the grid is left as it was.
    if (combo->isEditable() && combo->currentIndex() < 0 && !typed.isEmpty()) {
        // A typed name that is no place of the list: said, rather than an empty grid.
        ShowWarning(QStringLiteral("Nincs \"%1\" nevű raktár vagy költséghely.").arg(typed));
        return;
    }
    // Without a chosen place or a code there is nothing to look up.
    if (combo->currentIndex() < 0 || StockCode().isEmpty())
        return;
    runGuarded([&] {
        // Every grid linked to this combo is filled; an error in any of them goes to runGuarded.
        for (const GridLink &link : m_grids)
            if (link.combo == combo)
                FillPositionsGrid(combo, link.grid);
    });
}

// ---------------------------------------------------------------------------
// Field checks

bool TfrmRaktariMozgas::CheckText(QLineEdit *field, const QString &message)
{
    // Text of spaces alone counts as empty.
    if (!TrimText(field->text()).isEmpty())
        return true;
    ShowWarning(message);
    field->setFocus(Qt::OtherFocusReason);
    return false;
}

// A value that does not parse is always refused; with positiveOnly, so is one not above 0, which
// also catches NaN. The value is rounded by Kerekit before MennyisegHiba checks it.
bool TfrmRaktariMozgas::CheckQuantity(const QString &message, bool positiveOnly)
{
    const auto value = TryStrToFloat(ed_Mennyiseg->text(), DecimalSeparator());
    if (!value || (positiveOnly && !(*value > 0))) {
        ShowWarning(message);
        ed_Mennyiseg->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const double quantity = mennyiseg::Kerekit(*value);
    // Without positiveOnly a value at or below 0 after rounding passes with no further check: "0"
    // and "-1" are both accepted.
    if (!positiveOnly && !(quantity > 0))
        return true;
    return CheckFigure(ed_Mennyiseg, mennyiseg::MennyisegHiba(quantity));
}

bool TfrmRaktariMozgas::CheckFigure(QLineEdit *field, const QString &problem)
{
    // An empty problem text means the figure passed.
    if (problem.isEmpty())
        return true;
    ShowWarning(problem);
    field->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TfrmRaktariMozgas::CheckCombo(QComboBox *combo, const QString &message)
{
    if (!TrimText(combo->currentText()).isEmpty())
        return true;
    ShowWarning(message);
    combo->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TfrmRaktariMozgas::CheckRow(QTableWidget *grid, const QString &message)
{
    TableGridView view(grid);
    const int row = view.currentRow();
    // Passes only when the current row is a data row (1 or more) whose Sor cell is not blank; the
    // header row 0 and the empty row 1 fail.
    if (row >= 1 && !TrimText(view.cell(colSor, row)).isEmpty())
        return true;
    grid->setFocus(Qt::OtherFocusReason);
    ShowWarning(message);
    return false;
}

// ---------------------------------------------------------------------------
// Helpers

std::shared_ptr<TAltKtgh> TfrmRaktariMozgas::SelectedKtgh(QComboBox *combo) const
{
    // Null when nothing is chosen or the chosen entry is not a TAltKtgh.
    return std::dynamic_pointer_cast<TAltKtgh>(ComboIdAdapter(combo).currentItem());
}

TRaktariHely TfrmRaktariMozgas::PositionFromGrid(QComboBox *combo, QTableWidget *grid) const
{
    const std::shared_ptr<TAltKtgh> ktgh = SelectedKtgh(combo);
    if (!ktgh)
        throw ECoreError(QStringLiteral("Helytelen a raktárlista objektum szerkezet: programhiba!"));
    TableGridView view(grid);
    const int row = view.currentRow();
    // The cells of the grid's current row form the position within the chosen place.
    return TRaktariHely(ktgh, view.cell(colSor, row), view.cell(colOszlop, row), view.cell(colPolc, row),
                        view.cell(colDoboz, row));
}

QString TfrmRaktariMozgas::StockCode() const
{
    return TrimText(ed_RaktKod->text());
}

// Rounded with Kerekit like CheckQuantity, so the checks and the movement use the same number; a
// value that does not parse throws EConvertError.
double TfrmRaktariMozgas::Quantity() const
{
    const auto value = TryStrToFloat(ed_Mennyiseg->text(), DecimalSeparator());
    if (!value)
        throw EConvertError(QStringLiteral("Helytelen számformátum"));
    return mennyiseg::Kerekit(*value);
}

std::shared_ptr<TTorzsElem> TfrmRaktariMozgas::LoadItem(const QString &code, bool withComponents) const
{
    auto item = std::make_shared<TTorzsElem>(code, &FPartnerList, &FCsoportList, &FTipusList, &FAfaTipusokList,
                                             &FTulajdonsagList);
    // Null when the code is not in the master data.
    if (!item->LoadFromDB(DM->stmt(QStringLiteral("qTorzsRaktKod")), DM->stmt(QStringLiteral("qTulajErtekekRaktKod"))))
        return nullptr;
    // Components are loaded only for a collector and only when asked: btn_OkClick asks, the code
    // field's exit and the grid filling do not.
    if (withComponents && item->CsoportFunkcio() == cfEgysegGyujto)
        item->LoadGyujto(DM->stmt(QStringLiteral("qRaktGyujtoRaktkod")), DM->stmt(QStringLiteral("qTorzsRaktKod")),
                         DM->stmt(QStringLiteral("qTulajErtekekRaktKod")));
    return item;
}

void TfrmRaktariMozgas::MinimumStockWarning(const TTorzsElem &item, const TAltKtgh &warehouse)
{
    const auto sum = [](db::Statement &query) {
        engine::StatementCloser closer(query);
        query.open();
        return query.eof() ? 0.0 : query.field(QStringLiteral("MENNYISEG")).asFloat();   // null reads 0
    };
    db::Statement &raktQ = DM->stmt(QStringLiteral("qRaktKeszlet"));
    raktQ.close();
    raktQ.param(QStringLiteral("ANYAGKOD")).setAsString(item.Id);
    // The warehouse is filtered by its four-digit padded id, as in FillPositionsGrid.
    raktQ.param(QStringLiteral("STRRAKTAR")).setAsString(QString::asprintf("%.4d", warehouse.IntId()));
    const double raktar = sum(raktQ);
    db::Statement &osszQ = DM->stmt(QStringLiteral("qOsszKeszlet"));
    osszQ.close();
    osszQ.param(QStringLiteral("ANYAGKOD")).setAsString(item.Id);
    const double ossz = sum(osszQ);

    // Both stocks are compared with the minimum as whole hundredths. The total is checked first
    // and the warehouse only when the total is not below: minimum 10 with total 8 warns about the
    // total; total 12 with 3 in the warehouse warns about the warehouse.
    const qint64 minimum = Hundredths(item.MinKeszlet);
    const QString minText = QString::asprintf("%8.2f", item.MinKeszlet).replace(QLatin1Char('.'), DecimalSeparator());
    if (Hundredths(ossz) < minimum)
        ShowWarning(QStringLiteral("A raktárak összkészlete a minimumkészlet [") + minText +
                    QStringLiteral("] alá csökkent: ") + item.Id);
    else if (Hundredths(raktar) < minimum)
        ShowWarning(QStringLiteral("A raktári [") + warehouse.Name + QStringLiteral("] készlet a minimumkészlet [") +
                    minText + QStringLiteral("] alá csökkent: ") + item.Id);
}

// ---------------------------------------------------------------------------
// OK protocol

void TfrmRaktariMozgas::PrepareItem(TTorzsElem &) {}

TfrmRaktariMozgas::Document TfrmRaktariMozgas::MovementDocument() const
{
    // Default document: no partner, today at midnight, no document number.
    return {nullptr, QDateTime(appclock::today(), QTime(0, 0)), QString()};
}

void TfrmRaktariMozgas::AfterMovement(const TTorzsElem &, const Positions &) {}

void TfrmRaktariMozgas::ResetAfterOk()
{
    // Clearing the code also resets the grids through textChanged.
    ed_RaktKod->clear();
    ed_Mennyiseg->clear();
    ed_RaktKod->setFocus(Qt::OtherFocusReason);
}

void TfrmRaktariMozgas::btn_OkClick()
{
    // Errors before the movement runs (a value that is no number, a quantity
    // or item the movement refuses) go to the general display and keep the fields.
    runGuarded([this] {
        // The order matters: the fields are checked and positions built before the item is loaded
        // with components, and any throw in these steps reaches runGuarded with the fields kept.
        if (!ValidateInput())
            return;
        const Positions positions = BuildPositions();
        const std::shared_ptr<TTorzsElem> item = LoadItem(StockCode(), true);
        if (!item) {
            ShowWarning(OkNotFoundText());
            return;
        }
        if (!CheckItem(*item) || !CheckFigure(ed_Mennyiseg, gyujto::MozgatottMennyisegHiba(*item, Quantity())))
            return;
        PrepareItem(*item);
        RunMovement(item, positions, Quantity());
    });
}

// The movement is built and run in one transaction: building it takes (and
// if need be creates) the stock rows of its positions, and those go with the
// rest. When other clients were in the way the whole transaction runs again
// (RunMovementTransaction). The wait cursor shows while it runs (a row
// another user holds makes it wait) and is gone before any message.
void TfrmRaktariMozgas::RunMovement(const std::shared_ptr<TTorzsElem> &item, const Positions &positions,
                                    double quantity)
{
    const Document doc = MovementDocument();
    const TMozgasArak prices(*item);
    QString failure;
    bool connectionLost = false;
    bool staleLists = false;
    {
        WaitCursor wait;
        bool built = false;
        try {
            engine::RunMovementTransaction(DM->conDB, [&] {
                // Each attempt starts from the prices captured before the first, so a rerun does
                // not build on what a failed attempt left in the item.
                prices.Restore();
                built = false;
                const std::unique_ptr<TRaktariAnyagMozgasAkcio> movement = TRaktariAnyagMozgasAkcio::Create(
                    MovementCode(), item, positions.rol ? &*positions.rol : nullptr,
                    positions.re ? &*positions.re : nullptr, quantity, doc.partner, doc.datum, doc.bizonylatSzam);
                // From here on the fields are reset whatever happens.
                built = true;
                TMozgasokArray ids;
                movement->Run(DM->stmt(QStringLiteral("qRaktGyujtoRaktkod")), DM->stmt(QStringLiteral("qTorzsRaktKod")),
                              DM->stmt(QStringLiteral("qTulajErtekekRaktKod")), CurrentUser, ValueMode(), Konyvelve(),
                              ids);
            });
        } catch (const db::Error &e) {
            if (!built)
                throw;
            // An error after building is reported here and the fields are reset below; a lost
            // connection is remembered for the follow-ups.
            failure = e.message();
            connectionLost = e.connectionLost();
        } catch (const EStaleChoiceError &e) {   // nothing written; the lists are out of date
            failure = e.message();
            staleLists = true;
        } catch (const std::exception &e) {
            if (!built)
                throw;
            failure = errorText(e);
        }
    }   // rolled back before the dialog: no row stays locked while it waits
    if (staleLists)
        runGuarded([this] { ReloadLists(); });
    // Success shows the subclass's message, a failure the error display.
    if (failure.isEmpty())
        ShowWarning(SuccessMessage());
    else
        showError(failure);
    // The check and the handlers the reset fires read after the commit; without
    // a connection nothing more is read now: the next action attaches again.
    ActionFollowUps followUps(failure.isEmpty(), connectionLost);
    // AfterMovement runs through the follow-ups, which are told whether the movement succeeded and
    // whether the connection was lost.
    followUps.runShown(QStringLiteral("a minimumkészlet ellenőrzése"), [&] { AfterMovement(*item, positions); });
    // Reached after success and after any failure once the movement was built, so the fields are
    // cleared in both cases.
    ResetAfterOk();
}
