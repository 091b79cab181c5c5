/*
 * Declares the property-definition editor; m_tipus is the type combo the constructor places in the
 * grid, and cbo_TujadTipusok hands out the QComboBox inside it.
 */
#pragma once

// TfrmEditTulajdonsag: the editor of an item-property definition
// ("Tulajdonság"), 4 rows.

#include "masterdata/frmeditabstractitem.h"

class GridCellCombo;
class QComboBox;

class TfrmEditTulajdonsag : public TfrmEditAbstractItem {
    Q_OBJECT
public:
    explicit TfrmEditTulajdonsag(QWidget *owner);

    void ItemToGrid() override;
    bool SaveItem() override;
    void GridToItem() override;

    QComboBox *cbo_TujadTipusok() const;
    GridCellCombo *tipusCombo() const { return m_tipus; }

private:
    GridCellCombo *m_tipus;
};
