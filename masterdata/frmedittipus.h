#pragma once

// TfrmEditTipus: the editor of a group type ("Csoport típus"), 4 rows; its
// group is chosen from the group list handed in through SetCsoportList.

#include "masterdata/frmeditabstractitem.h"

class GridCellCombo;
class QComboBox;
class TCsoportList;

class TfrmEditTipus : public TfrmEditAbstractItem {
    Q_OBJECT
public:
    explicit TfrmEditTipus(QWidget *owner);

    // The groups offered (not owned); fills cbo_Csoportok.
    void SetCsoportList(const TCsoportList *list);
    const TCsoportList *CsoportList() const { return m_csoportList; }

    void ItemToGrid() override;
    bool CheckGrid() override;
    bool SaveItem() override;
    void GridToItem() override;

    QComboBox *cbo_Csoportok() const;
    GridCellCombo *csoportCombo() const { return m_csoport; }

private:
    int comboIndexOfItemGroup() const;

    GridCellCombo *m_csoport;
    const TCsoportList *m_csoportList = nullptr;
};
