#pragma once

// Group changes that would break a collector. A collector (an item whose
// group has function 2) is moved only through its components, and its stock
// lies as component rows in positions whose box is the collector's own code.
// So an item may not become a collector while
//  - it is a component of a collector (collectors do not nest), or
//  - it holds stock of its own (no window could move it any more);
// and a collector may not stop being one while stock lies in its boxes (the
// components there would mix with loose stock for good).
//
// An item's function changes with its type, a type's with its group, and a
// group's with its function: each editor asks before it saves, with the items
// its change touches.
//
// While stock lies in a collector's boxes, its make-up stays as it is: no
// component is added, deleted or changed (the stock there was booked by the
// components it has now), the collector is not deleted, and none of its
// components becomes an activity (which no movement can move).

#include <QString>

class TDM;
class TTorzsElem;

namespace gyujto {

// The items a change touches: one item by stock code, every item of a type,
// or every item of a group's types.
struct Erintett {
    static Erintett Tetel(const QString &raktKod) { return {raktKod, -1, -1}; }
    static Erintett Tipus(int tipusId) { return {QString(), tipusId, -1}; }
    static Erintett Csoport(int csoportId) { return {QString(), -1, csoportId}; }

    QString raktKod;
    int tipus = -1;
    int csoport = -1;
};

// Why the touched items cannot take the group function ujFunkcio, as stored
// now: the first collector, component or stock that stands in the way, in a
// Hungarian message; empty when nothing does.
QString FunkcioValtasHiba(TDM &dm, const Erintett &erintett, int ujFunkcio);

// Why the components of the collector gyujtoKod cannot change now: the stock
// in its boxes, in a Hungarian message; empty when its boxes are empty.
QString ElemValtozasHiba(TDM &dm, const QString &gyujtoKod);

// Why the item raktKod (shown as nev) cannot be deleted now: it is a
// collector with stock in its boxes. Empty when nothing stands in the way.
QString TorlesHiba(TDM &dm, const QString &raktKod, const QString &nev);

// A collector moved in `mennyiseg` units moves each of its loaded components
// in its quantity per unit times `mennyiseg`, and stock moves in whole
// hundredths only: a quantity that would give a component a part of a
// hundredth is refused. The message names the first such component, what it
// would get, and the collector quantities that work. Empty when every
// component gets whole hundredths, when the quantity is not above 0 (refused
// elsewhere), and for an item without loaded components.
QString MozgatottMennyisegHiba(const TTorzsElem &gyujto, double mennyiseg);

} // namespace gyujto
