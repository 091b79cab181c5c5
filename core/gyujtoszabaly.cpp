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

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

namespace gyujto {

namespace {

// A statement on the touched items in the form for their kind (one item, a
// type's, a group's: core/statements_masterdata.cpp), opened.
db::Statement &opened(TDM &dm, const char *name, const Erintett &erintett)
{
    const bool byType = erintett.tipus != -1;
    const bool byGroup = !byType && erintett.csoport != -1;
    db::Statement &q = dm.stmt(QString::fromLatin1(name) + (byType    ? QStringLiteral("Tipus")
                                                            : byGroup ? QStringLiteral("Csoport")
                                                                      : QStringLiteral("Tetel")));
    q.close();
    if (byType)
        q.param(QStringLiteral("TIPUS")).setAsInteger(erintett.tipus);
    else if (byGroup)
        q.param(QStringLiteral("CSOPORT")).setAsInteger(erintett.csoport);
    else
        q.param(QStringLiteral("RAKTKOD")).setAsString(erintett.raktKod);
    q.open();
    return q;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Where a stock row lies, as the stock windows name positions. Of the places
// only its own is read: the guarded change that tells it meets no work on
// others.
QString helyText(TDM &dm, const QString &ktgh)
{
    const QString code = ktgh.trimmed();
    db::Statement &q = dm.stmt(QStringLiteral("qKoltseghely"));
    q.close();
    q.param(QStringLiteral("AZONOSITO")).setAsInteger(TRaktariHely::KtghId(code));
    TAltKtghList ktghk;
    ktghk.LoadFromDB(q);
    const TRaktariHely hely = TRaktariHely::CreateFromCode(code, ktghk);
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

// The first stock row of a component of the collector on a work sheet.
std::optional<DobozKeszlet> elsoMunkalapKeszlet(TDM &dm, const QString &gyujtoKod)
{
    db::Statement &q = dm.stmt(QStringLiteral("qGyujtoMunkalapKeszlet"));
    q.close();
    q.param(QStringLiteral("RAKTKOD")).setAsString(gyujtoKod);
    engine::StatementCloser closer(q);
    q.open();
    if (q.eof())
        return std::nullopt;
    const QString anyag = q.field(QStringLiteral("FANYAGKOD")).asString().trimmed();
    return DobozKeszlet{q.field(QStringLiteral("FGYUJTOKOD")).asString().trimmed(), anyag,
                        q.field(QStringLiteral("FKTGH")).asString().trimmed(),
                        q.field(QStringLiteral("FMENNYISEG")).asFloat(), anyag};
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

qint64 milliomodok(double mennyiseg)
{
    return std::llround(mennyiseg * double(kMillio));
}

// A make-up as stored: the collector's function (nothing when the item is
// gone) and its components by code.
struct Osszetetel {
    struct Elem {
        QString kod;
        qint64 mennyiseg = 0;   // per unit, in millionths
        int funkcio = 0;
    };
    std::optional<int> funkcio;
    std::vector<Elem> elemek;
};

Osszetetel taroltOsszetetel(db::Statement &q, const QString &gyujtoKod)
{
    Osszetetel o;
    q.close();
    q.param(QStringLiteral("RAKTKOD")).setAsString(gyujtoKod);
    engine::StatementCloser closer(q);
    for (q.open(); !q.eof(); q.next()) {
        o.funkcio = q.field(QStringLiteral("FGYUJTOFUNKCIO")).asInteger();
        if (q.field(QStringLiteral("FTETELKOD")).isNull())
            continue;
        o.elemek.push_back({q.field(QStringLiteral("FTETELKOD")).asString().trimmed(),
                            milliomodok(FromSingle(q.field(QStringLiteral("FMENNYISEG")).asFloat())),
                            q.field(QStringLiteral("FFUNKCIO")).asInteger()});
    }
    return o;
}

} // namespace

std::optional<int> TaroltFunkcio(db::Statement &funkcio, int azonosito)
{
    funkcio.close();
    funkcio.param(QStringLiteral("AZONOSITO")).setAsInteger(azonosito);
    engine::StatementCloser closer(funkcio);
    funkcio.open();
    if (funkcio.eof())
        return std::nullopt;
    return funkcio.field(0).isNull() ? 0 : funkcio.field(0).asInteger();
}

QString FunkcioValtozasHiba(TDM &dm, const Erintett &erintett, db::Statement &funkcio, int azonosito,
                            int ujFunkcio)
{
    if (azonosito == 0)
        return QString();
    if (const auto stored = TaroltFunkcio(funkcio, azonosito); stored && *stored == ujFunkcio)
        return QString();
    return FunkcioValtasHiba(dm, erintett, ujFunkcio);
}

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
    // ... or while it lies on a work sheet, where it may be part of a kit that
    // is to come back whole.
    std::optional<DobozKeszlet> k;
    {
        db::Statement &q = opened(dm, "qGyujtoElemMunkalapKeszletTorzs", erintett);
        engine::StatementCloser closer(q);
        if (q.eof())
            return QString();
        k = DobozKeszlet{q.field(QStringLiteral("FGYUJTOKOD")).asString().trimmed(),
                         q.field(QStringLiteral("FANYAGKOD")).asString().trimmed(),
                         q.field(QStringLiteral("FKTGH")).asString().trimmed(),
                         q.field(QStringLiteral("FMENNYISEG")).asFloat(),
                         q.field(QStringLiteral("FTETELKOD")).asString().trimmed()};
    }
    return QStringLiteral("A(z) ") + quoted(k->elem) + QStringLiteral(" tétel nem lehet tevékenység, mert a(z) ") +
           quoted(k->gyujtoKod) + QStringLiteral(" gyüjtő eleme, és munkalapon készlet van belőle: ") +
           keszletText(dm, *k) + QStringLiteral("!");
}

QString ElemValtozasHiba(TDM &dm, const QString &gyujtoKod)
{
    const QString elemei = QStringLiteral("A(z) ") + quoted(gyujtoKod) + QStringLiteral(" gyüjtő elemei nem változhatnak, ");
    if (const auto k = elsoDobozKeszlet(dm, Erintett::Tetel(gyujtoKod)))
        return elemei + QStringLiteral("amíg a dobozában készlet van: ") + keszletText(dm, *k) + QStringLiteral("!");
    if (const auto k = elsoMunkalapKeszlet(dm, gyujtoKod))
        return elemei + QStringLiteral("amíg munkalapon készlet van belőlük: ") + keszletText(dm, *k) +
               QStringLiteral("!");
    return QString();
}

QString TorlesHiba(TDM &dm, const QString &raktKod, const QString &nev)
{
    if (const auto k = elsoDobozKeszlet(dm, Erintett::Tetel(raktKod)))
        return dbrefusal::InUseText(nev, QStringLiteral("a dobozában lévő készlet (") + keszletText(dm, *k) +
                                             QStringLiteral(")"));
    if (const auto k = elsoMunkalapKeszlet(dm, raktKod))
        return dbrefusal::InUseText(nev, QStringLiteral("a munkalapon lévő eleme (") + keszletText(dm, *k) +
                                             QStringLiteral(")"));
    return QString();
}

QString ElavultOsszetetel(db::Statement &osszetetel, const TTorzsElem &gyujto)
{
    const Osszetetel o = taroltOsszetetel(osszetetel, gyujto.Id);
    if (!o.funkcio)
        return QStringLiteral("A(z) ") + quoted(gyujto.Id) + QStringLiteral(" tételt időközben törölték.");
    if (*o.funkcio != cfEgysegGyujto)
        return QStringLiteral("A(z) ") + quoted(gyujto.Id) + QStringLiteral(" tétel időközben megszűnt gyüjtő lenni.");
    std::vector<Osszetetel::Elem> betoltott;
    for (int i = 0; i < gyujto.Gyujto.Count(); ++i) {
        const auto elem = gyujto.Gyujto.Items(i);
        betoltott.push_back({elem->Id.trimmed(), milliomodok(elem->Mennyiseg), elem->CsoportFunkcio()});
    }
    const auto byKod = [](const Osszetetel::Elem &a, const Osszetetel::Elem &b) { return a.kod < b.kod; };
    std::sort(betoltott.begin(), betoltott.end(), byKod);
    std::vector<Osszetetel::Elem> tarolt = o.elemek;
    std::sort(tarolt.begin(), tarolt.end(), byKod);
    const auto same = [](const Osszetetel::Elem &a, const Osszetetel::Elem &b) {
        return a.kod == b.kod && a.mennyiseg == b.mennyiseg;
    };
    if (!std::equal(betoltott.begin(), betoltott.end(), tarolt.begin(), tarolt.end(), same))
        return QStringLiteral("A(z) ") + quoted(gyujto.Id) + QStringLiteral(" gyüjtő elemei időközben megváltoztak.");
    // A component's function as the movement knows it (one loaded as an
    // activity is refused by its own run, naming it).
    for (size_t i = 0; i < tarolt.size(); ++i) {
        const Osszetetel::Elem &elem = tarolt[i];
        if (elem.funkcio == betoltott[i].funkcio)
            continue;
        if (elem.funkcio == cfTevekenyseg || elem.funkcio == cfEgysegGyujto)
            return QStringLiteral("A(z) ") + quoted(gyujto.Id) + QStringLiteral(" gyüjtő ") + quoted(elem.kod) +
                   QStringLiteral(" eleme időközben ") +
                   (elem.funkcio == cfTevekenyseg ? QStringLiteral("tevékenység") : QStringLiteral("gyüjtő")) +
                   QStringLiteral(" lett.");
        return QStringLiteral("A(z) ") + quoted(gyujto.Id) + QStringLiteral(" gyüjtő elemei időközben megváltoztak.");
    }
    return QString();
}

QString NemGyujtoText(const QString &raktKod)
{
    return QStringLiteral("A(z) ") + quoted(raktKod) + QStringLiteral(" tétel nem gyüjtő, nem lehetnek elemei!");
}

QString GyujtoElemText(const QString &nev)
{
    return QStringLiteral("A tétel nem lehet önmaga is \"Gyüjtő/Egység\" típusú: ") + nev;
}

QString UjElemHiba(db::Statement &osszetetel, const QString &gyujtoKod, const TTorzsElem &elem)
{
    const Osszetetel o = taroltOsszetetel(osszetetel, gyujtoKod);
    if (o.funkcio.value_or(0) != cfEgysegGyujto)
        return NemGyujtoText(gyujtoKod);
    for (const Osszetetel::Elem &e : o.elemek)
        if (e.kod == elem.Id.trimmed() && e.funkcio == cfEgysegGyujto)
            return GyujtoElemText(elem.Name);
    return QString();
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
