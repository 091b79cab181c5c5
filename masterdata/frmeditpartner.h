/*
 * Declares the partner editor, which reaches its type combo both as the grid-cell wrapper and as
 * the QComboBox inside it.
 */
#pragma once

// TfrmEditPartner: the editor of a partner ("Partner"), 14 rows.

#include "masterdata/frmeditabstractitem.h"

class GridCellCombo;
class QComboBox;

class TfrmEditPartner : public TfrmEditAbstractItem {
    Q_OBJECT
public:
    explicit TfrmEditPartner(QWidget *owner);

    void ItemToGrid() override;
    bool SaveItem() override;
    void GridToItem() override;

    QComboBox *cbo_PartnerTipusok() const;
    GridCellCombo *tipusCombo() const { return m_tipus; }

private:
    GridCellCombo *m_tipus;
};
