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

#include <QString>

class TDM;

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

} // namespace gyujto
