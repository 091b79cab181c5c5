// Collectors stay whole: the quantities a component may have, the same
// component quantities moved whether a collector goes one by one or all at
// once, and the group changes that would break a collector.
//
// The stock world: groups 1 "Anyagok" (0), 2 "Munkák" (1), 3 "Készletek" (2);
// types 1 "Csavar", 2 "Szerelés", 3 "Szett" of these groups; items A1, A, B
// (type 1), GY (type 3: 2 A and 1 B), TEV (type 2).

#include "support/stock/engine_support.h"

#include "core/gyujtoszabaly.h"
#include "core/keszlet.h"
#include "core/mennyiseg.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Fixture for the collector tests. gtest builds a new one for each test, so every test starts from
// the stock world that the header describes. Its helpers either write rows straight into tables,
// which skips the item object's checks, or go through the item objects the way the application
// does.
class GyujtoTest : public ::testing::Test {
protected:
    // Everything the tests touch comes from this one world: the database connection (w.dm), the
    // item loader (w.item), positions, lots and stock reads.
    StockWorld w{QStringLiteral("gyujto")};

    // Inserts an item row of type tipus with unit DB, supplier and maker 7, FAFATIPUS 1 and
    // default purchase price 10. The code is spliced into the SQL text, so callers pass plain
    // literal codes.
    void addItem(const char *code, int tipus)
    {
        w.exec(QStringLiteral("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, "
                              "FAFATIPUS, FDEFBESZAR, FEGYSEG) VALUES ('%1', 'R-%1', 'Tétel %1', 7, 7, %2, 1, 10, "
                              "'DB')")
                   .arg(QLatin1String(code))
                   .arg(tipus));
    }
    // Counts component rows in TRAKTGYUJTO for the collector. It reads the database, not the item
    // object, so a refused component that was still written would show up here.
    int components(const QString &gyujto)
    {
        db::Statement q(w.dm->conDB, QStringLiteral("SELECT COUNT(*) FROM TRAKTGYUJTO WHERE FGYUJTOKOD = :G"));
        q.param("G").setAsString(gyujto);
        q.open();
        const int n = q.field(0).asInteger();
        q.close();
        return n;
    }
    // The component row through the item object, in a transaction of its own.
    QString addComponent(const QString &gyujto, const QString &tetel, double mennyiseg)
    {
        // errorOf returns the text of the error thrown inside the lambda, or an empty string when
        // nothing is thrown. The accepted cases below expect exactly that empty string. When
        // AddGyujtoElem throws, commit is never reached.
        return errorOf([&] {
            db::Transaction tr(w.dm->conDB);
            // The item objects are loaded fresh from the database, and the component is written
            // through the prepared statement "iRaktGyujto".
            w.item(gyujto)->AddGyujtoElem(w.dm->stmt("iRaktGyujto"), *w.item(tetel), mennyiseg);
            tr.commit();
        });
    }
    void issue(const QString &code, const TRaktariHely &from, const TRaktariHely &to, double qty)
    {
        // Builds an rmkKiadas movement of qty of the item, dated today at midnight, then runs it,
        // which is where the stock rows are written.
        auto m = TRaktariAnyagMozgasAkcio::Create(rmkKiadas, w.item(code), &from, &to, qty, nullptr,
                                                  QDateTime(appclock::today(), QTime(0, 0)), QString());
        TMozgasokArray ids;
        runInTransaction(*w.dm, *m, false, 1, ids);
    }
    // Returns the message that refuses switching the touched item, type or group to funkcio, or an
    // empty string when the switch is allowed.
    QString hiba(const gyujto::Erintett &erintett, int funkcio)
    {
        return gyujto::FunkcioValtasHiba(*w.dm, erintett, funkcio);
    }
};

