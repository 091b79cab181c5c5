/*
 * Implements the common query window: a parameter list whose rows carry a check box, a value and
 * an explanation, a command panel, and a result grid with export. A derived window calls AddParams
 * in its constructor, and on OK calls the base btnOKClick check before RunQuery. RunQuery writes
 * the statement to a file, copies the rows into the grid and enables export. Any itemChanged on
 * the parameter list clears the grid and closes the result, which disables export again. This
 * includes the window's own SetParam calls. Handlers that may throw are run through runGuarded.
 */
#include "queries/frmlekerdezes.h"

#include "core/coreerrors.h"
#include "core/datamodule.h"
#include "core/datasettogrid.h"
#include "core/dialoghelpers.h"
#include "core/safefile.h"
#include "core/stringgrid.h"
#include "core/zvexcelfile.h"
#include "masterdata/listexport.h"
#include "platform/database.h"
#include "platform/errordisplay.h"
#include "platform/latin2.h"
#include "platform/waitcursor.h"
#include "queries/frameselectionquery.h"
#include "queries/querymasterlists.h"
#include "queries/queryparams.h"
#include "widgets/buttonkeys.h"
#include "widgets/escapekey.h"
#include "widgets/gridtabs.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// Columns of the parameter list; column 0 also holds each row's check box.
enum Column { colParameter = 0, colErtek = 1, colMagyarazat = 2 };

// Buttons made here also react to Enter, through PressOnEnter.
QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    PressOnEnter(b);
    return b;
}

QFrame *panel(const char *name, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return frame;
}

// The generated statement goes to the temporary directory before it runs,
// replacing an earlier file of the same name; like the configuration, it is
// the user's alone.
void WriteStatementFile(const QString &path, const QString &sql)
{
    // The trailing newline is part of the file. The encoding yields nothing when the text holds a
    // character outside ISO-8859-2; then nothing is written and EInOutError is raised.
    const auto bytes = latin2::encode(sql + QLatin1Char('\n'));
    if (!bytes)
        throw EInOutError(QStringLiteral("A lekérdezés szövege nem írható ISO-8859-2 kódolással: %1").arg(path));
    // The whole file is written in one call with owner-only access.
    WriteFileWhole(path, *bytes, TSafeFile::Access::OwnerOnly);
}

// Enter or F2 on a parameter's row does what the mouse does through the
// pop-up menu: sets that parameter's value.
class ParamValueKeys final : public QObject {
public:
    // The filter is a child of the view, so it lives and dies with it.
    ParamValueKeys(QTreeWidget *view, std::function<void(QTreeWidgetItem *)> setValue)
        : QObject(view), m_view(view), m_setValue(std::move(setValue))
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || watched != m_view)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter carries the keypad modifier, which is masked off so it counts as a plain
        // key. Any other modifier, as in Ctrl+Enter, lets the key pass on.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier
            || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_F2))
            return false;
        if (QTreeWidgetItem *current = m_view->currentItem())
            m_setValue(current);
        // The key is consumed even when there is no current item, so the view never sees Enter or
        // F2 itself.
        return true;
    }

private:
    QTreeWidget *m_view;
    std::function<void(QTreeWidgetItem *)> m_setValue;
};

} // namespace

