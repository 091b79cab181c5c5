/*
 * Loads the six master-data lists once, when the window's lists are made, and keeps the data
 * module so that ItemName can later build an item on those lists and load it by stock code.
 */
#include "queries/querymasterlists.h"

#include "core/datamodule.h"
#include "core/torzselem.h"

TQueryMasterLists::TQueryMasterLists(TDM &dm) : m_dm(dm)
{
    Partnerek.LoadFromDB(dm.stmt(QStringLiteral("tPartnerek")));
    Ktghk.LoadFromDB(dm.stmt(QStringLiteral("tKoltseghelyek")));
    Csoportok.LoadFromDB(dm.stmt(QStringLiteral("tCsoportok")));
    // Types load against the groups list, so the groups must be loaded first.
    Tipusok.LoadFromDB(Csoportok, dm.stmt(QStringLiteral("tTipusok")));
    AfaTipusok.LoadFromDB(dm.stmt(QStringLiteral("tAfaTipusok")));
    Tulajdonsagok.LoadFromDB(dm.stmt(QStringLiteral("tTulajdonsagok")));
}

std::optional<QString> TQueryMasterLists::ItemName(const QString &raktKod) const
{
    TTorzsElem item(raktKod, &Partnerek, &Csoportok, &Tipusok, &AfaTipusok, &Tulajdonsagok);
    // When the load reports failure, no name is returned.
    if (!item.LoadFromDB(m_dm.stmt(QStringLiteral("qTorzsRaktKod")), m_dm.stmt(QStringLiteral("qTulajErtekekRaktKod"))))
        return std::nullopt;
    return item.Name;
}
