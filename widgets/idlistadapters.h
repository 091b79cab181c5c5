#pragma once

// Id-list views on Qt widgets: a QComboBox or a QTableWidget seen as the
// IdCombo / IdGrid of core/idlist.h. Each entry or row keeps a shared
// reference to its item (Qt::UserRole of the combo entry or of the row's
// column-0 cell), so an item stays valid while the widget shows it.

#include "core/idlist.h"

#include <QPointer>

class QComboBox;
class QTableWidget;

class ComboIdAdapter : public IdCombo {
public:
    explicit ComboIdAdapter(QComboBox *combo);
    int count() const override;
    void addItem(const QString &text, const TAbstractIdPtr &item) override;
    TAbstractIdPtr itemAt(int index) const override;
    int currentIndex() const override;
    void setCurrentIndex(int index) override;

    // The item of the selected entry; nullptr when nothing is selected.
    TAbstractIdPtr currentItem() const;

private:
    QPointer<QComboBox> m_combo;
};

class TableIdAdapter : public IdGrid {
public:
    explicit TableIdAdapter(QTableWidget *table);
    int rowCount() const override;
    void setRowCount(int rows) override;
    int colCount() const override;
    void setColCount(int cols) override;
    void setCell(int col, int row, const QString &text) override;
    void setColWidth(int col, int width) override;
    void setRowItem(int row, const TAbstractIdPtr &item) override;
    TAbstractIdPtr rowItem(int row) const override;

    QString cell(int col, int row) const;

private:
    QPointer<QTableWidget> m_table;
};

// The item attached to a combo entry or to a table row (nullptr when none).
TAbstractIdPtr ComboItem(const QComboBox *combo, int index);
TAbstractIdPtr TableRowItem(const QTableWidget *table, int row);