// A component quantity is above 0, at most the engine's limit and in whole
// hundredths; the object refuses any other before anything is written.
TEST_F(GyujtoTest, ComponentQuantitiesRefusedAndAccepted)
{
    // KIT has type 3, the same type as GY, so it may have components.
    addItem("KIT", 3);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QString notPositive = QStringLiteral("A Mennyiség nem lehet 0 vagy annál kisebb!");
    const QString tooMuch = QStringLiteral("A Mennyiség legfeljebb 1 000 000 000 000 lehet!");
    const QString decimals = QStringLiteral("A Mennyiség legfeljebb két tizedesjegyű lehet!");
    const QString notNumber = QStringLiteral("A Mennyiség nem érvényes szám!");
    // Boundaries: 1e12 itself is accepted but 1e12 + 0.01 is not; 0.13 is accepted but 0.125,
    // 0.001 and 2.005 are not; NaN and both infinities get their own message rather than the range
    // messages.
    const struct {
        const char *tetel;
        double mennyiseg;
        QString message;   // empty: stored as given
    } cases[] = {
        {"A", 0, notPositive},       {"A", -1, notPositive},    {"A", -0.01, notPositive},
        {"A", 1e17, tooMuch},        {"A", 1e308, tooMuch},     {"A", 1e12 + 0.01, tooMuch},
        {"A", 0.125, decimals},      {"A", 0.001, decimals},    {"A", 2.005, decimals},
        {"A", nan, notNumber},       {"A", inf, notNumber},     {"A", -inf, notNumber},
        {"A", 0.13, QString()},      {"B", 1e12, QString()},    {"A1", 0.01, QString()},
    };
    int stored = 0;
    for (const auto &c : cases) {
        // The object path and the pure check mennyiseg::ElemMennyisegHiba must give the same
        // message for every value.
        EXPECT_EQ(addComponent("KIT", QString::fromLatin1(c.tetel), c.mennyiseg), c.message) << c.mennyiseg;
        EXPECT_EQ(mennyiseg::ElemMennyisegHiba(c.mennyiseg), c.message) << c.mennyiseg;
        if (c.message.isEmpty())
            ++stored;
        // The count rises only on accepted cases, which proves a refused case wrote no row. The
        // twelve refusals leave it at 0, then A, B and A1 take it to 1, 2 and 3.
        EXPECT_EQ(components("KIT"), stored) << c.mennyiseg;
    }
    // Collectors do not nest, and only a collector has components.
    EXPECT_EQ(addComponent("KIT", "GY", 1), QStringLiteral("A tétel nem lehet önmaga is \"Gyüjtő/Egység\" típusú: Tétel GY"));
    // A1 is type 1, not a collector, so it gets the other message and no row is written.
    EXPECT_EQ(addComponent("A1", "A", 1), QStringLiteral("A(z) \"A1\" tétel nem gyüjtő, nem lehetnek elemei!"));
    EXPECT_EQ(components("A1"), 0);
    const auto kit = w.item("KIT");
    // The three accepted rows come back ordered by item code: A, A1, B.
    ASSERT_EQ(kit->Gyujto.Count(), 3);
    EXPECT_DOUBLE_EQ(kit->Gyujto.Items(0)->Mennyiseg, 0.13);   // A, by code
    EXPECT_DOUBLE_EQ(kit->Gyujto.Items(2)->Mennyiseg, 1e12);   // B
}