// Members are initialized in declaration order. The list relies on that: PanelHeader is declared
// before m_paramListView, and m_gridResults before m_results, which wraps it. m_lists is built
// from DM before any widget.
TfrmLekerdezes::TfrmLekerdezes(QWidget *owner)
    : QWidget(owner),
      m_lists(std::make_unique<TQueryMasterLists>(*DM)),
      PanelHeader(panel("PanelHeader", this)),
      m_paramListView(new QTreeWidget(PanelHeader)),
      m_gridResults(new StringGridTable),
      m_results(m_gridResults),
      btnOK(button("btnOK", QStringLiteral("&OK"), this)),
      btnExcel(button("btnExcel", QStringLiteral("&Export..."), this)),
      btnClose(button("btnClose", QStringLiteral("&Kilép"), this)),
      ParamSettingPopupMenu(new QMenu(this)),
      menuSetParamValue(ParamSettingPopupMenu->addAction(QStringLiteral("Érték bállítása"))),
      PopupMenuCommand(new QMenu(this)),
      mnuOK(PopupMenuCommand->addAction(QStringLiteral("&OK"))),
      mnuExcel(PopupMenuCommand->addAction(QStringLiteral("&Excel"))),
      mnuKilep(PopupMenuCommand->addAction(QStringLiteral("&Kilép")))
{
    // The window deletes itself when closed, which is why okClicked checks a QPointer before
    // touching its members.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Lekérdezés"));

    // Parameters.
    m_paramListView->setObjectName(QStringLiteral("ParamListView"));
    m_paramListView->setColumnCount(3);
    m_paramListView->setHeaderLabels({QStringLiteral("Paraméter"), QStringLiteral("Érték"), QStringLiteral("Magyarázat")});
    m_paramListView->setRootIsDecorated(false);
    m_paramListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Values are never edited in place. They change only through the menu, Enter or F2, so each
    // one goes through the dialog for its kind.
    m_paramListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TabLeavesGrid(m_paramListView);
    m_paramListView->header()->setSectionsClickable(false);
    m_paramListView->header()->setSectionsMovable(false);
    m_paramListView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_paramListView->header()->setMinimumSectionSize(100);
    m_paramListView->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *headerLayout = new QVBoxLayout(PanelHeader);
    headerLayout->setContentsMargins(4, 4, 4, 4);
    headerLayout->addWidget(m_paramListView);
    // Derived windows can change this height through SetHeaderHeight.
    PanelHeader->setFixedHeight(153);
    PanelHeader->setContextMenuPolicy(Qt::CustomContextMenu);

    // Commands.
    auto *PanelCommand = new QWidget(this);
    PanelCommand->setObjectName(QStringLiteral("PanelCommand"));
    PanelCommand->setFixedHeight(47);
    PanelCommand->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *commandLayout = new QHBoxLayout(PanelCommand);
    commandLayout->addWidget(btnOK);
    commandLayout->addStretch();
    commandLayout->addWidget(btnExcel);
    commandLayout->addStretch();
    commandLayout->addWidget(btnClose);
    btnOK->setParent(PanelCommand);
    btnExcel->setParent(PanelCommand);
    btnClose->setParent(PanelCommand);
    // Export starts disabled; only QueryAfterOpen enables it.
    btnExcel->setEnabled(false);

    // Results.
    auto *PanelResults = panel("PanelResults", this);
    PanelResults->setContextMenuPolicy(Qt::CustomContextMenu);
    m_gridResults->setParent(PanelResults);
    m_gridResults->setObjectName(QStringLiteral("GridResults"));
    m_gridResults->gridModel().setEditable(true);
    // An empty two by two grid is shown until the first query runs.
    m_results.setGrid(TStringGrid(2, 2));
    m_gridResults->verticalHeader()->hide();
    m_gridResults->horizontalHeader()->setDefaultSectionSize(100);
    m_gridResults->horizontalHeader()->setSectionsMovable(true);
    m_gridResults->verticalHeader()->setDefaultSectionSize(19);
    m_gridResults->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_gridResults->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *resultsLayout = new QVBoxLayout(PanelResults);
    resultsLayout->setContentsMargins(4, 4, 4, 4);
    resultsLayout->addWidget(m_gridResults);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelHeader);
    layout->addWidget(PanelCommand);
    layout->addWidget(PanelResults, 1);

    // Menus and keys.
    menuSetParamValue->setObjectName(QStringLiteral("menuSetParamValue"));
    mnuOK->setObjectName(QStringLiteral("mnuOK"));
    mnuExcel->setObjectName(QStringLiteral("mnuExcel"));
    mnuKilep->setObjectName(QStringLiteral("mnuKilep"));
    mnuOK->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    mnuExcel->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    mnuKilep->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    mnuExcel->setEnabled(false);
    auto *escape = new QAction(this);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction *a : {mnuOK, mnuExcel, mnuKilep, escape}) {
        // With this context the shortcuts act only while focus is inside this window, so several
        // open query windows do not compete for Ctrl+O or Escape.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }

    // Wraps a member-function pointer into a slot that calls it through runGuarded, so a throwing
    // handler is dealt with there instead of escaping the signal.
    const auto guarded = [this](auto handler) {
        return [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); };
    };
    // OK is not wrapped here, because okClicked does its own guarding and the re-entry check.
    connect(btnOK, &QPushButton::clicked, this, &TfrmLekerdezes::okClicked);
    connect(mnuOK, &QAction::triggered, this, &TfrmLekerdezes::okClicked);
    connect(btnExcel, &QPushButton::clicked, this, guarded(&TfrmLekerdezes::btnExcelClick));
    connect(mnuExcel, &QAction::triggered, this, guarded(&TfrmLekerdezes::btnExcelClick));
    connect(btnClose, &QPushButton::clicked, this, &TfrmLekerdezes::btnCloseClick);
    connect(mnuKilep, &QAction::triggered, this, &TfrmLekerdezes::btnCloseClick);
    EscapeClosesPopupsFirst();   // an open list takes Escape before the window
    connect(escape, &QAction::triggered, this, [this] {
        if (!PopupOpen())
            btnCloseClick();
    });
    connect(menuSetParamValue, &QAction::triggered, this, guarded(&TfrmLekerdezes::menuSetParamValueClick));
    // The row is selected first, so SelectedParam finds it. Triggering the action then runs the
    // same guarded handler as the menu does.
    new ParamValueKeys(m_paramListView, [this](QTreeWidgetItem *current) {
        SelectParam(m_paramListView->indexOfTopLevelItem(current));
        menuSetParamValue->trigger();
    });
    // Fires for every text or check change of an item, whether the user ticked a box or code set a
    // value.
    connect(m_paramListView, &QTreeWidget::itemChanged, this, [this] { runGuarded([this] { ParamListViewChange(); }); });
    connect(m_paramListView, &QWidget::customContextMenuRequested, this, &TfrmLekerdezes::showParamMenu);
    connect(PanelHeader, &QWidget::customContextMenuRequested, this, &TfrmLekerdezes::showParamMenu);
    for (QWidget *w : {static_cast<QWidget *>(PanelCommand), static_cast<QWidget *>(PanelResults),
                       static_cast<QWidget *>(m_gridResults)})
        connect(w, &QWidget::customContextMenuRequested, this, &TfrmLekerdezes::showCommandMenu);

    // FormCreate: the look-up dialog lives as long as the window.
    m_frameSelectionQuery = new TframeSelectionQuery(this);
    resize(640, 440);
    m_gridResults->setFocus();
}

