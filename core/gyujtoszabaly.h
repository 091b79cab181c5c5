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
// components becomes an activity (which no movement can move). The same holds
// while a work sheet holds stock of one of its components: kits issued to a
// sheet lie there as loose components, and a return brings back the
// components of the make-up as it is then, so it must still be the make-up
// they were issued with. Which sheet stock came as a kit is not recorded, so
// any counts.
//
// Each change checks these in the guarded transaction that writes it, after
// locking the row it changes (core/useguard.h); a collector's movement
// re-reads the make-up after its first write to the stock rows
// (ElavultOsszetetel).

#include <QString>
#include <QStringList>

#include <optional>

class TDM;
class TTorzsElem;

namespace db {
class Statement;
}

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

// The group function as stored, read with `funkcio` (qCsoportFunkcio by a
// group's id, qTipusFunkcio by a type's): nothing when the row is gone. A
// change whose items keep their function needs no check.
std::optional<int> TaroltFunkcio(db::Statement &funkcio, int azonosito);

// The group or type azonosito (read with `funkcio`, see TaroltFunkcio) takes
// the function ujFunkcio: FunkcioValtasHiba of its items when the stored
// function is another one; empty for a new one, or when it stays.
QString FunkcioValtozasHiba(TDM &dm, const Erintett &erintett, db::Statement &funkcio, int azonosito,
                            int ujFunkcio);

// Why the touched items cannot take the group function ujFunkcio, as stored
// now: the first collector, component or stock that stands in the way, in a
// Hungarian message; empty when nothing does.
QString FunkcioValtasHiba(TDM &dm, const Erintett &erintett, int ujFunkcio);

// Why the components of the collector gyujtoKod cannot change now: the stock
// in its boxes or its components' stock on a work sheet, in a Hungarian
// message; empty when there is none.
QString ElemValtozasHiba(TDM &dm, const QString &gyujtoKod);

// Why the item raktKod (shown as nev) cannot be deleted now: it is a
// collector with stock in its boxes or components on a work sheet. Empty when
// nothing stands in the way.
QString TorlesHiba(TDM &dm, const QString &raktKod, const QString &nev);

// What a movement of the collector `gyujto`, built with the make-up loaded
// into it, relies on, read again with `osszetetel` (qGyujtoOsszetetel): why it
// may not go on (the collector deleted or no collector any more, a component
// added, deleted, of another quantity, or of another function than loaded),
// in a Hungarian message; empty when the stored make-up is the loaded one.
QString ElavultOsszetetel(db::Statement &osszetetel, const TTorzsElem &gyujto);

// The refusals of a component for an item that is no collector, and of a
// collector as a component.
QString NemGyujtoText(const QString &raktKod);
QString GyujtoElemText(const QString &nev);

// Why the component `elem`, just written into the make-up of gyujtoKod, may
// not stay there, read again with `osszetetel` (qGyujtoOsszetetel): the item
// is no collector (any more), or the component has become one. Empty when it
// may.
QString UjElemHiba(db::Statement &osszetetel, const QString &gyujtoKod, const TTorzsElem &elem);

// A collector moved in `mennyiseg` units moves each of its loaded components
// in its quantity per unit times `mennyiseg`, and stock moves in whole
// hundredths only: a quantity that would give a component a part of a
// hundredth is refused. The message names the first such component, what it
// would get, and the collector quantities that work. Empty when every
// component gets whole hundredths, when the quantity is not above 0 (refused
// elsewhere), and for an item without loaded components.
QString MozgatottMennyisegHiba(const TTorzsElem &gyujto, double mennyiseg);

} // namespace gyujto