// With component quantities in hundredths, forty issues of one move exactly
// what one issue of forty moves, and the books add up.
TEST_F(GyujtoTest, FortyIssuesOfOneMoveWhatOneIssueOfFortyMoves)
{
    addItem("KIT", 3);
    // 0.125 A is refused first, so the kit holds 0.13 A and 1.5 B per unit.
    ASSERT_EQ(addComponent("KIT", "A", 0.125), QStringLiteral("A Mennyiség legfeljebb két tizedesjegyű lehet!"));
    ASSERT_EQ(addComponent("KIT", "A", 0.13), QString());
    ASSERT_EQ(addComponent("KIT", "B", 1.5), QString());
    // A box named KIT in warehouse 1. The lots are given as quantity and unit value: 12 A at 10
    // and 130 B at 30.
    const TRaktariHely box = w.position(1, "1", "KIT");
    w.addLot("A", box.GetCode(), 12, 10);
    w.addLot("B", box.GetCode(), 130, 30);
    const TRaktariHely oneByOne = TRaktariHely::CreateWorkSheet("MLAP", "EGYENKENT");
    const TRaktariHely allAtOnce = TRaktariHely::CreateWorkSheet("MLAP", "EGYBEN");

    // Each issue of one kit moves 0.13 A and 1.5 B, so forty of them move 5.20 A and 60 B. One
    // issue of forty must move the same amounts.
    for (int i = 0; i < 40; ++i)
        issue("KIT", box, oneByOne, 1);
    issue("KIT", box, allAtOnce, 40);

    // Hundredths turns a quantity into a whole count of hundredths, so 5.20 becomes 520. Summing
    // 0.13 forty times in floating point would drift, so the result is compared as whole
    // hundredths.
    EXPECT_EQ(Hundredths(w.stock(oneByOne.GetCode(), "A").mennyiseg), 520);
    EXPECT_EQ(Hundredths(w.stock(allAtOnce.GetCode(), "A").mennyiseg), 520);
    EXPECT_EQ(Hundredths(w.stock(oneByOne.GetCode(), "B").mennyiseg), 6000);
    EXPECT_EQ(Hundredths(w.stock(allAtOnce.GetCode(), "B").mennyiseg), 6000);
    // 41 rows match: one for each of the 40 single issues and one for the issue of forty.
    EXPECT_EQ(w.movements("FMOZGASKOD = 4 AND FANYAGKOD = 'A'").size(), 41u);
    EXPECT_EQ(Hundredths(w.stock(box.GetCode(), "A").mennyiseg), 160);   // 12 - 2 x 5.20
    EXPECT_EQ(Hundredths(w.stock(box.GetCode(), "B").mennyiseg), 1000);  // 130 - 2 x 60
    // Only the components arrive on the sheet; the collector itself gets no stock row there.
    EXPECT_FALSE(w.stock(oneByOne.GetCode(), "KIT").exists);
    ExpectStockSound(w.dm->conDB);
}

