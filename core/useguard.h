#pragma once

// Rules about a thing's use (a place's kind while stock lies there or the
// settings name it, a partner's kind while items or receipts name it, a
// collector's make-up while its boxes hold kits or a work sheet its
// components, an item's group function while it is a component) have two
// sides that may break them: the master-data change, and the work that
// creates the use. The two can never both commit, in either order:
//  - the change asks its question first, holding nothing; then it checks the
//    rule and writes in one short UseGuardTransaction, which reserves the
//    tables the use is written to for protected read. It starts only once
//    every transaction that wrote one of them has ended (so its check sees
//    their work), and another transaction's first write to one of them waits
//    until it has ended;
//  - the work that creates a use re-reads what it relies on (the place's
//    kind, the partner's kind, the make-up) after its own first write to one
//    of those tables, in its own transaction: a change committed before that
//    write is seen, and a change begun after it waits for the work to end.

#include "platform/database.h"

#include <QStringList>

class TDM;

namespace useguard {

// The tables the uses are written to.
inline const QString kStockRows = QStringLiteral("TKESZLET");
inline const QString kMovements = QStringLiteral("TANYAGMOZGAS");
inline const QString kItems = QStringLiteral("TTORZS");
inline const QString kSettings = QStringLiteral("TBEALLIT");
inline const QString kMakeUps = QStringLiteral("TRAKTGYUJTO");

// What a place's kind (and its being there at all) is relied on by: the
// stock rows and movements at its positions, the settings' defaults.
inline QStringList PlaceUses()
{
    return {kStockRows, kMovements, kSettings};
}

// What a partner's kind is relied on by: the items naming it as supplier or
// manufacturer, the goods receipts (and other movements) naming it.
inline QStringList PartnerUses()
{
    return {kMovements, kItems};
}

} // namespace useguard

// The transaction of a guarded master-data change: the master-data lock
// timeout bounds both its wait for the reservation and for the rows it
// writes; past it the change fails as a conflict (someone else is working).
class UseGuardTransaction : public db::Transaction {
public:
    UseGuardTransaction(TDM &dm, const QStringList &usedIn);
};
