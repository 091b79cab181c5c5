#include "masterdata/frmeditabstractitem.h"

#include "core/datamodule.h"
#include "core/dialoghelpers.h"
#include "platform/clock.h"
#include "platform/dialogservice.h"
#include "platform/errordisplay.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The property grid; it can hand an open cell editor's text to its cell.
class EditorGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    void finish()
    {
        if (QWidget *editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

} // namespace

double GridFloat(const QString &text)
{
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

    connect(btn_Ment, &QPushButton::clicked, this, [this] { runGuarded([this] { btn_MentClick(); }); });
    connect(btn_Bezar, &QPushButton::clicked, this, [this] { btn_BezarClick(); });
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const auto inGrid = [this](QWidget *w) { return w && (w == grid_Tulajdonsagok || grid_Tulajdonsagok->isAncestorOf(w)); };
        if (inGrid(old) && !inGrid(now) && now != btn_Ment)   // "Ment" hands the values over itself
            runGuarded([this] { grid_TulajdonsagokExit(); });
    });
    btn_Bezar->setDefault(false);
    btn_Ment->setAutoDefault(false);
    btn_Bezar->setAutoDefault(false);
    btn_Bezar->setFocus();
}

// The focus moves and the grid signals while the widgets are torn down:
// nothing may reach the editor's own members by then.
TfrmEditAbstractItem::~TfrmEditAbstractItem()
{
    disconnect(m_focusWatch);
    qDeleteAll(findChildren<GridCellCombo *>());   // they reach into the editor's item
}

void TfrmEditAbstractItem::ShowItem()
{
    if (!FItem) {
        btn_Ment->setEnabled(false);
        return;
    }
    InitGrid();
    ItemToGrid();
}

void TfrmEditAbstractItem::InitGrid()
{
    m_cells.clear();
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
    if (!value(1).trimmed().isEmpty())
        return true;
    rejectRow(1);
    return false;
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
// the editor stays open.
void TfrmEditAbstractItem::btn_MentClick()
{
    finishCellEditing();
    if (!CheckGrid())
        return;
    grid_TulajdonsagokExit();
    if (SaveItem())
        accept();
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
    for (const QString &entry : entries)
        combo->addItem(entry.trimmed());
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
    if (row >= 1 && row < m_cells.rowCount())
        grid_Tulajdonsagok->setCurrentCell(row - 1, 1);
}

void TfrmEditAbstractItem::rejectRow(int row)
{
    focusRow(row);
    dialogs::service().message({QStringLiteral("Ellenőrzés"), QStringLiteral("Hibás a beállított érték!"),
                                dialogs::Icon::Information, dialogs::Ok, dialogs::Ok, dialogs::Ok});
}

bool TfrmEditAbstractItem::SaveInTransaction(const std::function<bool()> &save)
{
    try {
        db::Transaction transaction(DM->conDB);
        const bool result = save();
        transaction.commit();
        return result;
    } catch (const std::exception &e) {   // the transaction has been rolled back
        dialogs::service().message(
            {QStringLiteral("Hiba"), errorText(e), dialogs::Icon::Information, dialogs::Ok, dialogs::Ok, dialogs::Ok});
        return false;
    }
}

void TfrmEditAbstractItem::finishCellEditing()
{
    static_cast<EditorGrid *>(grid_Tulajdonsagok)->finish();
}
