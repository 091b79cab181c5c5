// Every kind of movement against a place (or a receipt's supplier) that
// another user retyped after the caller's lists were loaded: the engine reads
// the place as it stands inside the movement's transaction and refuses it in
// Hungarian; nothing of the movement stays, not even the stock row its
// building created.

#include "support/stock/engine_support.h"

#include "core/masterdataobjects.h"
#include "platform/clock.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString P1 = QStringLiteral("0001000100010001");
const QString P2 = QStringLiteral("0002000100010001");
const QString kMellekraktarIsCostCentre = QStringLiteral(
    "A(z) \"Mellékraktár\" típusát időközben valaki más megváltoztatta: már nem raktár, hanem költséghely. A raktári "
    "mozgás nem lett rögzítve; a lista újratöltődik, válasszon újra!");

class EngineChangedPlacesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_world = std::make_unique<StockWorld>(QStringLiteral("engine_changedplaces"));
        s_other = s_world->openSecond();
    }
    static void TearDownTestSuite()
    {
        s_other.reset();
        s_world.reset();
    }
    void SetUp() override
    {
        w().exec("DELETE FROM TANYAGMOZGAS");
        w().exec("DELETE FROM TKESZLET");
        w().exec("UPDATE TKOLTSEGHELYEK SET FTIPUS = 1");
        w().exec("UPDATE TPARTNEREK SET FTIPUS = 1");
    }

    static StockWorld &w() { return *s_world; }
    // What another user's program commits.
    static void other(const QString &sql) { s_other->conDB.executeImmediate(sql); }

    // The movement built and run as the windows do it: in one transaction,
    // which is rolled back on any failure. Returns the refusal's text.
    static QString runAsWindow(const std::function<std::unique_ptr<TRaktariAnyagMozgasAkcio>()> &build,
                               int konyvelve = 1, bool post = false)
    {
        QString refusal;
        try {
            engine::RunMovementTransaction(w().dm->conDB, [&] {
                const auto m = build();
                if (post)
                    m->SetKonyvelve();
                TMozgasokArray ids;
                m->Run(w().dm->stmt("qRaktGyujtoRaktkod"), w().dm->stmt("qTorzsRaktKod"),
                       w().dm->stmt("qTulajErtekekRaktKod"), QStringLiteral("tellam"), false, konyvelve, ids);
            });
        } catch (const EStaleChoiceError &e) {
            refusal = e.message();
        }
        return refusal;
    }
    static std::unique_ptr<TRaktariAnyagMozgasAkcio> make(quint8 code, const QString &anyag, double price,
                                                          const TRaktariHely *rol, const TRaktariHely *re,
                                                          std::shared_ptr<TPartner> partner = nullptr)
    {
        auto item = w().item(anyag);
        if (item->CsoportFunkcio() == cfEgysegGyujto)
            item->LoadGyujto(w().dm->stmt("qRaktGyujtoRaktkod"), w().dm->stmt("qTorzsRaktKod"),
                             w().dm->stmt("qTulajErtekekRaktKod"));
        item->DefBeszar = price;
        return TRaktariAnyagMozgasAkcio::Create(code, item, rol, re, 2, std::move(partner),
                                                QDateTime(appclock::today(), QTime(0, 0)), QStringLiteral("DOC-1"));
    }
    // A stored row posted the way the posting windows do it, into `into`.
    static std::unique_ptr<TRaktariAnyagMozgasAkcio> stored(quint8 code, int key, const TRaktariHely &into)
    {
        auto &l = w().lists;
        auto m = TRaktariAnyagMozgasAkcio::CreateFromDB(code, key, &l.partners, &l.csoportok, &l.tipusok, l.ktghk,
                                                        &l.afak, &l.tulajdonsagok);
        m->TakeTarget(into, QStringLiteral("tellam"));
        return m;
    }
    // A recorded (unposted) row of the code into the position; its key.
    static int recorded(quint8 code, const QString &into)
    {
        w().exec(QStringLiteral("INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FNETTOAR, FMENNYISEG, "
                                "FKTGH_ROL, FKTGH_RE, FCEG, FELOZMENY, FKONYVELVE, FFIFO) VALUES "
                                "(CURRENT_TIMESTAMP, %1, 'A1', 10, 2, '', '%2', 7, 0, 0, 0)")
                     .arg(code)
                     .arg(into));
        return w().movements().back().azonosito;
    }
    // Every movement row and every stock row, as one text.
    static QString everything()
    {
        QStringList rows;
        for (const MovementRow &m : w().movements())
            rows << QStringLiteral("%1 %2 %3>%4 %5 %6").arg(m.kod).arg(m.mennyiseg).arg(m.rol, m.re).arg(m.konyvelve)
                        .arg(m.fifo);
        db::Statement q(w().dm->conDB, QStringLiteral("SELECT FKTGH, FANYAGKOD, FMENNYISEG FROM TKESZLET "
                                                      "ORDER BY FKTGH, FANYAGKOD"));
        for (q.open(); !q.eof(); q.next())
            rows << q.field(0).asString() + QLatin1Char(' ') + q.field(1).asString() + QLatin1Char(' ')
                        + q.field(2).asString();
        q.close();
        return rows.join(QLatin1Char('\n'));
    }

    static inline std::unique_ptr<StockWorld> s_world;
    static inline std::unique_ptr<TDM> s_other;
};

} // namespace

