#include "masterdata/gridcellcombo.h"

#include "platform/errordisplay.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTableWidget>

#include <algorithm>

namespace {

bool isTab(const QKeyEvent &press)
{
    return (press.key() == Qt::Key_Tab || press.key() == Qt::Key_Backtab)
           && !(press.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

GridCellCombo::GridCellCombo(QComboBox *combo, QTableWidget *grid, int gridRow, Handlers handlers)
    : QObject(combo), m_combo(combo), m_grid(grid), m_row(gridRow), m_handlers(std::move(handlers))
{
    m_combo->setEditable(false);
    m_combo->hide();
    m_list = m_combo->view();
    m_list->installEventFilter(this);   // the dropped-down list, before the combo's own handling
    m_combo->installEventFilter(this);
    auto maybeOpen = [this](int row, int col) {
        if (row == m_row - 1 && col == 1)
            open();
    };
    connect(grid, &QTableWidget::currentCellChanged, this,
            [maybeOpen](int row, int col, int, int) { maybeOpen(row, col); });
    connect(grid, &QTableWidget::cellClicked, this, maybeOpen);
}

QComboBox *GridCellCombo::combo() const
{
    return m_combo;
}

void GridCellCombo::open()
{
    if (!m_combo || !m_grid || !m_combo->isHidden() || (m_handlers.canOpen && !m_handlers.canOpen()))
        return;
    QTableWidgetItem *cell = m_grid->item(m_row - 1, 1);
    QRect rect = cell ? m_grid->visualItemRect(cell) : QRect();
    QWidget *panel = m_combo->parentWidget();
    const QPoint topLeft = m_grid->viewport()->mapTo(panel, rect.topLeft());
    const int height = rect.height() + 1;
    // Never past the grid's right edge, however wide the cell.
    const int right = m_grid->viewport()->mapTo(panel, QPoint(m_grid->viewport()->width(), 0)).x();
    const int width = std::min(rect.width() + 1, right - topLeft.x());
    m_combo->setGeometry(topLeft.x(), topLeft.y() + rect.height() - height, width, height);
    m_combo->setCurrentIndex(m_handlers.currentIndex ? m_handlers.currentIndex() : -1);
    m_combo->raise();
    m_combo->show();
    m_combo->setFocus();
}

void GridCellCombo::leave()
{
    if (!m_combo || m_combo->isHidden() || m_leaving)
        return;
    m_leaving = true;
    bool accepted = false;
    runGuarded([&] { accepted = !m_handlers.commit || m_handlers.commit(m_combo->currentIndex()); });
    if (accepted) {
        m_combo->hide();
        if (m_grid)
            m_grid->setFocus();
    } else {
        m_combo->setFocus();
    }
    m_leaving = false;
}

void GridCellCombo::cancel()
{
    if (!m_combo || m_combo->isHidden() || m_leaving)
        return;
    m_leaving = true;   // losing the focus hands nothing over
    m_combo->hide();
    if (m_grid)
        m_grid->setFocus();
    m_leaving = false;
}

void GridCellCombo::leaveByKey(const QKeyEvent &press)
{
    const QPointer<GridCellCombo> self(this);   // the commit may run a dialog
    const QPointer<QTableWidget> grid(m_grid);
    leave();
    if (!self || !grid || (m_combo && !m_combo->isHidden()))
        return;   // refused: the combo keeps the focus
    QKeyEvent forward(QEvent::KeyPress, press.key(), press.modifiers(), press.text());
    QCoreApplication::sendEvent(grid, &forward);
}

bool GridCellCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (m_list && watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *press = static_cast<QKeyEvent *>(event);
        if (isTab(*press) && m_combo && m_grid) {   // the highlighted entry is taken, as Enter takes it
            const QModelIndex highlighted = m_list->currentIndex();
            if (highlighted.isValid())
                m_combo->setCurrentIndex(highlighted.row());
            m_combo->hidePopup();
            leaveByKey(*press);
            return true;
        }
        return false;
    }
    // A combo being destroyed still loses the focus in QWidget's destructor,
    // when it is a combo no more (qobject_cast asks the object's own
    // meta-object, QWidget's by then): nothing is handed over, for the editor
    // that would take it may be gone already.
    if (watched == m_combo && qobject_cast<QComboBox *>(watched)) {
        if (event->type() == QEvent::KeyPress) {
            const auto *press = static_cast<QKeyEvent *>(event);
            const int key = press->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_grid) {
                m_grid->setFocus();
                return true;
            }
            if (isTab(*press) && m_grid) {
                leaveByKey(*press);
                return true;
            }
            if (key == Qt::Key_Escape && (press->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                cancel();   // as a text cell's edit: the cell keeps its value, the window stays
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            const bool toOwnList = m_list && m_list->isVisible();   // dropped down: still choosing
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !toOwnList)
                leave();
        }
    }
    return QObject::eventFilter(watched, event);
}
