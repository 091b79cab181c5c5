#include "core/gyujtoszabaly.h"

#include "core/datamodule.h"
#include "core/masterdataobjects.h"
#include "core/mozgasstatements.h"
#include "core/raktarihely.h"
#include "platform/database.h"

namespace gyujto {

namespace {

db::Statement &opened(TDM &dm, const char *name, const Erintett &erintett)
{
    db::Statement &q = dm.stmt(QString::fromLatin1(name));
    q.close();
    q.param(QStringLiteral("RAKTKOD")).setAsString(erintett.raktKod);
    q.param(QStringLiteral("TIPUS")).setAsInteger(erintett.tipus);
    q.param(QStringLiteral("CSOPORT")).setAsInteger(erintett.csoport);
    q.open();
    return q;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Where a stock row lies, as the stock windows name positions.
QString helyText(TDM &dm, const QString &ktgh)
{
    TAltKtghList ktghk;
    ktghk.LoadFromDB(dm.stmt(QStringLiteral("tKoltseghelyek")));
    const TRaktariHely hely = TRaktariHely::CreateFromCode(ktgh.trimmed(), ktghk);
    if (hely.Ktgh->IntId() == 0 && hely.Sor == QLatin1String("MLAP"))
        return QStringLiteral("munkalap ") + quoted(hely.Doboz);
    return hely.GetText();
}

} // namespace

QString FunkcioValtasHiba(TDM &dm, const Erintett &erintett, int ujFunkcio)
{
    if (ujFunkcio == cfEgysegGyujto) {
        {
            db::Statement &q = opened(dm, "qGyujtoElemeTorzs", erintett);
            engine::StatementCloser closer(q);
            if (!q.eof())
                return QStringLiteral("A(z) ") + quoted(q.field(QStringLiteral("FTETELKOD")).asString().trimmed()) +
                       QStringLiteral(" tétel nem lehet gyüjtő, mert a(z) ") +
                       quoted(q.field(QStringLiteral("FGYUJTOKOD")).asString().trimmed()) +
                       QStringLiteral(" gyüjtő eleme!");
        }
        QString anyag, ktgh;
        double mennyiseg = 0;
        {
            db::Statement &q = opened(dm, "qSajatKeszletTorzs", erintett);
            engine::StatementCloser closer(q);
            if (q.eof())
                return QString();
            anyag = q.field(QStringLiteral("FANYAGKOD")).asString().trimmed();
            ktgh = q.field(QStringLiteral("FKTGH")).asString();
            mennyiseg = q.field(QStringLiteral("FMENNYISEG")).asFloat();
        }
        return QStringLiteral("A(z) ") + quoted(anyag) +
               QStringLiteral(" tétel nem lehet gyüjtő, mert saját készlete van: ") + helyText(dm, ktgh) +
               QStringLiteral(", ") + FormatRate(mennyiseg) + QStringLiteral("!");
    }

    // Leaving function 2: the stock rows of the components in positions whose
    // box is the collector's code (the statement finds those whose code ends
    // with it; the box itself must be the code).
    QString gyujtoKod, anyag, ktgh;
    double mennyiseg = 0;
    {
        db::Statement &q = opened(dm, "qGyujtoDobozKeszletTorzs", erintett);
        engine::StatementCloser closer(q);
        TAltKtghList none;
        for (; !q.eof(); q.next()) {
            const QString kod = q.field(QStringLiteral("FRAKTKOD")).asString().trimmed();
            const QString code = q.field(QStringLiteral("FKTGH")).asString().trimmed();
            if (TRaktariHely::CreateFromCode(code, none).Doboz != kod)
                continue;
            gyujtoKod = kod;
            anyag = q.field(QStringLiteral("FANYAGKOD")).asString().trimmed();
            ktgh = code;
            mennyiseg = q.field(QStringLiteral("FMENNYISEG")).asFloat();
            break;
        }
    }
    if (gyujtoKod.isEmpty())
        return QString();
    return QStringLiteral("A(z) ") + quoted(gyujtoKod) +
           QStringLiteral(" nem szűnhet meg gyüjtő lenni, amíg a dobozában készlet van: ") + helyText(dm, ktgh) +
           QStringLiteral(", ") + quoted(anyag) + QStringLiteral(" ") + FormatRate(mennyiseg) + QStringLiteral("!");
}

} // namespace gyujto
