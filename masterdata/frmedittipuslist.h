#pragma once

// TfrmEditTipusList: "Csoporttípus lista", the group types (menu "Csoport
// típusok"). Its types are loaded against a group list of its own, or the
// one handed in with SetCsoportList.

#include "masterdata/frmeditabstractitemlist.h"

class TCsoportList;

class TfrmEditTipusList : public TfrmEditAbstractItemList {
    Q_OBJECT
public:
    explicit TfrmEditTipusList(QWidget *owner);

    // Uses the caller's group list from now on.
    void SetCsoportList(const std::shared_ptr<TCsoportList> &Value);
    const std::shared_ptr<TCsoportList> &CsoportList() const { return FCsoportList; }
    bool SharedCsoportList() const { return FSharedCsoportList; }

protected:
    void CreateList() override;
    void InitGrid() override;
    void LoadList() override;
    void DeleteItem() override;
    TAbstractIdPtr NewItem() override;
    int EditItem(const TAbstractIdPtr &Item) override;

private:
    std::shared_ptr<TCsoportList> FCsoportList;
    bool FSharedCsoportList = false;
};