// A group change is refused while it would break a collector, naming the
// collector, the component or the stock in the way; the same through one
// item, a type and a group.
TEST_F(GyujtoTest, GroupChangesThatWouldBreakACollectorAreRefused)
{
    // gyBox is the box named GY. otherBox is named XGY, a name that ends with the collector's
    // code; the cases show that stock there does not count as stock in GY's box.
    const QString gyBox = w.position(1, "1", "GY").GetCode();
    const QString otherBox = w.position(1, "2", "XGY").GetCode();
    const auto nothing = [] {};
    // Each case gives a label, the stock it sets up, what is touched (an item, a type or a group),
    // the function it would switch to and the expected refusal. Going by the messages,
    // cfEgysegGyujto makes an item a collector, cfTevekenyseg makes it an activity and
    // cfRaktariTetel makes a collector stop being one.
    const struct {
        const char *label;
        std::function<void()> setUp;
        gyujto::Erintett erintett;
        int funkcio;
        QString message;   // empty: allowed
    } cases[] = {
        {"component into a collector group", nothing, gyujto::Erintett::Tetel("A"), cfEgysegGyujto,
         QStringLiteral("A(z) \"A\" tétel nem lehet gyüjtő, mert a(z) \"GY\" gyüjtő eleme!")},
        {"the type of a component", nothing, gyujto::Erintett::Tipus(1), cfEgysegGyujto,
         QStringLiteral("A(z) \"A\" tétel nem lehet gyüjtő, mert a(z) \"GY\" gyüjtő eleme!")},
        {"the group of a component", nothing, gyujto::Erintett::Csoport(1), cfEgysegGyujto,
         QStringLiteral("A(z) \"A\" tétel nem lehet gyüjtő, mert a(z) \"GY\" gyüjtő eleme!")},
        {"component to an activity", nothing, gyujto::Erintett::Tetel("A"), cfTevekenyseg, QString()},
        {"stock of its own", [&] { w.addLot("A1", w.position(2).GetCode(), 5, 10); },
         gyujto::Erintett::Tetel("A1"), cfEgysegGyujto,
         QStringLiteral("A(z) \"A1\" tétel nem lehet gyüjtő, mert saját készlete van: Mellékraktár [Sor:0001 "
                        "Oszlop:0001 Polc:0001], ") + FormatRate(5) + QStringLiteral("!")},
        {"stock on a work sheet", [&] { w.addLot("TEV", TRaktariHely::CreateWorkSheet("MLAP", "77").GetCode(), 1, 0); },
         gyujto::Erintett::Csoport(2), cfEgysegGyujto,
         QStringLiteral("A(z) \"TEV\" tétel nem lehet gyüjtő, mert saját készlete van: munkalap \"77\", ") +
             FormatRate(1) + QStringLiteral("!")},
        {"a stock row emptied", [&] { w.setStock(w.position(2).GetCode(), "A1", 0, 0); },
         gyujto::Erintett::Tetel("A1"), cfEgysegGyujto, QString()},
        {"collector with stock in its box", [&] { w.addLot("B", gyBox, 4, 30); }, gyujto::Erintett::Tetel("GY"),
         cfRaktariTetel,
         QStringLiteral("A(z) \"GY\" nem szűnhet meg gyüjtő lenni, amíg a dobozában készlet van: Főraktár "
                        "[Sor:0001 Oszlop:0001 Polc:0001 Doboz:GY], \"B\" ") + FormatRate(4) + QStringLiteral("!")},
        {"its group", [&] { w.addLot("B", gyBox, 4, 30); }, gyujto::Erintett::Csoport(3), cfTevekenyseg,
         QStringLiteral("A(z) \"GY\" nem szűnhet meg gyüjtő lenni, amíg a dobozában készlet van: Főraktár "
                        "[Sor:0001 Oszlop:0001 Polc:0001 Doboz:GY], \"B\" ") + FormatRate(4) + QStringLiteral("!")},
        {"into another collector group", [&] { w.addLot("B", gyBox, 4, 30); }, gyujto::Erintett::Tipus(3),
         cfEgysegGyujto, QString()},
        {"stock only in a box whose name ends with the code", [&] { w.addLot("A", otherBox, 4, 10); },
         gyujto::Erintett::Tetel("GY"), cfRaktariTetel, QString()},
        {"collector with empty boxes", nothing, gyujto::Erintett::Tetel("GY"), cfRaktariTetel, QString()},
        {"collector without components, stock in its box",
         [&] {
             // Stock is put in the box before the components are deleted. The box stock alone
             // still blocks the change.
             w.addLot("B", gyBox, 4, 30);
             w.exec("DELETE FROM TRAKTGYUJTO WHERE FGYUJTOKOD = 'GY'");
         },
         gyujto::Erintett::Tetel("GY"), cfRaktariTetel,
         QStringLiteral("A(z) \"GY\" nem szűnhet meg gyüjtő lenni, amíg a dobozában készlet van: Főraktár "
                        "[Sor:0001 Oszlop:0001 Polc:0001 Doboz:GY], \"B\" ") + FormatRate(4) + QStringLiteral("!")},
        {"stock of an item that is no component in the box", [&] { w.addLot("A1", gyBox, 2, 10); },
         gyujto::Erintett::Tetel("GY"), cfRaktariTetel,
         QStringLiteral("A(z) \"GY\" nem szűnhet meg gyüjtő lenni, amíg a dobozában készlet van: Főraktár "
                        "[Sor:0001 Oszlop:0001 Polc:0001 Doboz:GY], \"A1\" ") + FormatRate(2) + QStringLiteral("!")},
        {"component to an activity while its collector's box holds stock", [&] { w.addLot("B", gyBox, 4, 30); },
         gyujto::Erintett::Tetel("A"), cfTevekenyseg,
         QStringLiteral("A(z) \"A\" tétel nem lehet tevékenység, mert a(z) \"GY\" gyüjtő eleme, és a gyüjtő "
                        "dobozában készlet van: Főraktár [Sor:0001 Oszlop:0001 Polc:0001 Doboz:GY], \"B\" ") +
             FormatRate(4) + QStringLiteral("!")},
        {"the type of a component to an activity", [&] { w.addLot("B", gyBox, 4, 30); }, gyujto::Erintett::Tipus(1),
         cfTevekenyseg,
         QStringLiteral("A(z) \"A\" tétel nem lehet tevékenység, mert a(z) \"GY\" gyüjtő eleme, és a gyüjtő "
                        "dobozában készlet van: Főraktár [Sor:0001 Oszlop:0001 Polc:0001 Doboz:GY], \"B\" ") +
             FormatRate(4) + QStringLiteral("!")},
        {"the group of a component to an activity", [&] { w.addLot("B", gyBox, 4, 30); },
         gyujto::Erintett::Csoport(1), cfTevekenyseg,
         QStringLiteral("A(z) \"A\" tétel nem lehet tevékenység, mert a(z) \"GY\" gyüjtő eleme, és a gyüjtő "
                        "dobozában készlet van: Főraktár [Sor:0001 Oszlop:0001 Polc:0001 Doboz:GY], \"B\" ") +
             FormatRate(4) + QStringLiteral("!")},
        {"component to an activity, stock only in a box whose name ends with the code",
         [&] { w.addLot("B", otherBox, 4, 30); }, gyujto::Erintett::Tetel("A"), cfTevekenyseg, QString()},
        {"an activity stays one", [&] { w.addLot("B", gyBox, 4, 30); }, gyujto::Erintett::Csoport(2), cfTevekenyseg,
         QString()},
    };
    // Before each case, movements, stock and components are cleared and GY is rebuilt with 2 A and
    // 1 B. This keeps a setUp lambda from leaking into later cases.
    for (const auto &c : cases) {
        w.exec("DELETE FROM TANYAGMOZGAS");
        w.exec("DELETE FROM TKESZLET");
        w.exec("DELETE FROM TRAKTGYUJTO");
        w.exec("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('GY', 'A', 2)");
        w.exec("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('GY', 'B', 1)");
        c.setUp();
        EXPECT_EQ(hiba(c.erintett, c.funkcio), c.message) << c.label;
    }
}

