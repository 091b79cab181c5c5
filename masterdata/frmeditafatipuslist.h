/*
 * Declares the VAT key list window, which overrides the generic window's hooks that set up, load,
 * delete, create and edit its items.
 */
#pragma once

// TfrmEditAfaTipusList: "ÁFA-típus lista", the VAT keys (menu "ÁFA-kulcsok").

#include "masterdata/frmeditabstractitemlist.h"

class TfrmEditAfaTipusList : public TfrmEditAbstractItemList {
    Q_OBJECT
public:
    explicit TfrmEditAfaTipusList(QWidget *owner);

protected:
    void CreateList() override;
    void InitGrid() override;
    void LoadList() override;
    void DeleteItem() override;
    TAbstractIdPtr NewItem() override;
    int EditItem(const TAbstractIdPtr &Item) override;
};