// Warehouse 2 ("Mellékraktár") is made a cost centre by the other user after
// the lists were loaded; each kind of movement that touches it is refused.
TEST_F(EngineChangedPlacesTest, EveryMovementIntoOrOutOfARetypedPlaceIsRefusedAndWritesNothing)
{
    const TRaktariHely main = w().position(1);
    const TRaktariHely side = w().position(2);
    const TRaktariHely sheet = TRaktariHely::CreateWorkSheet(QStringLiteral("MLAP"), QStringLiteral("ML-1"));
    const struct {
        const char *label;
        std::function<void()> prepare;   // before the place is retyped
        std::function<QString()> run;
    } cases[] = {
        {"receipt posting", [] { recorded(rmkBeerkezes, QString()); },
         [&] { return runAsWindow([&] { return stored(rmkBeerkKonyveles, w().movements().back().azonosito, side); },
                                  1, true); }},
        {"surplus", [] {}, [&] { return runAsWindow([&] { return make(rmkTobblet, "A1", 10, nullptr, &side); }); }},
        {"surplus of a collector", [] {},
         [&] { return runAsWindow([&] { return make(rmkTobblet, "GY", 50, nullptr, &side); }); }},
        {"transfer into it", [] { w().addLot("A1", P1, 5, 10); },
         [&] { return runAsWindow([&] { return make(rmkKiadas, "A1", 0, &main, &side); }); }},
        {"transfer out of it", [] { w().addLot("A1", P2, 5, 10); },
         [&] { return runAsWindow([&] { return make(rmkKiadas, "A1", 0, &side, &main); }); }},
        {"issue to a work sheet", [] { w().addLot("A1", P2, 5, 10); },
         [&] { return runAsWindow([&] { return make(rmkKiadas, "A1", 0, &side, &sheet); }); }},
        {"return from a work sheet", [&] { w().addLot("A1", sheet.GetCode(), 5, 10); },
         [&] { return runAsWindow([&] { return make(rmkVisszavet, "A1", 10, &sheet, &side); }); }},
        {"scrapping", [] { w().addLot("A1", P2, 5, 10); },
         [&] { return runAsWindow([&] { return make(rmkSelejtezes, "A1", 0, &side, nullptr); }); }},
        {"shortage", [] { w().addLot("A1", P2, 5, 10); },
         [&] { return runAsWindow([&] { return make(rmkHiany, "A1", 0, &side, nullptr); }); }},
        {"opening entry", [] {},
         [&] { return runAsWindow([&] { return make(rmkNyito, "A1", 10, nullptr, &side); }, 0); }},
        {"opening posting", [] { recorded(rmkNyito, P2); },
         [&] { return runAsWindow([&] { return stored(rmkNyito, w().movements().back().azonosito, side); }, 1,
                                  true); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        c.prepare();
        const QString before = everything();
        other("UPDATE TKOLTSEGHELYEK SET FTIPUS = 0 WHERE FNEV = 'Mellékraktár'");

        EXPECT_EQ(c.run(), kMellekraktarIsCostCentre);
        EXPECT_EQ(everything(), before);
        EXPECT_FALSE(w().dm->conDB.inTransaction());
    }
}

// The same movements go through while the place is still what the lists hold,
// and a place deleted meanwhile is refused too.
TEST_F(EngineChangedPlacesTest, AnUnchangedPlaceIsBookedAndADeletedOneRefused)
{
    const TRaktariHely side = w().position(2);
    EXPECT_EQ(runAsWindow([&] { return make(rmkTobblet, "A1", 10, nullptr, &side); }), QString());
    EXPECT_DOUBLE_EQ(w().stock(P2, "A1").mennyiseg, 2);

    w().exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Ideiglenes', 1)");
    TAltKtghList lists;
    lists.LoadFromDB(w().dm->stmt("tKoltseghelyek"));
    std::shared_ptr<TAltKtgh> temporary;
    for (int i = 0; i < lists.Count(); ++i)
        if (lists.Items(i)->Name == QStringLiteral("Ideiglenes"))
            temporary = lists.Items(i);
    ASSERT_TRUE(temporary);
    const TRaktariHely gone(temporary, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QString());
    other("DELETE FROM TKOLTSEGHELYEK WHERE FNEV = 'Ideiglenes'");
    const QString before = everything();
    EXPECT_EQ(runAsWindow([&] { return make(rmkTobblet, "A1", 10, nullptr, &gone); }),
              QStringLiteral("A(z) \"Ideiglenes\" költséghelyet vagy raktárat időközben valaki más törölte. A raktári "
                             "mozgás nem lett rögzítve; a lista újratöltődik, válasszon újra!"));
    EXPECT_EQ(everything(), before);
}

// A goods receipt names its supplier: one made a customer (or deleted) since
// the receipt window loaded its partners is refused.
TEST_F(EngineChangedPlacesTest, AReceiptFromASupplierMadeACustomerMeanwhileIsRefused)
{
    const auto supplier = w().lists.partners.FindItem(QStringLiteral("7"));
    ASSERT_TRUE(supplier);
    other("UPDATE TPARTNEREK SET FTIPUS = 2 WHERE FAZONOSITO = 7");
    EXPECT_EQ(runAsWindow([&] { return make(rmkBeerkezes, "A1", 10, nullptr, nullptr, supplier); }, 0),
              QStringLiteral("A(z) \"Szállító Kft\" partnert időközben valaki más vevővé változtatta, ezért nem lehet "
                             "beszállító vagy gyártó. A raktári mozgás nem lett rögzítve; a lista újratöltődik, "
                             "válasszon újra!"));
    EXPECT_TRUE(w().movements().empty());

    other("UPDATE TPARTNEREK SET FTIPUS = 0 WHERE FAZONOSITO = 7");   // both supplier and customer: still a supplier
    EXPECT_EQ(runAsWindow([&] { return make(rmkBeerkezes, "A1", 10, nullptr, nullptr, supplier); }, 0), QString());
    EXPECT_EQ(w().movements().size(), 1u);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