// The collector quantities that give every component whole hundredths, and
// the message that names the first component that would get less.
TEST_F(GyujtoTest, CollectorQuantityMustGiveEveryComponentWholeHundredths)
{
    // Worked example: 0.5 of a kit with 0.13 A gives 0.065 A. For 0.13 × q to be whole hundredths,
    // q must be a multiple of 1.00. With 1.5 A and 0.25 B, q must be a multiple of 0.04. The
    // suggestions are the multiples just below and above q, leaving out 0: 3.5 gets 3.00 or 4.00,
    // while 0.5 gets only 1.00.
    const struct {
        std::vector<std::pair<const char *, double>> elemek;
        double mennyiseg;
        // The first component in list order that fails is named. At 0.03, A gets 0.045 and is
        // named. At 0.06, A gets a whole 0.09, so B's 0.015 is named.
        QString message;   // empty: allowed
    } cases[] = {
        {{{"A", 0.13}, {"B", 1.5}}, 0.5,
         QStringLiteral("A(z) \"KIT\" gyüjtő 0.50 mennyiségéből a(z) \"A\" elemre 0.065 jutna, de készlet csak egész "
                        "századokban mozgatható. A gyüjtő mennyisége 1.00 többszöröse lehet, például 1.00!")},
        {{{"A", 0.13}, {"B", 1.5}}, 3.5,
         QStringLiteral("A(z) \"KIT\" gyüjtő 3.50 mennyiségéből a(z) \"A\" elemre 0.455 jutna, de készlet csak egész "
                        "századokban mozgatható. A gyüjtő mennyisége 1.00 többszöröse lehet, például 3.00 vagy 4.00!")},
        {{{"A", 1.5}, {"B", 0.25}}, 0.03,
         QStringLiteral("A(z) \"KIT\" gyüjtő 0.03 mennyiségéből a(z) \"A\" elemre 0.045 jutna, de készlet csak egész "
                        "századokban mozgatható. A gyüjtő mennyisége 0.04 többszöröse lehet, például 0.04!")},
        {{{"A", 1.5}, {"B", 0.25}}, 0.06,
         QStringLiteral("A(z) \"KIT\" gyüjtő 0.06 mennyiségéből a(z) \"B\" elemre 0.015 jutna, de készlet csak egész "
                        "századokban mozgatható. A gyüjtő mennyisége 0.04 többszöröse lehet, például 0.04 vagy 0.08!")},
        {{{"A", 0.13}, {"B", 1.5}}, 1, QString()},
        {{{"A", 0.13}, {"B", 1.5}}, 3, QString()},
        {{{"A", 1.5}, {"B", 0.2}}, 0.5, QString()},
        {{{"A", 1.5}, {"B", 0.25}}, 0.04, QString()},
        {{{"A", 0.01}}, 0.01, QStringLiteral("A(z) \"KIT\" gyüjtő 0.01 mennyiségéből a(z) \"A\" elemre 0.0001 jutna, "
                                             "de készlet csak egész századokban mozgatható. A gyüjtő mennyisége 1.00 "
                                             "többszöröse lehet, például 1.00!")},
        {{{"A", 2}, {"B", 1}}, 0.07, QString()},
        {{{"A", 0.13}}, 0, QString()},   // refused as a quantity elsewhere
        {{}, 0.5, QString()},            // nothing loaded
    };
    for (const auto &c : cases) {
        // Builds an in-memory KIT on every pass, so its components are exactly c.elemek. Each
        // component's Mennyiseg is set to its per-unit quantity in the kit.
        TTorzsElem kit(QStringLiteral("KIT"), &w.lists.partners, &w.lists.csoportok, &w.lists.tipusok, &w.lists.afak,
                       &w.lists.tulajdonsagok);
        for (const auto &[code, qty] : c.elemek) {
            auto elem = w.item(QString::fromLatin1(code));
            elem->Mennyiseg = qty;
            kit.Gyujto.AddItem(elem);
        }
        // A pure check that reads nothing from the database.
        EXPECT_EQ(gyujto::MozgatottMennyisegHiba(kit, c.mennyiseg), c.message) << c.mennyiseg;
    }
}

