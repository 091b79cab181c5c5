#pragma once

// TfrmEditKtgh: the editor of a cost centre or warehouse ("Költséghely"), 3 rows.

#include "masterdata/frmeditabstractitem.h"

class GridCellCombo;
class QComboBox;

class TfrmEditKtgh : public TfrmEditAbstractItem {
    Q_OBJECT
public:
    explicit TfrmEditKtgh(QWidget *owner);

    void ItemToGrid() override;
    bool SaveItem() override;

    QComboBox *cbo_KtghTipus() const;
    GridCellCombo *tipusCombo() const { return m_tipus; }

private:
    GridCellCombo *m_tipus;
};
