#pragma once

// TfrmEditAfaTipus: the editor of a VAT key ("ÁFA-típus"), 3 rows.

#include "masterdata/frmeditabstractitem.h"

class TfrmEditAfaTipus : public TfrmEditAbstractItem {
    Q_OBJECT
public:
    explicit TfrmEditAfaTipus(QWidget *owner);

    void ItemToGrid() override;
    bool CheckGrid() override;
    bool SaveItem() override;
    void GridToItem() override;
};
