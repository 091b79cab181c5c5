/*
 * Declares the partner list window, overriding the generic window's hooks that set up, load,
 * delete, create and edit its items.
 */
#pragma once

// TfrmEditPartnerList: "Partnerek lista", the partners (menu "Partnerek").

#include "masterdata/frmeditabstractitemlist.h"

class TfrmEditPartnerList : public TfrmEditAbstractItemList {
    Q_OBJECT
public:
    explicit TfrmEditPartnerList(QWidget *owner);

protected:
    void CreateList() override;
    void InitGrid() override;
    void LoadList() override;
    void DeleteItem() override;
    TAbstractIdPtr NewItem() override;
    int EditItem(const TAbstractIdPtr &Item) override;
};