// The list view may still signal while it is torn down.
TfrmLekerdezes::~TfrmLekerdezes()
{
    QObject::disconnect(m_paramListView, nullptr, this, nullptr);
}

void TfrmLekerdezes::SetHeaderHeight(int height)
{
    PanelHeader->setFixedHeight(height);
}

// ---------------------------------------------------------------------------
// Parameters

void TfrmLekerdezes::AddParams(const std::vector<TQueryParam> &params)
{
    // m_params grows alongside the list items, so index i addresses both. menuSetParamValueClick
    // depends on items being added only here.
    for (const TQueryParam &param : params) {
        auto *it = new QTreeWidgetItem(QStringList{param.caption, QString(), QString()});
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A parameter starts unticked, with an empty value and explanation.
        it->setCheckState(colParameter, Qt::Unchecked);
        m_paramListView->addTopLevelItem(it);
        m_params.push_back(param);
    }
}

qint64 TfrmLekerdezes::KeyParam(int index) const
{
    // The caption is passed along with the value text to queryparams::KeyValue, which returns the
    // integer.
    return queryparams::KeyValue(ParamValue(index), ParamCaption(index));
}

QTreeWidgetItem *TfrmLekerdezes::item(int index) const
{
    QTreeWidgetItem *it = m_paramListView->topLevelItem(index);
    // Every accessor goes through here, so an index outside 0..ParamCount()-1 throws
    // EListIndexError instead of yielding a null item.
    if (!it)
        throw EListIndexError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return it;
}

int TfrmLekerdezes::ParamCount() const
{
    return m_paramListView->topLevelItemCount();
}

QString TfrmLekerdezes::ParamCaption(int index) const
{
    return item(index)->text(colParameter);
}

QString TfrmLekerdezes::ParamValue(int index) const
{
    return item(index)->text(colErtek);
}

QString TfrmLekerdezes::ParamExplanation(int index) const
{
    return item(index)->text(colMagyarazat);
}

bool TfrmLekerdezes::ParamChecked(int index) const
{
    return item(index)->checkState(colParameter) == Qt::Checked;
}

void TfrmLekerdezes::SetParamValue(int index, const QString &value)
{
    item(index)->setText(colErtek, value);
}

void TfrmLekerdezes::SetParamExplanation(int index, const QString &text)
{
    item(index)->setText(colMagyarazat, text);
}

