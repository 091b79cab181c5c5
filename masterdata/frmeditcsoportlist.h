/*
 * Declares the item group list window, overriding the generic window's hooks that set up, load,
 * delete, create and edit its items.
 */
#pragma once

// TfrmEditCsoportList: "Csoport lista", the item groups (menu "Csoportok").

#include "masterdata/frmeditabstractitemlist.h"

class TfrmEditCsoportList : public TfrmEditAbstractItemList {
    Q_OBJECT
public:
    explicit TfrmEditCsoportList(QWidget *owner);

protected:
    void CreateList() override;
    void InitGrid() override;
    void LoadList() override;
    void DeleteItem() override;
    TAbstractIdPtr NewItem() override;
    int EditItem(const TAbstractIdPtr &Item) override;
};
