#pragma once

// What the three query windows share about their parameters: the look-up
// parameters with their statements, the conditions of the two stock-row
// queries, and the conversion of parameter texts into bound values.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

class TfrmLekerdezes;

// A generated statement: its lines and the values bound to its parameters.
struct TQueryText {
    QStringList lines;
    std::vector<std::pair<QString, QVariant>> binds;   // parameter name -> value

    QString sql() const { return lines.join(QLatin1Char('\n')); }
    void bind(const QString &name, const QVariant &value) { binds.emplace_back(name, value); }
};

// A parameter item and how "Érték bállítása" gives it its value.
struct TQueryParam {
    enum Kind {
        Typed,       // the input dialog
        UpperCase,   // the input dialog, then the value in upper case
        StockCode,   // upper case, then checked against the items
        DateTime,    // now is offered for editing
        Date,        // today is offered for editing
        Lookup       // picked in the look-up dialog
    };
    TQueryParam(QString caption_, Kind kind_ = Typed, QStringList lookupLines_ = {}, QString lookupCaption_ = {})
        : caption(std::move(caption_)), kind(kind_), lookupLines(std::move(lookupLines_)),
          lookupCaption(std::move(lookupCaption_))
    {
    }

    QString caption;
    Kind kind;
    QStringList lookupLines;   // Lookup: the key and the name, ordered by the name
    QString lookupCaption;     // Lookup: the dialog's caption
};

namespace queryparams {

// Look-up parameters; each statement gives the key column first and the name
// second, ordered by the name.
TQueryParam CsoportParam();                         // "Csoport", groups
TQueryParam TipusParam();                           // "Típus", group types
TQueryParam KtghParam(const QString &caption);      // every cost centre and warehouse
TQueryParam RaktarParam();                          // "Raktár", warehouses only
TQueryParam MozgasParam();                          // "Mozgás", movement types
TQueryParam PartnerParam();                         // "Partner", partners

// The group, type and stock-code conditions shared by the work-sheet and the
// stock query (stock rows K1 of items T1, types T2 and groups CS), each for
// its parameter when it is ticked.
void AddStockRowConditions(TQueryText &q, const TfrmLekerdezes &w, int csoport, int tipus, int raktarikod);

// A key chosen in a look-up; a text that is no integer raises a clear error.
qint64 KeyValue(const QString &value, const QString &caption);
// The position code of a work sheet: "0000MLAP00000000123" for "123".
QString WorkSheetCode(const QString &number);
// A date and time, or a date (the day at 00:00), in the locale's short
// formats; EConvertError when the text is none.
QDateTime DateTimeValue(const QString &text);
QDateTime DateValue(const QString &text);
// The ends of a time filter typed to the second, both included: from the
// second's beginning, up to its last millisecond (the finest part of a
// stored time), so that a movement shown at that second (stored as
// 2:23:06.907, shown as 2:23:06) falls inside either end.
QDateTime TimeFromValue(const QString &text);
QDateTime TimeToValue(const QString &text);

// The text offered for editing a date: today in the short date format (a
// date and time is offered as NowTimeStamp(), masterdata/listexport.h).
QString TodayText();

} // namespace queryparams
