/*
 * Provides an item editor dialog with a two-column grid of labels and values over FItem, plus the
 * buttons Ment and Bezár. ShowItem fills the grid through InitGrid and ItemToGrid. Ment runs
 * CheckGrid, hands the values over through GridToItem and calls SaveItem, which here only returns
 * true. SaveInTransaction and SaveAfterQuestion record m_saveOutcome, and btn_MentClick picks the
 * dialog result from it. Row 0 of m_cells holds the column headings, so table row r shows m_cells
 * row r + 1. Rows given a length through LimitRow are limited while typing and checked again on
 * save.
 */
#include "masterdata/frmeditabstractitem.h"

#include "core/datamodule.h"
#include "core/dbrefusal.h"
#include "core/dialoghelpers.h"
#include "core/masterdataobjects.h"
#include "core/useguard.h"
#include "platform/clock.h"
#include "platform/dialogservice.h"
#include "platform/errordisplay.h"
#include "widgets/fieldlimit.h"
#include "widgets/buttonkeys.h"
#include "widgets/gridtabs.h"
#include "widgets/namecolumn.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The property grid; it can hand an open cell editor's text to its cell.
class EditorGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    void finish()
    {
        // Only an open editor on the current cell is handled; its text is committed before it is
        // closed, so the typed value reaches the cell.
        if (QWidget *editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

// The value cells' editor: a text cell takes at most its column's length.
class LimitedCellDelegate : public QStyledItemDelegate {
public:
    // limitOf: the column length and label of a table row (0: no limit).
    LimitedCellDelegate(QObject *parent, std::function<std::pair<int, QString>(int tableRow)> limitOf)
        : QStyledItemDelegate(parent), m_limitOf(std::move(limitOf))
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // Only line edits get the length limit; any other editor the base delegate makes is
        // returned as it is.
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            const auto [length, label] = m_limitOf(index.row());
            if (length > 0)
                LimitToColumn(edit, length, label);
        }
        return editor;
    }

private:
    std::function<std::pair<int, QString>(int)> m_limitOf;
};

} // namespace

double GridFloat(const QString &text)
{
    // The decimal separator is the first character of the application locale's decimal point; text
    // that does not convert throws EConvertError.
    if (const auto v = TryStrToFloat(text, applocale::locale().decimalPoint().at(0)))
        return *v;
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

TfrmEditAbstractItem::TfrmEditAbstractItem(QWidget *owner)
    : QDialog(owner),
      PanelItems(new QFrame(this)),
      grid_Tulajdonsagok(new EditorGrid(PanelItems)),
      PanelButtons(new QWidget(this)),
      btn_Ment(new QPushButton(QStringLiteral("Ment"), PanelButtons)),
      btn_Bezar(new QPushButton(QStringLiteral("Bezár"), PanelButtons)),
      m_cells(grid_Tulajdonsagok, 1)
{
    setWindowTitle(QStringLiteral("Szerkeszt"));
    setObjectName(QStringLiteral("frmEditAbstractItem"));
    PanelItems->setObjectName(QStringLiteral("PanelItems"));
    grid_Tulajdonsagok->setObjectName(QStringLiteral("grid_Tulajdonsagok"));
    btn_Ment->setObjectName(QStringLiteral("btn_Ment"));
    btn_Bezar->setObjectName(QStringLiteral("btn_Bezar"));
    static_cast<QFrame *>(PanelItems)->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto *panelLayout = new QVBoxLayout(PanelItems);
    panelLayout->setContentsMargins(5, 5, 5, 5);
    panelLayout->addWidget(grid_Tulajdonsagok);
    grid_Tulajdonsagok->verticalHeader()->hide();
    grid_Tulajdonsagok->horizontalHeader()->setDefaultSectionSize(120);
    grid_Tulajdonsagok->horizontalHeader()->setStretchLastSection(true);
    grid_Tulajdonsagok->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_Tulajdonsagok->setEditTriggers(QAbstractItemView::AllEditTriggers);
    TabLeavesGrid(grid_Tulajdonsagok);
    grid_Tulajdonsagok->setItemDelegate(new LimitedCellDelegate(grid_Tulajdonsagok, [this](int tableRow) {
        // tableRow + 1 skips the heading row: table row 0 is m_cells row 1 ("Név"), and its label
        // in column 0 names the value in the limit's message.
        const auto it = m_rowLengths.find(tableRow + 1);
        return it == m_rowLengths.end() ? std::pair<int, QString>{0, QString()}
                                        : std::pair<int, QString>{it->second, m_cells.cell(0, tableRow + 1)};
    }));
    // Two rows hold the heading row and the name row.
    m_cells.setColCount(2);
    m_cells.setRowCount(2);

    PanelButtons->setFixedHeight(45);
    auto *buttons = new QHBoxLayout(PanelButtons);
    buttons->addStretch();
    buttons->addWidget(btn_Ment);
    buttons->addWidget(btn_Bezar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PanelItems, 1);
    layout->addWidget(PanelButtons);
    resize(420, 360);

    // Ment runs through runGuarded, so an error it raises is shown; Bezár only rejects.
    connect(btn_Ment, &QPushButton::clicked, this, [this] { runGuarded([this] { btn_MentClick(); }); });
    connect(btn_Bezar, &QPushButton::clicked, this, [this] { btn_BezarClick(); });
    // The connection is kept so the destructor can cut it before the widgets go.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const auto inGrid = [this](QWidget *w) { return w && (w == grid_Tulajdonsagok || grid_Tulajdonsagok->isAncestorOf(w)); };
        // Leaving the grid for any widget but Ment writes the values to the item at once.
        if (inGrid(old) && !inGrid(now) && now != btn_Ment)   // "Ment" hands the values over itself
            runGuarded([this] { grid_TulajdonsagokExit(); });
    });
    PressOnEnter(btn_Ment);
    PressOnEnter(btn_Bezar);
    btn_Bezar->setFocus();
}