void TfrmLekerdezes::SetParamChecked(int index, bool checked)
{
    item(index)->setCheckState(colParameter, checked ? Qt::Checked : Qt::Unchecked);
}

// The highlighted parameter. The list view may have a current item that is
// not highlighted (it takes the first one when it gets the focus); that one
// does not count.
int TfrmLekerdezes::SelectedParam() const
{
    QTreeWidgetItem *current = m_paramListView->currentItem();
    return current && current->isSelected() ? m_paramListView->indexOfTopLevelItem(current) : -1;
}

void TfrmLekerdezes::SelectParam(int index)
{
    // ClearAndSelect with Rows makes the item current and selects its row, both of which
    // SelectedParam requires.
    m_paramListView->setCurrentItem(item(index), 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Any change of a parameter makes the shown result stale.
void TfrmLekerdezes::ParamListViewChange()
{
    // Clearing and then closing leaves the grid empty and export disabled by QueryAfterClose.
    ClearGrid();
    CloseQuery();
}

void TfrmLekerdezes::showParamMenu(const QPoint &)
{
    // The menu opens at the mouse cursor, not at the passed point, so it behaves the same for the
    // list and the header panel.
    ParamSettingPopupMenu->popup(QCursor::pos());
}

void TfrmLekerdezes::showCommandMenu(const QPoint &)
{
    PopupMenuCommand->popup(QCursor::pos());
}

// ---------------------------------------------------------------------------
// Handlers

void TfrmLekerdezes::btnCloseClick()
{
    close();
}

// One query at a time. The window cannot answer while a query runs, so a
// second press of "&OK" meanwhile waits in the event queue; it is delivered
// here, before the query counts as finished, and so is ignored.
void TfrmLekerdezes::okClicked()
{
    if (m_queryRunning)
        return;
    const QPointer<TfrmLekerdezes> self(this);
    m_queryRunning = true;
    runGuarded([this] { btnOKClick(); });
    // Events already waiting, such as a repeated OK press, are handled here for at most 250
    // milliseconds while the flag is still set, so they return at the check above.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 250);
    // After processEvents the window may already be deleted, since it deletes itself on close; the
    // flag is reset only through the QPointer.
    if (self)
        m_queryRunning = false;
}

void TfrmLekerdezes::btnOKClick()
{
    m_paramListView->viewport()->update();
    // A ticked parameter whose value is empty or only spaces stops the query with ECoreError
    // naming its caption. Unticked parameters are not checked. Derived handlers call this first,
    // so nothing after it runs on a throw.
    for (int i = 0; i < ParamCount(); ++i)
        if (ParamChecked(i) && ParamValue(i).trimmed().isEmpty())
            throw ECoreError(QStringLiteral("Helytelen a paraméter adatok kitöltése! ") + ParamCaption(i));
}

void TfrmLekerdezes::menuSetParamValueClick()
{
    const int index = SelectedParam();
    // Nothing happens when no row is highlighted.
    if (index < 0)
        return;
    // at() throws if the list holds more items than m_params.
    const TQueryParam &param = m_params.at(std::size_t(index));
    switch (param.kind) {
    case TQueryParam::Typed:
        AskParamValue(index);
        break;
    case TQueryParam::UpperCase:
        AskUpperCaseParam(index);
        break;
    case TQueryParam::StockCode:
        AskStockCodeParam(index);
        break;
    case TQueryParam::DateTime:
        AskDateTimeParam(index);
        break;
    case TQueryParam::Date:
        AskDateParam(index);
        break;
    case TQueryParam::Lookup:
        RunLookup(index, param.lookupLines, param.lookupCaption);
        break;
    }
}

bool TfrmLekerdezes::AskParamValue(int index)
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ParamInputDialog"));
    dialog.setWindowTitle(QStringLiteral("Paraméter bekérés"));
    dialog.setLabelText(ParamCaption(index) + QLatin1Char(':'));
    dialog.setTextValue(ParamValue(index));
    // On cancel the value and check state stay as they were.
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok) {
        SetParamValue(index, dialog.textValue());
        SetParamChecked(index, true);
    }
    m_paramListView->viewport()->update();
    return ok;
}

