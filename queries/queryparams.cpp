/*
 * Builds the look-up parameter descriptions the query windows share, appends the group, type and
 * stock-code conditions with their bound values, and turns parameter texts into keys, work-sheet
 * codes and date-times. Each conversion throws EConvertError with a Hungarian message naming the
 * caption or the text, so a statement being built stops at the first bad parameter. The two
 * time-filter helpers share one parse and differ only in the milliseconds they set.
 */
#include "queries/queryparams.h"

#include "core/coreerrors.h"
#include "core/dialoghelpers.h"
#include "core/raktarihely.h"
#include "core/torzselem.h"
#include "platform/clock.h"
#include "queries/frmlekerdezes.h"

namespace queryparams {

TQueryParam CsoportParam()
{
    return {QStringLiteral("Csoport"), TQueryParam::Lookup,
            {QStringLiteral("SELECT fAzonosito, fNev"), QStringLiteral("FROM tCsoportok"), QStringLiteral("ORDER BY fNev")},
            QStringLiteral("Csoportok")};
}

TQueryParam TipusParam()
{
    return {QStringLiteral("Típus"), TQueryParam::Lookup,
            {QStringLiteral("SELECT fAzonosito, fNev "), QStringLiteral("FROM tTipusok "), QStringLiteral("ORDER BY fNev ")},
            QStringLiteral("Típusok")};
}

TQueryParam KtghParam(const QString &caption)
{
    return {caption, TQueryParam::Lookup,
            {QStringLiteral("SELECT "), QStringLiteral("fAzonosito, "), QStringLiteral("fNev "),
             QStringLiteral("FROM tKoltseghelyek"), QStringLiteral("ORDER BY fNev")},
            QStringLiteral("Raktárak")};
}

TQueryParam RaktarParam()
{
    return {QStringLiteral("Raktár"), TQueryParam::Lookup,
            {QStringLiteral("SELECT "), QStringLiteral("fAzonosito, "), QStringLiteral("fNev "),
             QStringLiteral("FROM tKoltseghelyek"), QStringLiteral("WHERE fTipus=1"), QStringLiteral("ORDER BY fNev")},
            QStringLiteral("Raktárak")};
}

TQueryParam MozgasParam()
{
    return {QStringLiteral("Mozgás"), TQueryParam::Lookup,
            {QStringLiteral("SELECT "), QStringLiteral("fKod, "), QStringLiteral("fNev "),
             QStringLiteral("FROM tMozgasTipusok"), QStringLiteral("ORDER BY fNev")},
            QStringLiteral("Mozgások")};
}

// The partner look-up has always been captioned like the types'.
TQueryParam PartnerParam()
{
    return {QStringLiteral("Partner"), TQueryParam::Lookup,
            {QStringLiteral("SELECT fAzonosito, fNev"), QStringLiteral("FROM "), QStringLiteral("tPartnerek "),
             QStringLiteral("ORDER BY "), QStringLiteral("fNev")},
            QStringLiteral("Típusok")};
}

void AddStockRowConditions(TQueryText &q, const TfrmLekerdezes &w, int csoport, int tipus, int raktarikod)
{
    // Each condition begins with AND, so the statement must already hold a WHERE clause before
    // these lines are appended.
    if (w.ParamChecked(csoport)) {
        q.lines << QStringLiteral("AND  CS.FAZONOSITO=:CSOPORT");
        // KeyValue throws with the parameter's caption when the chosen value is no integer, and
        // the statement is not finished.
        q.bind(QStringLiteral("CSOPORT"), KeyValue(w.ParamValue(csoport), w.ParamCaption(csoport)));
    }
    if (w.ParamChecked(tipus)) {
        q.lines << QStringLiteral("AND T2.FAZONOSITO=:TIPUS");
        q.bind(QStringLiteral("TIPUS"), KeyValue(w.ParamValue(tipus), w.ParamCaption(tipus)));
    }
    if (w.ParamChecked(raktarikod)) {
        q.lines << QStringLiteral(" AND K1.FANYAGKOD=:RAKTKOD");
        // The stock code is bound as its text, without conversion.
        q.bind(QStringLiteral("RAKTKOD"), w.ParamValue(raktarikod));
    }
}

qint64 KeyValue(const QString &value, const QString &caption)
{
    const auto key = TryStrToInt(value);
    // A text that TryStrToInt cannot read as an integer raises, naming the caption.
    if (!key)
        throw EConvertError(QStringLiteral("Helytelen a paraméter adatok kitöltése! ") + caption);
    return *key;
}

QString WorkSheetCode(const QString &number)
{
    // The number is trimmed first, so " 123 " and "123" give the same code.
    return TRaktariHely::CreateWorkSheet(QStringLiteral("MLAP"), number.trimmed()).GetCode();
}

QDateTime DateTimeValue(const QString &text)
{
    const auto dt = StrToDateTimeLocale(text);
    if (!dt)
        throw EConvertError(QStringLiteral("'%1' nem érvényes dátum és idő").arg(text));
    return *dt;
}

namespace {

QDateTime withinSecond(const QString &text, int msec)
{
    const QDateTime dt = DateTimeValue(text);
    const QTime t = dt.time();
    // The second is kept and only the milliseconds are replaced: "2:23:06" gives 2:23:06.000 as a
    // start or 2:23:06.999 as an end.
    return QDateTime(dt.date(), QTime(t.hour(), t.minute(), t.second(), msec));
}

} // namespace

QDateTime TimeFromValue(const QString &text)
{
    return withinSecond(text, 0);
}

QDateTime TimeToValue(const QString &text)
{
    return withinSecond(text, 999);
}

QDateTime DateValue(const QString &text)
{
    const auto dt = StrToDateTimeLocale(text);
    if (!dt)
        throw EConvertError(QStringLiteral("'%1' nem érvényes dátum").arg(text));
    // Any time part of the text is dropped, so the value is the day's start at midnight.
    return QDateTime(dt->date(), QTime(0, 0));
}

QString TodayText()
{
    // Formats the application clock's today in the application locale's short date format.
    return applocale::locale().toString(appclock::today(), QLocale::ShortFormat);
}

} // namespace queryparams
