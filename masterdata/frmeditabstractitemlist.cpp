/*
 * A list window for one kind of master data: a read-only grid with one item per row under a header
 * row, and buttons to add, edit, delete, pick, export and re-read. Construct or OpenList(nullptr)
 * loads the window's own list, while OpenList with a list and a combo box enters selection mode:
 * the caller's list object is shown, and on closing the combo box is refilled from it with the
 * chosen item selected. CreateList, LoadList and FillGrid build the grid, and FCurrentItem follows
 * the grid's current row. Editing runs through EditItem/RunEditor, and deleting through
 * DeleteItem/DeleteInTransaction followed by a re-read of the list.
 */
#include "masterdata/frmeditabstractitemlist.h"

#include "core/datamodule.h"
#include "core/dbrefusal.h"
#include "core/dialoghelpers.h"
#include "core/masterdataobjects.h"
#include "core/useguard.h"
#include "masterdata/frmeditabstractitem.h"
#include "masterdata/listexport.h"
#include "platform/database.h"
#include "platform/dialogservice.h"
#include "platform/errordisplay.h"
#include "platform/followups.h"
#include "widgets/idlistadapters.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/waitcursor.h"
#include "widgets/buttonkeys.h"

#include <algorithm>

namespace {

// The name of an error's kind, as the delete warning shows it.
QString errorClassName(const std::exception &e)
{
    // The first matching cast wins, so an error that matches more than one of these checks gets
    // the earlier name.
    if (dynamic_cast<const db::Error *>(&e))
        return QStringLiteral("EDatabaseError");
    if (dynamic_cast<const ERangeError *>(&e))
        return QStringLiteral("ERangeError");
    if (dynamic_cast<const EConvertError *>(&e))
        return QStringLiteral("EConvertError");
    if (dynamic_cast<const ECoreError *>(&e))
        return QStringLiteral("ECoreError");
    return QStringLiteral("Exception");
}

// Each button gets an object name and is pressed by Enter as well as by a click.
QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    PressOnEnter(b);
    return b;
}

} // namespace

