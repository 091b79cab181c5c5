/*
 * Adapts a QComboBox and a QTableWidget to the IdCombo and IdGrid interfaces. Each item is stored
 * as a QVariant under Qt::UserRole: on the combo entry itself, or on the row's column-0 cell of
 * the table. Both adapters hold their widget through a QPointer, so every method checks it and
 * gives an empty result (0, -1, nullptr or an empty string) or does nothing once the widget is
 * gone. Reads go through ComboItem and TableRowItem, which reject out-of-range indexes.
 */
#include "widgets/idlistadapters.h"

#include <QComboBox>
#include <QTableWidget>

namespace {

// Returns the existing cell item or creates an empty one there, so that setCell and setRowItem can
// write text and data into the same cell in either order. Callers check the bounds first.
QTableWidgetItem *cellItem(QTableWidget *table, int col, int row)
{
    QTableWidgetItem *item = table->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;   // the table takes ownership
        table->setItem(row, col, item);
    }
    return item;
}

} // namespace

TAbstractIdPtr ComboItem(const QComboBox *combo, int index)
{
    if (!combo || index < 0 || index >= combo->count())
        return nullptr;
    // An entry added without an item holds an invalid QVariant, which value<> turns into a null
    // pointer.
    return combo->itemData(index, Qt::UserRole).value<TAbstractIdPtr>();
}

TAbstractIdPtr TableRowItem(const QTableWidget *table, int row)
{
    if (!table || row < 0 || row >= table->rowCount())
        return nullptr;
    const QTableWidgetItem *item = table->item(row, 0);
    // A row whose column-0 cell was never created has no item, so the result is nullptr.
    return item ? item->data(Qt::UserRole).value<TAbstractIdPtr>() : nullptr;
}

// ---------------------------------------------------------------------------

ComboIdAdapter::ComboIdAdapter(QComboBox *combo) : m_combo(combo) {}

int ComboIdAdapter::count() const
{
    return m_combo ? m_combo->count() : 0;
}

void ComboIdAdapter::addItem(const QString &text, const TAbstractIdPtr &item)
{
    // A null item is stored as an invalid QVariant, which ComboItem reads back as nullptr.
    if (m_combo)
        m_combo->addItem(text, item ? QVariant::fromValue(item) : QVariant());
}

TAbstractIdPtr ComboIdAdapter::itemAt(int index) const
{
    return ComboItem(m_combo, index);
}

int ComboIdAdapter::currentIndex() const
{
    return m_combo ? m_combo->currentIndex() : -1;
}

void ComboIdAdapter::setCurrentIndex(int index)
{
    if (m_combo)
        m_combo->setCurrentIndex(index);
}

TAbstractIdPtr ComboIdAdapter::currentItem() const
{
    // With nothing selected currentIndex is -1, which ComboItem rejects, giving nullptr.
    return itemAt(currentIndex());
}

// ---------------------------------------------------------------------------

TableIdAdapter::TableIdAdapter(QTableWidget *table) : m_table(table) {}

int TableIdAdapter::rowCount() const
{
    return m_table ? m_table->rowCount() : 0;
}

void TableIdAdapter::setRowCount(int rows)
{
    if (m_table)
        m_table->setRowCount(rows);
}

int TableIdAdapter::colCount() const
{
    return m_table ? m_table->columnCount() : 0;
}

void TableIdAdapter::setColCount(int cols)
{
    if (m_table)
        m_table->setColumnCount(cols);
}

void TableIdAdapter::setCell(int col, int row, const QString &text)
{
    // Writes outside the current size are dropped rather than growing the table.
    if (!m_table || row < 0 || col < 0 || row >= m_table->rowCount() || col >= m_table->columnCount())
        return;
    cellItem(m_table, col, row)->setText(text);
}

void TableIdAdapter::setColWidth(int col, int width)
{
    if (m_table && col >= 0 && col < m_table->columnCount())
        m_table->setColumnWidth(col, width);
}

void TableIdAdapter::setRowItem(int row, const TAbstractIdPtr &item)
{
    // The table needs at least one column, because the item lives in column 0.
    if (!m_table || row < 0 || row >= m_table->rowCount() || m_table->columnCount() == 0)
        return;
    cellItem(m_table, 0, row)->setData(Qt::UserRole, item ? QVariant::fromValue(item) : QVariant());
}

TAbstractIdPtr TableIdAdapter::rowItem(int row) const
{
    return TableRowItem(m_table, row);
}

QString TableIdAdapter::cell(int col, int row) const
{
    if (!m_table)
        return {};
    const QTableWidgetItem *item = m_table->item(row, col);
    // There is no bounds check here: QTableWidget::item returns null outside the table, which
    // gives an empty string.
    return item ? item->text() : QString();
}