// The focus moves and the grid signals while the widgets are torn down:
// nothing may reach the editor's own members by then.
TfrmEditAbstractItem::~TfrmEditAbstractItem()
{
    disconnect(m_focusWatch);
    // The combos are deleted first, while the item they reach into still exists.
    qDeleteAll(findChildren<GridCellCombo *>());   // they reach into the editor's item
}

void TfrmEditAbstractItem::ShowItem()
{
    // Without an item, saving is disabled and the grid keeps what it held.
    if (!FItem) {
        btn_Ment->setEnabled(false);
        return;
    }
    InitGrid();
    ItemToGrid();
    fitGridWidth();
}

// Every label shows whole, and the window is wide enough for every column
// without scrolling sideways (a value column may be wider than the window
// was made).
void TfrmEditAbstractItem::fitGridWidth()
{
    FitNameColumn(grid_Tulajdonsagok, 0);
    const QHeaderView *header = grid_Tulajdonsagok->horizontalHeader();
    // The width is frames plus scroll-bar extent plus every column: frame 1, scroll bar 16 and
    // columns 120 and 150 give 2 + 16 + 270 = 288.
    int width = 2 * grid_Tulajdonsagok->frameWidth()
                + grid_Tulajdonsagok->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_Tulajdonsagok);
    for (int c = 0; c < header->count(); ++c)
        width += header->sectionSize(c);
    grid_Tulajdonsagok->setMinimumWidth(width);
}

void TfrmEditAbstractItem::InitGrid()
{
    m_cells.clear();
    // The row count is ensured after clearing so that the heading row and row 1 exist for the
    // cells set below.
    if (m_cells.rowCount() < 2)
        m_cells.setRowCount(2);
    m_cells.setCell(0, 0, QStringLiteral("Tulajdonságok"));
    m_cells.setCell(1, 0, QStringLiteral("Érték"));
}

void TfrmEditAbstractItem::ItemToGrid()
{
    if (m_cells.rowCount() < 2)
        m_cells.setRowCount(2);
    setRow(1, QStringLiteral("Név"), FItem ? FItem->Name : QString());
}

bool TfrmEditAbstractItem::CheckGrid()
{
    // A name that is empty or only blanks is refused.
    if (value(1).trimmed().isEmpty()) {
        rejectRow(1);
        return false;
    }
    return CheckRowLengths();
}

void TfrmEditAbstractItem::LimitRow(int row, int columnLength)
{
    // Rows are m_cells rows, so row 0 is the heading; a second call for the same row replaces its
    // length.
    m_rowLengths[row] = columnLength;
}

bool TfrmEditAbstractItem::CheckRowLengths()
{
    for (const auto &[row, length] : m_rowLengths) {
        // A limit on a row the grid does not have now is skipped.
        if (row >= m_cells.rowCount())
            continue;
        // Rows are checked in ascending order, and the first that fails gets the focus and the
        // message.
        const QString problem = ColumnTextProblem(value(row), length, m_cells.cell(0, row));
        if (!problem.isEmpty()) {
            focusRow(row);
            dialogs::service().message({QStringLiteral("Ellenőrzés"), problem, dialogs::Icon::Information,
                                        dialogs::Ok, dialogs::Ok, dialogs::Ok});
            return false;
        }
    }
    return true;
}

bool TfrmEditAbstractItem::SaveItem()
{
    return true;
}

void TfrmEditAbstractItem::GridToItem()
{
    if (FItem && m_cells.rowCount() >= 2 && m_cells.colCount() >= 2)
        FItem->SetName(value(1));
}

void TfrmEditAbstractItem::grid_TulajdonsagokExit()
{
    if (FItem)
        GridToItem();
}