// The grid's rows are reached through m_cells. The "not current" note sits above the grid and is
// driven by m_readState.
TfrmEditAbstractItemList::TfrmEditAbstractItemList(QWidget *owner)
    : QWidget(owner),
      PanelLista(new QFrame(this)),
      grid_Items(new StringGridTable(PanelLista)),
      PanelButtons(new QWidget(this)),
      btn_Uj(button("btn_Uj", QStringLiteral("Új"), PanelButtons)),
      btn_Szerk(button("btn_Szerk", QStringLiteral("Szerkeszt"), PanelButtons)),
      btn_Torol(button("btn_Torol", QStringLiteral("Töröl"), PanelButtons)),
      btn_Kivalaszt(button("btn_Kivalaszt", QStringLiteral("Kiválaszt"), PanelButtons)),
      btn_Ment(button("btn_Ment", QStringLiteral("Export..."), PanelButtons)),
      btn_Frissit(button("btn_Frissit", QStringLiteral("Frissít"), PanelButtons)),
      btn_Bezar(button("btn_Bezar", QStringLiteral("Bezár"), PanelButtons)),
      m_cells(grid_Items),
      lbl_NemFriss(ReadState::NewNote(PanelLista)),
      m_readState(lbl_NemFriss)
{
    // The window deletes itself when closed, so nothing may use it after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Lista"));
    PanelLista->setObjectName(QStringLiteral("PanelLista"));
    grid_Items->setObjectName(QStringLiteral("grid_Items"));
    static_cast<QFrame *>(PanelLista)->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto *listLayout = new QVBoxLayout(PanelLista);
    listLayout->setContentsMargins(5, 5, 5, 5);
    listLayout->addWidget(lbl_NemFriss);
    listLayout->addWidget(grid_Items);
    grid_Items->verticalHeader()->hide();
    grid_Items->horizontalHeader()->setDefaultSectionSize(150);
    grid_Items->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_Items->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_Items->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *buttons = new QVBoxLayout(PanelButtons);
    for (QPushButton *b : {btn_Uj, btn_Szerk, btn_Torol, btn_Kivalaszt})
        buttons->addWidget(b);
    auto *bevel = new QFrame(PanelButtons);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    buttons->addWidget(bevel);
    buttons->addWidget(btn_Ment);
    buttons->addWidget(btn_Frissit);
    buttons->addStretch();
    buttons->addWidget(btn_Bezar);
    // "Kiválaszt" stays disabled until OpenList is given a list to choose from.
    btn_Kivalaszt->setEnabled(false);
    // 101 pixels wide, or as wide as the look needs for the longest caption
    // (focused, too): the layout measures it again after every change of
    // style or font.
    PanelButtons->setMinimumWidth(101);
    PanelButtons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PanelLista, 1);
    layout->addWidget(PanelButtons);
    resize(640, 400);

    // Every handler, including the double click that opens the editor, runs inside runGuarded
    // instead of being connected directly.
    const auto guarded = [this](void (TfrmEditAbstractItemList::*handler)()) {
        return [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(btn_Uj, &QPushButton::clicked, this, guarded(&TfrmEditAbstractItemList::btn_UjClick));
    connect(btn_Szerk, &QPushButton::clicked, this, guarded(&TfrmEditAbstractItemList::btn_SzerkClick));
    connect(btn_Torol, &QPushButton::clicked, this, guarded(&TfrmEditAbstractItemList::btn_TorolClick));
    connect(btn_Kivalaszt, &QPushButton::clicked, this, guarded(&TfrmEditAbstractItemList::btn_KivalasztClick));
    connect(btn_Ment, &QPushButton::clicked, this, guarded(&TfrmEditAbstractItemList::btn_MentClick));
    connect(btn_Frissit, &QPushButton::clicked, this, guarded(&TfrmEditAbstractItemList::btn_FrissitClick));
    connect(btn_Bezar, &QPushButton::clicked, this, guarded(&TfrmEditAbstractItemList::btn_BezarClick));
    connect(grid_Items, &StringGridTable::currentCellChanged, this, [this](int row, int, int, int) {
        // The grid's rows count from 0 and m_cells counts the header as row 0, so the table's row
        // 0 is item row 1. A cleared current cell (-1) gives row 0, which means no item.
        grid_ItemsSelectCell(row + 1);
    });
    connect(grid_Items, &StringGridTable::cellClicked, this, [this](int row, int) { grid_ItemsSelectCell(row + 1); });
    connect(grid_Items, &StringGridTable::cellDoubleClicked, this, guarded(&TfrmEditAbstractItemList::btn_SzerkClick));
    grid_Items->setFocus();
}

// A borrowed list stays with its owner. The grid may still signal while it is
// torn down, after the window's own members are gone.
TfrmEditAbstractItemList::~TfrmEditAbstractItemList()
{
    // Cutting the grid's connections first keeps the selection lambdas from touching FCurrentItem
    // or m_cells during teardown.
    QObject::disconnect(grid_Items, nullptr, this, nullptr);
}

QComboBox *TfrmEditAbstractItemList::OwnerCombo() const
{
    return FOwnerCombo;
}

void TfrmEditAbstractItemList::Construct()
{
    WaitCursor wait;
    setEnabled(false);
    // The window is re-enabled by this guard even when a step below throws.
    struct Enable {
        QWidget *w;
        ~Enable() { w->setEnabled(true); }
    } enable{this};
    FList.reset();
    FCurrentItem.reset();
    FSelectedId.clear();
    m_sharedList = false;
    // The order matters: the list must exist before it is loaded, and the grid must be initialised
    // before FillGrid writes rows 1 and up.
    CreateList();
    InitGrid();
    LoadList();
    FillGrid();
    clearCurrentRow();
    // This lets the first OpenList(nullptr) skip a second read.
    m_loadedAtConstruction = true;
}

// No row is current until the user picks one; the grid would otherwise make
// its first row current when it gets the focus.
void TfrmEditAbstractItemList::clearCurrentRow()
{
    grid_Items->setCurrentIndex(QModelIndex());
    FCurrentItem.reset();
}

void TfrmEditAbstractItemList::OpenList(const std::shared_ptr<TAbstractIdList> &AList, QComboBox *AOwnerCombo)
{
    FSelectedId.clear();
    if (!AList) {
        // Opened right after construction, which has just loaded the list:
        // loading it again would fetch every row a second time.
        if (!m_loadedAtConstruction)
            LoadList();
        // After this, any later call without a list reads the list again.
        m_loadedAtConstruction = false;
        clearCurrentRow();
        FOwnerCombo = nullptr;
        m_sharedList = false;
        btn_Kivalaszt->setEnabled(false);
        return;
    }
    // Selection mode needs the combo box, because closing refills it.
    if (!AOwnerCombo)
        throw ECoreError(
            QStringLiteral("You must set FOwnerCombo parameter when call this function with \"List\" parameter!"));
    FOwnerCombo = AOwnerCombo;
    const int index = AOwnerCombo->currentIndex();
    // The combo's chosen item is remembered by id, so it can be found again in a list whose
    // objects may have been re-read.
    if (index >= 0 && index < AOwnerCombo->count())
        if (const TAbstractIdPtr selected = ComboItem(AOwnerCombo, index))
            FSelectedId = selected->GetId();
    FList = AList;
    InitGrid();
    FillGrid();
    // The remembered item's row becomes current. If no row has that id, no row is current.
    if (!FSelectedId.isEmpty())
        for (int row = 1; row < m_cells.rowCount(); ++row)
            if (const TAbstractIdPtr item = m_cells.rowItem(row); item && item->GetId() == FSelectedId) {
                m_cells.setCurrentRow(row);
                break;
            }
    // From here on the window works on the caller's list object, so edits and reloads show up in
    // it.
    m_sharedList = true;
    btn_Kivalaszt->setEnabled(true);
}

void TfrmEditAbstractItemList::InitGrid()
{
    // This gives one "Név" column, a header row and one empty row 1, which ShowItemInGrid reuses
    // for the first item.
    m_cells.clear();
    m_cells.setColCount(1);
    m_cells.setRowCount(2);
    m_cells.setCell(0, 0, QStringLiteral("Név"));
}

void TfrmEditAbstractItemList::SetHeaders(const QStringList &headersAfterName)
{
    // The qualified call runs only the base layout, even when InitGrid is overridden. Example:
    // headers {"A","B"} give three columns: "Név", "A", "B".
    TfrmEditAbstractItemList::InitGrid();
    m_cells.setColCount(1 + int(headersAfterName.size()));
    for (int c = 0; c < headersAfterName.size(); ++c)
        m_cells.setCell(c + 1, 0, headersAfterName.at(c));
}

void TfrmEditAbstractItemList::FillGrid()
{
    if (!FList)
        return;
    // List entry i is shown in grid row i + 1, starting at column 0. Without a list the grid keeps
    // only its header and blank row.
    for (int i = 0; i < FList->Count(); ++i)
        FList->GetItem(i)->ShowInGrid(m_cells, i + 1, 0);
}

void TfrmEditAbstractItemList::ShowItemInGrid(const TAbstractIdPtr &Item)
{
    if (!Item || !FList)
        return;
    // An item already in the grid is redrawn in place. A new one is appended, except that an empty
    // grid's blank row 1 is taken first. Example: rowCount 2 with cell (0,1) blank puts the item
    // in row 1, and rowCount stays 2.
    int row = FList->GridRowOf(m_cells, Item.get());
    if (row < 0) {
        row = m_cells.rowCount();
        if (row == 2 && m_cells.cell(0, 1).trimmed().isEmpty())
            row = 1;
        m_cells.setRowCount(row + 1);
    }
    Item->ShowInGrid(m_cells, row, 0);
}

void TfrmEditAbstractItemList::grid_ItemsSelectCell(int row)
{
    // Row 0 is the header, so it selects nothing.
    FCurrentItem = row >= 1 ? m_cells.rowItem(row) : nullptr;
}

void TfrmEditAbstractItemList::btn_UjClick()
{
    // The new item is current while its editor is open. It joins the list only when the editor is
    // accepted.
    FCurrentItem = NewItem();
    const TAbstractIdPtr item = FCurrentItem;
    int result = QDialog::Rejected;
    try {
        result = EditItem(item);
    } catch (...) {
        // A thrown edit leaves no half-made item current and passes the error on.
        FCurrentItem.reset();
        throw;
    }
    if (result != QDialog::Accepted) {
        FCurrentItem.reset();
        return;
    }
    addToList(item);
    ShowItemInGrid(item);
    FCurrentItem = item;
}

// An integer-id list keeps its largest id up to date.
void TfrmEditAbstractItemList::addToList(const TAbstractIdPtr &item)
{
    auto *intList = dynamic_cast<TIntIDList *>(FList.get());
    if (const auto intItem = std::dynamic_pointer_cast<TIntID>(item); intList && intItem)
        intList->AddItem(intItem);
    else
        FList->AddItem(item);
}

void TfrmEditAbstractItemList::btn_SzerkClick()
{
    const int row = m_cells.currentRow();
    // With no current row, or only the header row current, nothing is edited.
    if (row <= 0)
        return;
    const TAbstractIdPtr obj = m_cells.rowItem(row);
    if (!obj)
        throw ECoreError(QStringLiteral("Helytelen grid lista tartalom (null object)!"));
    // The item is edited in place, and a copy is kept in backup. A rejected, stale or thrown edit
    // copies the backup back, so the row shows the stored values again.
    const TAbstractIdPtr backup = NewItem();
    FCurrentItem = backup;
    obj->AssignTo(*backup);
    int result = QDialog::Rejected;
    try {
        result = EditItem(obj);
    } catch (...) {
        backup->AssignTo(*obj);
        FCurrentItem.reset();
        throw;
    }
    if (result != QDialog::Accepted)
        backup->AssignTo(*obj);
    ShowItemInGrid(obj);
    FCurrentItem.reset();
    // A stale save is not Accepted, so the item has already been restored. The re-read then
    // replaces the whole list.
    if (result == TfrmEditAbstractItem::StaleResult)   // someone else changed or deleted the row
        btn_FrissitClick();
}

void TfrmEditAbstractItemList::btn_TorolClick()
{
    // A list that a read failed to bring up to date is read first; the row
    // chosen is then the stored one of that id, if it is still there.
    if (FCurrentItem && !m_readState.Current()) {
        // The id is kept because ReloadList replaces the list's objects, so the old pointer no
        // longer matches any row.
        const QString id = FCurrentItem->GetId();
        ReloadList();
        for (int row = 1; row < m_cells.rowCount(); ++row)
            if (const TAbstractIdPtr item = m_cells.rowItem(row); item && item->GetId() == id) {
                m_cells.setCurrentRow(row);
                FCurrentItem = item;
                break;
            }
    }
    if (!FCurrentItem) {
        dialogs::service().message({QStringLiteral("Figyelem"), QStringLiteral("Nem jelölt ki elemet!"),
                                    dialogs::Icon::Information, dialogs::Ok, dialogs::Ok, dialogs::Ok});
        return;
    }
    // Default and Escape answer "No", so only an explicit "Yes" deletes.
    const auto answer = dialogs::service().message(
        {QStringLiteral("Figyelem"), QStringLiteral("Törli a kijelölt elemet \"%1\"?").arg(FCurrentItem->Name),
         dialogs::Icon::Information, dialogs::Yes | dialogs::No, dialogs::No, dialogs::No});
    if (answer != dialogs::Yes)
        return;
    // DeleteItem performs the deletion; the current item is the one confirmed above.
    DeleteItem();
}

// A refused delete leaves the list (in selection mode the caller's) as it was.
void TfrmEditAbstractItemList::DeleteInTransaction(const std::function<void(TAbstractId &)> &del,
                                                   bool doubledClassName)
{
    const TAbstractIdPtr item = FCurrentItem;
    try {
        // The item is captured before the call, because FCurrentItem may change while the error is
        // shown.
        useguard::Run(*DM, [&] { del(*item); });
    } catch (const EInUseError &e) {   // names what uses the item
        ShowWarning(e.message());
        return;
    } catch (const std::exception &e) {   // the transaction has been rolled back
        // A refusal of the server (still in use, held by another user) in Hungarian.
        if (const QString refusal = dbrefusal::Text(e, dbrefusal::Action::Delete, item->Name); !refusal.isEmpty()) {
            ShowWarning(refusal);
            return;
        }
        const QString cls = errorClassName(e);
        // Example: an ECoreError "x" with doubledClassName gives "ECoreError: ECoreError x"
        // followed by the in-use hint.
        ShowWarning(cls + QStringLiteral(": ") + (doubledClassName ? cls + QLatin1Char(' ') : QString())
                    + errorText(e)
                    + QStringLiteral("\nHiba: \"***null***\" esetén a tétel használatban van más táblákban: "
                                     "nem törölhető!"));
        return;
    }
    // The row is gone; reading the list again is a follow-up of the deletion.
    // Should that fail, the window shows the list it had without the deleted
    // row, marked as not current, until a read succeeds.
    m_readState.MarkStale();   // until the list is read again
    // The read's failure is collected as text and shown only after the grid has been settled.
    const QString failure = FollowUpFailure(true, QStringLiteral("a lista frissítése"), [this] { ReloadList(); });
    // The search compares pointers, so it finds the deleted item only when the read did not
    // replace the entries. It then removes that item and redraws the grid.
    for (int i = 0; i < FList->Count(); ++i)
        if (FList->GetItem(i) == item) {
            FList->Delete(i);
            InitGrid();
            FillGrid();
            break;
        }
    clearCurrentRow();
    if (!failure.isEmpty())
        showError(failure);
}

void TfrmEditAbstractItemList::btn_KivalasztClick()
{
    // Choosing needs a current row; closing then hands it to the owner combo through closeEvent.
    if (!FCurrentItem) {
        dialogs::service().message({QStringLiteral("Figyelem"), QStringLiteral("Nem jelölt ki a listából elemet!"),
                                    dialogs::Icon::Information, dialogs::Ok, dialogs::Ok, dialogs::Ok});
        return;
    }
    // close() triggers closeEvent, and that is where the owner combo is refilled.
    close();
}

void TfrmEditAbstractItemList::btn_MentClick()
{
    const QString fileName = AskExportFileName();
    if (fileName.isEmpty())
        return;
    // Only ".xls" and ".html" are known; any other extension exports nothing.
    const QString ext = ExportExtension(fileName);
    if (ext == QLatin1String(".xls"))
        ExportToExcel(fileName);
    else if (ext == QLatin1String(".html"))
        ExportToHtml(fileName);
    else
        ShowWarning(QStringLiteral("Ismeretlen fájltípus: csak .xls vagy .html kiterjesztésű fájlba lehet exportálni."));
}

void TfrmEditAbstractItemList::ExportToExcel(const QString &fileName)
{
    // The export writes what the grid shows, header row included, with the window title as its
    // caption.
    ExportGridToExcel(fileName, windowTitle(), m_cells.grid());
}

void TfrmEditAbstractItemList::ExportToHtml(const QString &fileName)
{
    ExportGridToHtml(fileName, windowTitle(), m_cells.grid());
}

void TfrmEditAbstractItemList::btn_FrissitClick()
{
    WaitCursor wait;
    ReloadList();
}

void TfrmEditAbstractItemList::ReloadList()
{
    // The held list object is kept throughout, so a caller sharing it in selection mode sees the
    // re-read entries in the same object.
    const std::shared_ptr<TAbstractIdList> held = FList;
    // The guard runs on every exit, including a failed read: FList is always the held list again,
    // the grid is rebuilt from it and no row stays current.
    struct Shown {   // whatever the read did, the grid shows the held list
        TfrmEditAbstractItemList *w;
        std::shared_ptr<TAbstractIdList> held;
        ~Shown()
        {
            w->FList = held;
            w->InitGrid();
            w->FillGrid();
            w->clearCurrentRow();
        }
    } shown{this, held};
    m_readState.Run([this, &held] {
        // CreateList replaces FList for the duration of the read. Only a completed LoadList moves
        // the new entries into the held list, so a failed read leaves the held entries untouched.
        CreateList();   // a new, empty list of the window's kind, read into
        LoadList();
        held->TakeEntries(*FList);
    });
}

void TfrmEditAbstractItemList::btn_BezarClick()
{
    // In selection mode "Bezár" gives back the item the combo had when opened, not the highlighted
    // row. If that id is no longer in the list, no item is current.
    if (!FSelectedId.trimmed().isEmpty())
        FCurrentItem = FList ? FList->FindById(FSelectedId) : nullptr;
    close();
}

void TfrmEditAbstractItemList::closeEvent(QCloseEvent *event)
{
    // The combo is refilled only in selection mode, and a failure is handled by runGuarded, so the
    // window still closes.
    if (m_sharedList && btn_Kivalaszt->isEnabled())
        runGuarded([this] { refillOwnerCombo(); });
    QWidget::closeEvent(event);
}

void TfrmEditAbstractItemList::refillOwnerCombo()
{
    if (!FOwnerCombo || !FList)
        return;
    // The combo is filled afresh from the list, so items added, edited or deleted here appear in
    // it.
    FOwnerCombo->clear();
    ComboIdAdapter combo(FOwnerCombo);
    FList->FillCombo(combo);
    int selected = -1;
    // The match is by id, because a re-read may have replaced the item objects. When there is no
    // current item or no match, the index stays -1 and the combo selects nothing.
    if (FCurrentItem)
        for (int i = 0; i < FOwnerCombo->count(); ++i)
            if (const TAbstractIdPtr item = ComboItem(FOwnerCombo, i); item && item->GetId() == FCurrentItem->GetId()) {
                selected = i;
                break;
            }
    FOwnerCombo->setCurrentIndex(selected);
}

int TfrmEditAbstractItemList::RunEditor(TfrmEditAbstractItem &editor, const TAbstractIdPtr &Item)
{
    // ShowItem needs the item first, because it fills the grid from it. exec returns Accepted,
    // Rejected or the editor's StaleResult, which btn_SzerkClick checks.
    editor.SetItem(Item);
    editor.ShowItem();
    return editor.exec();
}
