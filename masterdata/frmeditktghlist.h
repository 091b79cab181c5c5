#pragma once

// TfrmEditKtghList: "Költséghely lista", the cost centres and warehouses
// (menu "Költséghelyek / Raktárak").

#include "masterdata/frmeditabstractitemlist.h"

class TfrmEditKtghList : public TfrmEditAbstractItemList {
    Q_OBJECT
public:
    explicit TfrmEditKtghList(QWidget *owner);

protected:
    void CreateList() override;
    void InitGrid() override;
    void LoadList() override;
    void DeleteItem() override;
    TAbstractIdPtr NewItem() override;
    int EditItem(const TAbstractIdPtr &Item) override;
};
