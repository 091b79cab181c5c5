#pragma once

// TfrmEditTulajdonsagList: "Tulajdonságok lista", the item-property
// definitions (menu "Törzs elemek tulajdonságai").

#include "masterdata/frmeditabstractitemlist.h"

class TfrmEditTulajdonsagList : public TfrmEditAbstractItemList {
    Q_OBJECT
public:
    explicit TfrmEditTulajdonsagList(QWidget *owner);

protected:
    void CreateList() override;
    void InitGrid() override;
    void LoadList() override;
    void DeleteItem() override;
    TAbstractIdPtr NewItem() override;
    int EditItem(const TAbstractIdPtr &Item) override;
};
