#pragma once

// The master-data lists a query window holds for the life of the window. They
// serve only the stock-code check of a typed "Raktárikód" parameter.

#include "core/masterdataobjects.h"

#include <QString>

#include <optional>

class TDM;

class TQueryMasterLists {
public:
    // Creates and loads the six lists; types whose group is missing are dropped.
    explicit TQueryMasterLists(TDM &dm);

    // The name of the item with this stock code; nothing when no item has it.
    std::optional<QString> ItemName(const QString &raktKod) const;

    TPartnerList Partnerek;
    TAltKtghList Ktghk;
    TCsoportList Csoportok;
    TTipusList Tipusok;
    TAfaTipusokList AfaTipusok;
    TTulajdonsagList Tulajdonsagok;

private:
    TDM &m_dm;
};
