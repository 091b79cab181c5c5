#include "core/gyujtoszabaly.h"

#include "core/datamodule.h"
#include "core/dbrefusal.h"
#include "core/keszlet.h"
#include "core/masterdataobjects.h"
#include "core/mozgasstatements.h"
#include "core/raktarihely.h"
#include "core/torzselem.h"
#include "platform/clock.h"
#include "platform/database.h"

#include <cmath>
#include <numeric>
#include <optional>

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

// The first stock row in a box of a touched collector.
struct DobozKeszlet {
    QString gyujtoKod, anyag, ktgh;
    double mennyiseg = 0;
    QString elem;   // the touched component of that collector, when the statement names one
};

// Stock lies in a collector's box when a stock row of any item has a position
// whose box is the collector's code; the statement finds the rows whose code
// ends with it, the box itself must be the code.
std::optional<DobozKeszlet> elsoDobozKeszlet(TDM &dm, const char *statement, const Erintett &erintett,
                                             const char *gyujtoField, const char *elemField = nullptr)
{
    db::Statement &q = opened(dm, statement, erintett);
    engine::StatementCloser closer(q);
    TAltKtghList none;
    for (; !q.eof(); q.next()) {
        const QString kod = q.field(QString::fromLatin1(gyujtoField)).asString().trimmed();
        const QString code = q.field(QStringLiteral("FKTGH")).asString().trimmed();
        if (TRaktariHely::CreateFromCode(code, none).Doboz != kod)
            continue;
        return DobozKeszlet{kod, q.field(QStringLiteral("FANYAGKOD")).asString().trimmed(), code,
                            q.field(QStringLiteral("FMENNYISEG")).asFloat(),
                            elemField ? q.field(QString::fromLatin1(elemField)).asString().trimmed() : QString()};
    }
    return std::nullopt;
}

std::optional<DobozKeszlet> elsoDobozKeszlet(TDM &dm, const Erintett &erintett)
{
    return elsoDobozKeszlet(dm, "qGyujtoDobozKeszletTorzs", erintett, "FRAKTKOD");
}

// "Főraktár [... Doboz:KIT], "CS" 8.00": where the stock lies and what it is.
QString keszletText(TDM &dm, const DobozKeszlet &k)
{
    return helyText(dm, k.ktgh) + QStringLiteral(", ") + quoted(k.anyag) + QStringLiteral(" ") +
           FormatRate(k.mennyiseg);
}

// A quantity with as many decimals as it has (at least two), as the windows write numbers.
QString pontos(double value)
{
    QString text = QString::asprintf("%.6f", value);
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
        text.chop(1);
    return text.replace(QLatin1Char('.'), applocale::locale().decimalPoint());
}

// Component quantities per unit are compared in millionths: every quantity
// the item window stores (whole hundredths) is one exactly.
constexpr qint64 kMillio = 1000000;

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

    // Leaving function 2: stock in a box of a collector.
    if (const auto k = elsoDobozKeszlet(dm, erintett))
        return QStringLiteral("A(z) ") + quoted(k->gyujtoKod) +
               QStringLiteral(" nem szűnhet meg gyüjtő lenni, amíg a dobozában készlet van: ") + keszletText(dm, *k) +
               QStringLiteral("!");
    if (ujFunkcio != cfTevekenyseg)
        return QString();
    // Becoming an activity: a component of a collector whose boxes hold stock
    // would make that stock immovable.
    if (const auto k = elsoDobozKeszlet(dm, "qGyujtoElemDobozKeszletTorzs", erintett, "FGYUJTOKOD", "FTETELKOD"))
        return QStringLiteral("A(z) ") + quoted(k->elem) + QStringLiteral(" tétel nem lehet tevékenység, mert a(z) ") +
               quoted(k->gyujtoKod) + QStringLiteral(" gyüjtő eleme, és a gyüjtő dobozában készlet van: ") +
               keszletText(dm, *k) + QStringLiteral("!");
    return QString();
}

QString ElemValtozasHiba(TDM &dm, const QString &gyujtoKod)
{
    const auto k = elsoDobozKeszlet(dm, Erintett::Tetel(gyujtoKod));
    if (!k)
        return QString();
    return QStringLiteral("A(z) ") + quoted(k->gyujtoKod) +
           QStringLiteral(" gyüjtő elemei nem változhatnak, amíg a dobozában készlet van: ") + keszletText(dm, *k) +
           QStringLiteral("!");
}

QString TorlesHiba(TDM &dm, const QString &raktKod, const QString &nev)
{
    const auto k = elsoDobozKeszlet(dm, Erintett::Tetel(raktKod));
    if (!k)
        return QString();
    return dbrefusal::InUseText(nev, QStringLiteral("a dobozában lévő készlet (") + keszletText(dm, *k) +
                                         QStringLiteral(")"));
}

QString MozgatottMennyisegHiba(const TTorzsElem &gyujto, double mennyiseg)
{
    const qint64 n = Hundredths(mennyiseg);   // the collector's quantity in hundredths
    if (n <= 0)
        return QString();
    // A component of c per unit gets c x n hundredths: whole when a million
    // divides c (in millionths) times n. The collector quantities that give
    // every component whole hundredths are the multiples of `lepes` hundredths.
    qint64 lepes = 1;
    std::shared_ptr<TTorzsElem> hibas;
    for (int i = 0; i < gyujto.Gyujto.Count(); ++i) {
        const auto elem = gyujto.Gyujto.Items(i);
        const qint64 c = std::llround(elem->Mennyiseg * double(kMillio)) % kMillio;
        lepes = std::lcm(lepes, kMillio / std::gcd(c, kMillio));
        if (!hibas && (c * (n % kMillio)) % kMillio != 0)
            hibas = elem;
    }
    if (!hibas)
        return QString();
    const qint64 alatta = n / lepes * lepes;
    const QString peldak = alatta > 0 ? FormatRate(double(alatta) / 100) + QStringLiteral(" vagy ") +
                                            FormatRate(double(alatta + lepes) / 100)
                                      : FormatRate(double(lepes) / 100);
    return QStringLiteral("A(z) ") + quoted(gyujto.Id) + QStringLiteral(" gyüjtő ") + FormatRate(mennyiseg) +
           QStringLiteral(" mennyiségéből a(z) ") + quoted(hibas->Id) + QStringLiteral(" elemre ") +
           pontos(hibas->Mennyiseg * mennyiseg) +
           QStringLiteral(" jutna, de készlet csak egész századokban mozgatható. A gyüjtő mennyisége ") +
           FormatRate(double(lepes) / 100) + QStringLiteral(" többszöröse lehet, például ") + peldak +
           QStringLiteral("!");
}

} // namespace gyujto