// The engine refuses 0,5 of a kit with 0,13 screws per unit for every code
// before anything is written, whether the components were loaded before the
// movement was built or (a posting) only before it runs; 1 kit and 0,5 of a
// kit whose components split into hundredths move exactly, at the received
// value.
TEST_F(GyujtoTest, EngineRefusesAFractionThatSplitsAComponentsHundredth)
{
    addItem("KIT", 3);
    addItem("FEL", 3);
    ASSERT_EQ(addComponent("KIT", "A", 0.13), QString());
    ASSERT_EQ(addComponent("KIT", "B", 1.5), QString());
    ASSERT_EQ(addComponent("FEL", "A", 0.2), QString());
    ASSERT_EQ(addComponent("FEL", "B", 1.5), QString());
    // p1 and p2 are boxes named KIT in warehouses 1 and 2.
    const TRaktariHely p1 = w.position(1, "1", "KIT"), p2 = w.position(2, "1", "KIT");
    // Exactly two kits' worth: 2 × 0.13 A and 2 × 1.5 B.
    w.addLot("A", p1.GetCode(), 0.26, 10);
    w.addLot("B", p1.GetCode(), 3, 30);
    const QString refused =
        QStringLiteral("A(z) \"KIT\" gyüjtő 0.50 mennyiségéből a(z) \"A\" elemre 0.065 jutna, de készlet csak egész "
                       "századokban mozgatható. A gyüjtő mennyisége 1.00 többszöröse lehet, például 1.00!");
    // A snapshot of every movement and stock row in a fixed order. Comparing snapshots before and
    // after proves nothing was written.
    const auto tables = [&] {
        return SelectedRows(w.dm->conDB, QStringLiteral("SELECT * FROM TANYAGMOZGAS ORDER BY FAZONOSITO")) +
               SelectedRows(w.dm->conDB, QStringLiteral("SELECT * FROM TKESZLET ORDER BY FKTGH, FANYAGKOD"));
    };
    const QDateTime today(appclock::today(), QTime(0, 0));
    // Each movement code with its source and target positions; rmkBeerkezes has neither.
    const struct {
        quint8 kod;
        const TRaktariHely *rol, *re;
    } codes[] = {{rmkBeerkezes, nullptr, nullptr}, {rmkBeerkKonyveles, nullptr, &p2}, {rmkKiadas, &p1, &p2},
                 {rmkVisszavet, &p1, &p2},         {rmkSelejtezes, &p1, nullptr},     {rmkTobblet, nullptr, &p2},
                 {rmkHiany, &p1, nullptr},         {rmkNyito, nullptr, &p2}};
    // Two paths are tried for each code. First, with components already loaded, Create itself
    // throws the refusal. Second, an item with no components passes Create, then LoadGyujto loads
    // them, so the refusal has to come when the movement runs.
    for (const auto &c : codes) {
        const QStringList before = tables();
        auto kit = w.item("KIT");
        // DefBeszar is the value per unit used by the codes that take it; the FEL move below
        // checks it.
        kit->DefBeszar = 1000;
        EXPECT_EQ(errorOf([&] {
                      db::Transaction tr(w.dm->conDB);
                      TRaktariAnyagMozgasAkcio::Create(c.kod, kit, c.rol, c.re, 0.5, nullptr, today, QString());
                  }),
                  refused)
            << int(c.kod);
        // Components loaded only after the movement was built.
        auto bare = w.item("KIT");
        bare->Gyujto.Clear();
        bare->DefBeszar = 1000;
        auto m = TRaktariAnyagMozgasAkcio::Create(c.kod, bare, c.rol, c.re, 0.5, nullptr, today, QString());
        bare->LoadGyujto(w.dm->stmt("qRaktGyujtoRaktkod"), w.dm->stmt("qTorzsRaktKod"),
                         w.dm->stmt("qTulajErtekekRaktKod"));
        TMozgasokArray ids;
        // For rmkBeerkezes the bare movement is built but never run.
        if (c.kod != rmkBeerkezes) {   // a receipt records the collector itself
            EXPECT_EQ(errorOf([&] { runInTransaction(*w.dm, *m, false, 1, ids); }), refused) << int(c.kod);
        }
        EXPECT_EQ(tables(), before) << int(c.kod);
        ExpectStockSound(w.dm->conDB);
    }

    // Whole hundredths move exactly; 0,5 FEL at 1000 is worth 500,00 in stock.
    const TRaktariHely fel = w.position(1, "1", "FEL");
    const struct {
        const char *code;
        double qty;
        const TRaktariHely *rol, *re;
        double a, b;
    } moves[] = {{"FEL", 0.5, nullptr, &fel, 0.1, 0.75}, {"KIT", 1, &p1, &p2, 0.13, 1.5}};
    for (const auto &c : moves) {
        auto item = w.item(c.code);
        item->DefBeszar = 1000;
        // With no source, the FEL move is an rmkTobblet into the FEL box; the KIT move is an issue
        // from p1 to p2.
        auto m = TRaktariAnyagMozgasAkcio::Create(c.rol ? rmkKiadas : rmkTobblet, item, c.rol, c.re, c.qty, nullptr,
                                                  today, QString());
        TMozgasokArray ids;
        runInTransaction(*w.dm, *m, false, 1, ids);
        EXPECT_EQ(Hundredths(w.stock(c.re->GetCode(), "A").mennyiseg), Hundredths(c.a)) << c.code;
        EXPECT_EQ(Hundredths(w.stock(c.re->GetCode(), "B").mennyiseg), Hundredths(c.b)) << c.code;
        ExpectStockSound(w.dm->conDB);
    }
    // The collector's value is spread over its components: 0.5 × 1000 = 500, within 1e-4.
    EXPECT_NEAR(w.stock(fel.GetCode(), "A").ertek + w.stock(fel.GetCode(), "B").ertek, 500, 1e-4);
    // An issue keeps the source's unit values: 0.13 × 10 + 1.5 × 30 = 46.30.
    EXPECT_NEAR(w.stock(p2.GetCode(), "A").ertek + w.stock(p2.GetCode(), "B").ertek, 0.13 * 10 + 1.5 * 30, 1e-9);
}