// "Ment" checks the grid, then hands its values to the item (as leaving the
// grid does); a value that does not convert stops here with its message and
// the editor stays open. A save that fails keeps the editor open with what
// was typed; the item's id and time stamp stay those of its stored row.
void TfrmEditAbstractItem::btn_MentClick()
{
    // Any open editor or drop-down is finished first, so CheckGrid sees what was typed.
    finishCellEditing();
    if (!CheckGrid())
        return;
    grid_TulajdonsagokExit();
    // The id and time stamp are kept before SaveItem, so a failed or stale save can restore them.
    auto *stamped = dynamic_cast<TMasterDataItem *>(FItem.get());
    const QString id = FItem ? FItem->Id : QString();
    const QDateTime ido = stamped ? stamped->Ido : QDateTime();
    // Declined is the default: a SaveItem that returns false without setting an outcome closes the
    // dialog through reject.
    m_saveOutcome = SaveOutcome::Declined;
    if (SaveItem()) {
        accept();
        return;
    }
    // Failed keeps the dialog open, Stale closes it with StaleResult, and Declined rejects it.
    if (FItem && (m_saveOutcome == SaveOutcome::Failed || m_saveOutcome == SaveOutcome::Stale)) {
        FItem->Id = id;
        if (stamped)
            stamped->Ido = ido;
    }
    if (m_saveOutcome == SaveOutcome::Failed)
        return;
    if (m_saveOutcome == SaveOutcome::Stale)
        done(StaleResult);
    else
        reject();
}

void TfrmEditAbstractItem::btn_BezarClick()
{
    reject();
}

GridCellCombo *TfrmEditAbstractItem::AddCellCombo(const QString &objectName, const QStringList &entries, int row,
                                                  GridCellCombo::Handlers handlers)
{
    auto *combo = new QComboBox(PanelItems);
    combo->setObjectName(objectName);
    // Entries are trimmed before they are offered.
    for (const QString &entry : entries)
        combo->addItem(entry.trimmed());
    // The combo's parent is PanelItems, where finishCellEditing and the destructor find their
    // GridCellCombo wrappers.
    return new GridCellCombo(combo, grid_Tulajdonsagok, row, std::move(handlers));
}

void TfrmEditAbstractItem::setRow(int row, const QString &label, const QString &value)
{
    m_cells.setCell(0, row, label);
    m_cells.setCell(1, row, value);
}

QString TfrmEditAbstractItem::value(int row) const
{
    return m_cells.cell(1, row);
}

void TfrmEditAbstractItem::focusRow(int row)
{
    grid_Tulajdonsagok->setFocus();
    // Row 0 is the heading and has no table row; rows outside the grid only focus it.
    if (row >= 1 && row < m_cells.rowCount())
        grid_Tulajdonsagok->setCurrentCell(row - 1, 1);
}

void TfrmEditAbstractItem::rejectRow(int row)
{
    focusRow(row);
    dialogs::service().message({QStringLiteral("Ellenőrzés"), QStringLiteral("Hibás a beállított érték!"),
                                dialogs::Icon::Information, dialogs::Ok, dialogs::Ok, dialogs::Ok});
}

bool TfrmEditAbstractItem::SaveInTransaction(const std::function<bool()> &save, bool guarded)
{
    try {
        bool result = false;
        if (guarded) {
            useguard::Run(*DM, [&] { result = save(); });
        } else {
            db::Transaction transaction(DM->conDB);
            // The commit follows a normal return even when save returns false.
            result = save();
            transaction.commit();
        }
        m_saveOutcome = result ? SaveOutcome::Saved : SaveOutcome::Declined;
        return result;
    } catch (const std::exception &e) {   // the transaction has been rolled back
        // EStaleRowError is told apart from any other error, and the message text is built by
        // dbrefusal for a save of this item.
        m_saveOutcome = dynamic_cast<const EStaleRowError *>(&e) ? SaveOutcome::Stale : SaveOutcome::Failed;
        dialogs::service().message({QStringLiteral("Hiba"),
                                    dbrefusal::UserText(e, dbrefusal::Action::Save, FItem ? FItem->Name : QString()),
                                    dialogs::Icon::Information, dialogs::Ok, dialogs::Ok, dialogs::Ok});
        return false;
    }
}

bool TfrmEditAbstractItem::SaveAfterQuestion(db::Statement &lockQ, const std::function<void()> &check,
                                             const std::function<bool()> &write)
{
    // An early refusal, nothing asked: what is committed now, read without
    // meeting anybody's work in flight.
    if (!SaveInTransaction(
            [&] {
                // check refuses by throwing, which SaveInTransaction turns into Failed or Stale
                // with its message.
                check();
                return true;
            },
            false))
        return false;
    // An item that is not a TMasterDataItem gets no question and no lock.
    const auto item = ItemAs<TMasterDataItem>();
    if (item && !ConfirmSave(*item)) {
        m_saveOutcome = SaveOutcome::Declined;
        return false;
    }
    return SaveInTransaction([&] {
        // An IntId of 0 has no stored row to lock.
        if (item && item->IntId() != 0)
            LockUnchangedRow(*item, lockQ);
        // check runs again after the lock, because the committed data may have changed while the
        // question was open.
        check();
        return write();
    });
}

// A drop-down still open over its cell hands its choice over as leaving it does.
void TfrmEditAbstractItem::finishCellEditing()
{
    static_cast<EditorGrid *>(grid_Tulajdonsagok)->finish();
    // Each GridCellCombo under PanelItems hands its current choice to its cell.
    for (GridCellCombo *combo : PanelItems->findChildren<GridCellCombo *>())
        combo->leave();
}
