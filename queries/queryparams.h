#pragma once

// What the three query windows share about their parameters: the look-up
// statements, and the conversion of parameter texts into bound values.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace queryparams {

// Look-up statements: the key column first, the name second, ordered by name.
QStringList CsoportokLookup();
QStringList TipusokLookup();
QStringList KtghLookup();        // every cost centre and warehouse
QStringList RaktarakLookup();    // warehouses only
QStringList MozgasokLookup();
QStringList PartnerekLookup();

// A key chosen in a look-up; a text that is no integer raises a clear error.
qint64 KeyValue(const QString &value, const QString &caption);
// The position code of a work sheet: "0000MLAP00000000123" for "123".
QString WorkSheetCode(const QString &number);
// A date and time, or a date (the day at 00:00), in the locale's short
// formats; EConvertError when the text is none.
QDateTime DateTimeValue(const QString &text);
QDateTime DateValue(const QString &text);

// The texts offered for editing: now (short date, long time) and today.
QString NowText();
QString TodayText();

} // namespace queryparams