void TfrmLekerdezes::RunLookup(int index, const QStringList &lines, const QString &caption)
{
    // Each look-up replaces the former statement; its lines are joined with newlines into one
    // text.
    ParamQuery = std::make_unique<db::Statement>(DM->conDB, lines.join(QLatin1Char('\n')));
    m_frameSelectionQuery->LoadRows(*ParamQuery);
    m_frameSelectionQuery->setWindowTitle(caption);
    // A confirmed dialog with an empty id changes nothing. Otherwise each of the three setters
    // fires itemChanged, which clears any shown result.
    if (m_frameSelectionQuery->exec() == QDialog::Accepted && !m_frameSelectionQuery->CurrentId().isEmpty()) {
        SetParamChecked(index, true);
        SetParamValue(index, m_frameSelectionQuery->CurrentId());
        SetParamExplanation(index, m_frameSelectionQuery->CurrentName());
    }
    m_paramListView->viewport()->update();
}

void TfrmLekerdezes::AskUpperCaseParam(int index)
{
    AskParamValue(index);
    // Upper-casing also runs after a cancel; it then applies to the value the parameter already
    // had.
    SetParamValue(index, ParamValue(index).toUpper());
}

void TfrmLekerdezes::AskStockCodeParam(int index)
{
    AskUpperCaseParam(index);
    const QString code = ParamValue(index);
    // An empty code gets no look-up and no message.
    if (code.trimmed().isEmpty())
        return;
    try {
        const auto name = m_lists->ItemName(code);
        // An unknown code makes ItemName yield nothing. That case is thrown into the catch below,
        // so it is handled like any failure of the look-up.
        if (!name)
            throw ECoreError(QStringLiteral("Nem létező raktári kód!"));
        SetParamExplanation(index, *name);
    } catch (const std::exception &e) {
        // On any failure the value and explanation are emptied and the error is shown here, so
        // nothing leaves this method; the check state is left unchanged.
        SetParamValue(index, QString());
        SetParamExplanation(index, QString());
        showError(e);
    }
    m_paramListView->viewport()->update();
}

void TfrmLekerdezes::AskDateTimeParam(int index)
{
    // The value is replaced before the dialog opens, so after a cancel it holds the current time
    // stamp while its check state is unchanged.
    SetParamValue(index, NowTimeStamp());
    AskParamValue(index);
}

void TfrmLekerdezes::AskDateParam(int index)
{
    // As with the date and time: after a cancel the value holds today's date.
    SetParamValue(index, queryparams::TodayText());
    AskParamValue(index);
}

// ---------------------------------------------------------------------------
// The result

void TfrmLekerdezes::ClearGrid()
{
    m_results.clear();
}

void TfrmLekerdezes::CloseQuery()
{
    // Query is null before the first run and is usually already closed, since RunQuery releases
    // its cursor at once.
    if (Query && Query->isOpen())
        Query->close();
    m_resultOpen = false;
    QueryAfterClose();
}

void TfrmLekerdezes::QueryAfterOpen()
{
    btnExcel->setEnabled(true);
    mnuExcel->setEnabled(true);
}

void TfrmLekerdezes::QueryAfterClose()
{
    btnExcel->setEnabled(false);
    mnuExcel->setEnabled(false);
}

void TfrmLekerdezes::RunQuery(const TQueryText &text, const QString &fileName, const std::vector<int> &keyCols,
                              const std::vector<int> &sumCols)
{
    // The wait cursor lasts until the method returns, also when it throws.
    WaitCursor wait;
    // The former result is closed first, so export stays disabled for the whole run and afterwards
    // if anything below throws.
    CloseQuery();
    // Written before anything reaches the server, so the file shows the
    // statement that failed when the server refuses it.
    WriteStatementFile(TempPath + fileName, text.sql());
    Query = std::make_unique<db::Statement>(DM->conDB, text.sql());
    // Each named bind of the text sets the statement parameter of the same name.
    for (const auto &[name, value] : text.binds)
        Query->param(name).setValue(value);

    // The rows are copied into the grid and the cursor is released at once,
    // so no read stays pending on the shared connection; the result counts as
    // open while the grid shows it.
    m_results.clear();   // the former result's texts go before the new ones come
    TStringGrid grid(2, 2);
    bool empty = false;
    {
        // The closer releases the cursor at the end of this block, also when copying throws, so
        // isEmpty has to be read inside it.
        const db::StatementCloser closer(*Query);
        // The rows go into a local grid from cell 0,0. The shown grid is replaced only after
        // subtotals are added.
        DataSetToGrid(*Query, grid, 0, 0);
        empty = Query->isEmpty();
    }

    // An empty result leaves one blank row and discards the local grid with its header. The result
    // stays closed, so export stays disabled.
    if (empty) {
        m_results.setRowCount(1);
        m_gridResults->viewport()->update();
        return;
    }
    // Subtotals need both lists; with either one empty, the rows are shown as read.
    if (!keyCols.empty() && !sumCols.empty())
        GridSubtotals(grid, keyCols, sumCols);
    m_results.setGrid(std::move(grid));
    m_resultOpen = true;
    QueryAfterOpen();
}

