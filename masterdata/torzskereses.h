#pragma once

// The master item search statement: the base select followed by one fixed
// line per filled criterion. Every value the user typed goes into a bound
// parameter (":P1", ":P2", ...), never into the text itself.

#include "core/coreerrors.h"
#include "core/masterdataobjects.h"

#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The columns of the property criteria grid.
enum TKeresOszlop : int { koEgyenlo = 1, koNagyobb = 2, koKisebb = 3 };

// One property row of the criteria grid: the three cells "Egyenlő",
// "Nagyobb", "Kisebb" as typed.
struct TTulajdonsagFeltetel {
    std::shared_ptr<TTulajdonsag> Tulajdonsag;
    int Row = 0;                       // the grid row, for pointing at a bad cell
    std::array<QString, 3> Ertekek;    // index: column - 1
};

struct TTorzsKeresesFeltetelek {
    QString Nev;
    QString RaktKod;
    QString RendKod;
    QString MinKeszlet;
    std::shared_ptr<TPartner> Beszallito;
    std::shared_ptr<TPartner> Gyarto;
    std::shared_ptr<TTipus> Tipus;     // only when a group entry is chosen
    std::vector<TTulajdonsagFeltetel> Tulajdonsagok;
};

struct TGeneratedQuery {
    QString sql;
    std::vector<std::pair<QString, QVariant>> params;   // name without ':' -> value
};

// The minimum-stock text is not a number.
class EMinKeszletHiba : public ECoreError {
public:
    using ECoreError::ECoreError;
};

// A property criterion that does not fit its value type; message() is the
// conversion error's text.
class ETulajdonsagFeltetelHiba : public ECoreError {
public:
    ETulajdonsagFeltetelHiba(const QString &message, int row, int col) : ECoreError(message), Row(row), Col(col) {}
    int Row;
    int Col;
};

// Converts a typed property value for a comparison: text for type 1, a number
// for types 2 and 3, the stored day number for type 4; EConvertError when it
// does not fit. Type 0 gives no value.
std::optional<QVariant> TulajdonsagKeresesiErtek(quint8 Tipus, const QString &text);

// Checks a property value while it is being typed (the edit grid and the
// criteria grid): the conversion error's message, or nothing when the text
// fits or is not tried. partialDates: a date-time is tried only at the full
// length of a date or of a date and a time.
std::optional<QString> TulajdonsagErtekHiba(quint8 Tipus, const QString &text, bool partialDates);

// The whole statement. Throws EMinKeszletHiba or ETulajdonsagFeltetelHiba.
TGeneratedQuery BuildTorzsKereses(const QString &baseSql, const TTorzsKeresesFeltetelek &k);

// The statement text with its bound values listed in comment lines, as it is
// written to the temporary directory.
QString GeneratedQueryFileText(const TGeneratedQuery &q);