// A movement of a collector that fails on one of its components names the
// collector and the component; database errors keep their own text.
TEST_F(GyujtoTest, AComponentThatFailsIsNamed)
{
    // GY boxes in warehouses 1 and 2.
    const TRaktariHely box = w.position(1, "1", "GY"), other = w.position(2, "1", "GY");
    // Issuing 1 GY needs 1 B, and there is none in the box.
    w.addLot("A", box.GetCode(), 2, 10);   // no B in the box
    const QDateTime today(appclock::today(), QTime(0, 0));
    auto m = TRaktariAnyagMozgasAkcio::Create(rmkKiadas, w.item("GY"), &box, &other, 1, nullptr, today, QString());
    TMozgasokArray ids;
    // The component's own error text follows a prefix that names the collector and the component.
    EXPECT_EQ(errorOf([&] { runInTransaction(*w.dm, *m, false, 1, ids); }),
              QStringLiteral("A(z) \"GY\" gyüjtő \"B\" eleme: Nincs ilyen tétel a kijelölt raktári helyen:\"") +
                  box.GetText() + QStringLiteral("\"!"));
    // Type 2 makes A an activity, so a movement of A is refused.
    w.exec("UPDATE TTORZS SET FCSOPTIP = 2 WHERE FRAKTKOD = 'A'");   // an activity now
    // GY is reloaded after the update so that its component A is read with type 2.
    auto gy = w.item("GY");
    auto moved = TRaktariAnyagMozgasAkcio::Create(rmkKiadas, gy, &box, &other, 1, nullptr, today, QString());
    EXPECT_EQ(errorOf([&] { runInTransaction(*w.dm, *moved, false, 1, ids); }),
              QStringLiteral("A(z) \"GY\" gyüjtő \"A\" eleme: Mozgás a speciális tevékenységeknél nem értelmezhető"));
    w.exec("UPDATE TTORZS SET FCSOPTIP = 1 WHERE FRAKTKOD = 'A'");
    // Neither failed run changed the stock: A is still 2 in the box.
    EXPECT_EQ(w.stock(box.GetCode(), "A").mennyiseg, 2);
    ExpectStockSound(w.dm->conDB);
}