// ---------------------------------------------------------------------------
// Export

void TfrmLekerdezes::btnExcelClick()
{
    // An empty name means the dialog was cancelled.
    const QString fileName = AskExportFileName();
    if (fileName.isEmpty())
        return;
    QApplication::processEvents();
    // Only .xls and .html are accepted; any other extension gets a warning and no file.
    const QString ext = ExportExtension(fileName);
    if (ext == QLatin1String(".xls"))
        SaveResultsToExcel(fileName);
    else if (ext == QLatin1String(".html"))
        SaveResultsToHtml(fileName);
    else
        ShowWarning(QStringLiteral("Ismeretlen fájltípus: csak .xls vagy .html kiterjesztésű fájlba lehet exportálni."));
}

void TfrmLekerdezes::SaveResultsToExcel(const QString &fileName)
{
    if (fileName.trimmed().isEmpty())
        return;
    const int count = ParamCount();
    const TStringGrid &grid = m_results.grid();
    // The grid goes below the parameter block, from row count+4. With three parameters, the titles
    // take rows 1 and 2, the parameters rows 3 to 5, row 6 stays empty and the grid starts in row
    // 7. CheckFitsSpreadsheet gets that offset and the message to show when it does not fit.
    CheckFitsSpreadsheet(grid, count + 4,
                         QStringLiteral("Mentse az eredményt HTML fájlba, vagy szűkítse a lekérdezést!"));
    // Written beside the former file, which it replaces only when complete.
    TZVExcelFile excel(fileName);
    excel.Grid = &grid;
    // WriteString takes the column first and the row second.
    excel.WriteString(1, 1, QStringLiteral("Paraméterek"));
    excel.WriteString(1, 2, QStringLiteral("Név"));
    excel.WriteString(2, 2, QStringLiteral("Érték"));
    excel.WriteString(3, 2, QStringLiteral("Magyarázat"));
    for (int i = 0; i < count; ++i) {
        excel.WriteString(1, 3 + i, ParamCaption(i));
        // An unticked parameter shows only its caption.
        if (ParamChecked(i)) {
            excel.WriteString(2, 3 + i, ParamValue(i));
            excel.WriteString(3, 3 + i, ParamExplanation(i));
        }
    }
    excel.ExportGrid(count + 4, 1);
    excel.finish();
}

void TfrmLekerdezes::SaveResultsToHtml(const QString &fileName)
{
    if (fileName.trimmed().isEmpty())
        return;
    // Every text is escaped, so characters such as < in a caption or value cannot break the table.
    const auto td = [](const QString &text) {
        return QStringLiteral("<td>") + text.toHtmlEscaped() + QStringLiteral("</td>");
    };
    QStringList params{
        QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\">"),
        QStringLiteral("<thead bgcolor=\"YELLOW\">"),
        QStringLiteral("<tr>"),
        QStringLiteral("<th scope=col>Paraméter</th>"),
        QStringLiteral("<th scope=col>Érték</th>"),
        QStringLiteral("<th scope=col>Magyarázat</th>"),
        QStringLiteral("</tr>"),
        QStringLiteral("</thead>"),
        QStringLiteral("<tbody>"),
    };
    for (int i = 0; i < ParamCount(); ++i) {
        params << QStringLiteral("<tr>") << td(ParamCaption(i));
        // Unticked parameters get two empty cells, so every row keeps three columns.
        if (ParamChecked(i))
            params << td(ParamValue(i)) << td(ParamExplanation(i));
        else
            params << QStringLiteral("<td></td>") << QStringLiteral("<td></td>");
        params << QStringLiteral("</tr>");
    }
    params << QStringLiteral("</tbody>") << QStringLiteral("</table>") << QStringLiteral("<br>");
    // The parameter table goes before the result grid, under the window title.
    ExportGridToHtml(fileName, windowTitle(), m_results.grid(), params);
}
