/*
 * Declares the item group editor, which reaches its function combo both as the grid-cell wrapper
 * and as the QComboBox inside it.
 */
#pragma once

// TfrmEditCsoport: the editor of an item group ("Csoport"), 4 rows.

#include "masterdata/frmeditabstractitem.h"

class GridCellCombo;
class QComboBox;

class TfrmEditCsoport : public TfrmEditAbstractItem {
    Q_OBJECT
public:
    explicit TfrmEditCsoport(QWidget *owner);

    void ItemToGrid() override;
    bool SaveItem() override;
    void GridToItem() override;

    QComboBox *cbo_Funkcio() const;
    GridCellCombo *funkcioCombo() const { return m_funkcio; }

private:
    GridCellCombo *m_funkcio;
};