// Kits issued to a work sheet lie there as loose components, and their return
// brings back the make-up as it is then: while a sheet holds components, the
// make-up stays, the collector stays, and no component becomes an activity.
// So what went out comes back whole, and the sheet is left empty.
TEST_F(GyujtoTest, KitsOnAWorkSheetComeBackWithTheMakeUpTheyWentOutWith)
{
    const TRaktariHely box = w.position(1, "1", "GY");
    const TRaktariHely sheet = TRaktariHely::CreateWorkSheet("MLAP", "ML");
    w.addLot("A", box.GetCode(), 4, 10);
    w.addLot("B", box.GetCode(), 2, 10);
    // Two GY kits take 4 A and 2 B, which empties the box; on the sheet they lie as loose
    // components.
    issue("GY", box, sheet, 2);
    ASSERT_EQ(Hundredths(w.stock(box.GetCode(), "A").mennyiseg), 0);
    // The text for A's 4 units on the sheet, which both messages below contain.
    const QString onSheet = QStringLiteral("munkalap \"ML\", \"A\" ") + FormatRate(4);

    // While components of GY lie on a sheet, its make-up may not change, and GY may not be
    // deleted.
    EXPECT_EQ(gyujto::ElemValtozasHiba(*w.dm, "GY"),
              QStringLiteral("A(z) \"GY\" gyüjtő elemei nem változhatnak, amíg munkalapon készlet van belőlük: ") +
                  onSheet + "!");
    EXPECT_EQ(gyujto::TorlesHiba(*w.dm, "GY", "Tétel GY"),
              QStringLiteral("A(z) \"Tétel GY\" nem törölhető, mert használatban van: a munkalapon lévő eleme (") +
                  onSheet + ").");
    EXPECT_EQ(hiba(gyujto::Erintett::Tetel("B"), cfTevekenyseg),
              QStringLiteral("A(z) \"B\" tétel nem lehet tevékenység, mert a(z) \"GY\" gyüjtő eleme, és munkalapon "
                             "készlet van belőle: munkalap \"ML\", \"B\" ") + FormatRate(2) + "!");
    // A1 is no component, so the sheet stock does not block it.
    EXPECT_EQ(hiba(gyujto::Erintett::Tetel("A1"), cfTevekenyseg), QString());   // no component

    // The return is booked on the collector, using the make-up it has now, 2 A and 1 B each.
    auto back = TRaktariAnyagMozgasAkcio::Create(rmkVisszavet, w.item("GY"), &sheet, &box, 2, nullptr,
                                                 QDateTime(appclock::today(), QTime(0, 0)), QString());
    TMozgasokArray ids;
    runInTransaction(*w.dm, *back, true, 1, ids);   // at the issue price less 0 %
    for (const char *elem : {"A", "B"})
        EXPECT_EQ(Hundredths(w.stock(sheet.GetCode(), elem).mennyiseg), 0) << elem;
    // 400 and 200 hundredths: all 4 A and 2 B are back, and the sheet is empty.
    EXPECT_EQ(Hundredths(w.stock(box.GetCode(), "A").mennyiseg), 400);
    EXPECT_EQ(Hundredths(w.stock(box.GetCode(), "B").mennyiseg), 200);
    ExpectStockSound(w.dm->conDB);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt classes need the application object to exist before any test runs.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
