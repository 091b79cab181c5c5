#include "queries/queryparams.h"

#include "core/coreerrors.h"
#include "core/dialoghelpers.h"
#include "core/raktarihely.h"
#include "core/torzselem.h"
#include "platform/clock.h"

namespace queryparams {

QStringList CsoportokLookup()
{
    return {QStringLiteral("SELECT fAzonosito, fNev"), QStringLiteral("FROM tCsoportok"),
            QStringLiteral("ORDER BY fNev")};
}

QStringList TipusokLookup()
{
    return {QStringLiteral("SELECT fAzonosito, fNev "), QStringLiteral("FROM tTipusok "),
            QStringLiteral("ORDER BY fNev ")};
}

QStringList KtghLookup()
{
    return {QStringLiteral("SELECT "), QStringLiteral("fAzonosito, "), QStringLiteral("fNev "),
            QStringLiteral("FROM tKoltseghelyek"), QStringLiteral("ORDER BY fNev")};
}

QStringList RaktarakLookup()
{
    return {QStringLiteral("SELECT "), QStringLiteral("fAzonosito, "), QStringLiteral("fNev "),
            QStringLiteral("FROM tKoltseghelyek"), QStringLiteral("WHERE fTipus=1"), QStringLiteral("ORDER BY fNev")};
}

QStringList MozgasokLookup()
{
    return {QStringLiteral("SELECT "), QStringLiteral("fKod, "), QStringLiteral("fNev "),
            QStringLiteral("FROM tMozgasTipusok"), QStringLiteral("ORDER BY fNev")};
}

QStringList PartnerekLookup()
{
    return {QStringLiteral("SELECT fAzonosito, fNev"), QStringLiteral("FROM "), QStringLiteral("tPartnerek "),
            QStringLiteral("ORDER BY "), QStringLiteral("fNev")};
}

qint64 KeyValue(const QString &value, const QString &caption)
{
    const auto key = TryStrToInt(value);
    if (!key)
        throw EConvertError(QStringLiteral("Helytelen a paraméter adatok kitöltése! ") + caption);
    return *key;
}

QString WorkSheetCode(const QString &number)
{
    return TRaktariHely::CreateWorkSheet(QStringLiteral("MLAP"), number.trimmed()).GetCode();
}

QDateTime DateTimeValue(const QString &text)
{
    const auto dt = StrToDateTimeLocale(text);
    if (!dt)
        throw EConvertError(QStringLiteral("'%1' nem érvényes dátum és idő").arg(text));
    return *dt;
}

QDateTime DateValue(const QString &text)
{
    const auto dt = StrToDateTimeLocale(text);
    if (!dt)
        throw EConvertError(QStringLiteral("'%1' nem érvényes dátum").arg(text));
    return QDateTime(dt->date(), QTime(0, 0));
}

QString NowText()
{
    const QLocale locale = applocale::locale();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));   // no time-zone name
    const QDateTime now = appclock::now();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), timeFormat.trimmed());
}

QString TodayText()
{
    return applocale::locale().toString(appclock::today(), QLocale::ShortFormat);
}

} // namespace queryparams
