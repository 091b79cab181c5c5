// The two sides of a rule about a thing's use never both commit, in either
// order: the guarded master-data change (its row locked, its check and its
// write in one UseGuardTransaction, as the editors write after their
// question) and the work that creates the use (a movement, the settings'
// save, an item's save) on another connection in another thread, the first
// side written but not committed while the second runs. The second runs again
// until the first has ended, and then sees it.

#include "support/stock/engine_support.h"
#include "support/stock/secondstorekeeper.h"

#include "core/masterdataobjects.h"
#include "core/masterdatalock.h"
#include "core/useguard.h"
#include "platform/clock.h"

#include <QApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

const QString P1 = QStringLiteral("0001000100010001");
const QString kUser = QStringLiteral("ugyintezo");
const QString kMellekraktarIsCostCentre = QStringLiteral(
    "A(z) \"Mellékraktár\" típusát időközben valaki más megváltoztatta: már nem raktár, hanem költséghely. A raktári "
    "mozgás nem lett rögzítve; a lista újratöltődik, válasszon újra!");
const QString kSupplierIsCustomer = QStringLiteral(
    "A(z) \"Új szállító\" partnert időközben valaki más vevővé változtatta, ezért nem lehet beszállító vagy gyártó.");

template <class List> auto byName(TDM &dm, const char *table, const QString &name)
{
    List list;
    list.LoadFromDB(dm.stmt(QString::fromLatin1(table)));
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i)->Name == name)
            return list.Items(i);
    ADD_FAILURE() << "no " << name.toStdString();
    return decltype(list.Items(0))();
}

// What the place editor writes after its question, inside the caller's
// guarded transaction on dm: its row locked, the check of the uses, the row.
void retypePlace(TDM &dm, const QString &name, quint8 tipus)
{
    const auto place = byName<TAltKtghList>(dm, "tKoltseghelyek", name);
    place->Tipus = tipus;
    LockUnchangedRow(*place, dm.stmt("qKtghIdo"));
    place->CheckTypeChange(dm.stmt("qKtghTipus"), dm.stmt("qKtghKeszletDb"), dm.stmt("qKtghMozgasDb"),
                           dm.stmt("qKtghBeallit"));
    place->SaveToDB(dm.stmt("iKoltseghely"), dm.stmt("uKoltseghely"), dm.stmt("qKtghAzon"), true, kUser,
                    &dm.stmt("qKtghIdo"));
}

// The same for the partner editor.
void retypePartner(TDM &dm, const QString &name, quint8 tipus)
{
    const auto partner = byName<TPartnerList>(dm, "tPartnerek", name);
    partner->Tipus = tipus;
    LockUnchangedRow(*partner, dm.stmt("qPartnerIdo"));
    partner->CheckTypeChange(dm.stmt("qPartnerTipus"), dm.stmt("qPartnerTorzsDb"));
    partner->SaveToDB(dm.stmt("iPartnerek"), dm.stmt("uPartnerek"), dm.stmt("qPartnerekAzon"), true, kUser,
                      &dm.stmt("qPartnerIdo"));
}

// One side of a rule: what it does on a data module (with the lists that
// client loaded), in the transaction the caller holds.
using Work = std::function<void(TDM &, MasterLists &)>;
// How a window runs a use: in its transaction, again while it meets a change in flight.
using Runner = void (*)(db::Connection &, const std::function<void()> &);
const Runner kAsMovement = &engine::RunMovementTransaction;
const Runner kAsGuardedSave = static_cast<Runner>(&useguard::Run);

struct RuleCase {
    const char *label;
    std::function<void()> prepare;
    Work change;                   // the guarded master-data change, as its editor writes it
    Runner runUse;                 // how the use runs
    Work use;                      // the work that creates the use
    QString useRefused;            // the use's refusal when the change went first
    QString changeRefused;         // the change's refusal when the use went first
    QString stored;                // a select of one figure the change writes
    int before;                    // its value before (and after any refusal)
};

class UseGuardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_world = std::make_unique<StockWorld>(QStringLiteral("useguard"));
        w().exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Új szállító', 1)");
        w().exec("UPDATE TPARTNEREK SET FAZONOSITO = 8 WHERE FNEV = 'Új szállító'");
        w().lists.load(*w().dm);
        s_clerk = s_world->openSecond();
    }
    static void TearDownTestSuite()
    {
        s_clerk.reset();
        s_world.reset();
    }
    void SetUp() override
    {
        w().exec("DELETE FROM TANYAGMOZGAS");
        w().exec("DELETE FROM TKESZLET");
        w().exec("DELETE FROM TBEALLIT");
        w().exec("INSERT INTO TBEALLIT (FCEGNEV) VALUES ('Cég')");
        w().exec("UPDATE TTORZS SET FBESZALLITO = 7, FGYARTO = 7");
        // A place or partner a case deleted comes back with its key.
        w().exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) SELECT 'Mellékraktár', 1 FROM RDB$DATABASE WHERE NOT "
                 "EXISTS (SELECT 1 FROM TKOLTSEGHELYEK WHERE FNEV = 'Mellékraktár')");
        w().exec("UPDATE TKOLTSEGHELYEK SET FAZONOSITO = 2 WHERE FNEV = 'Mellékraktár'");
        w().exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) SELECT 'Új szállító', 1 FROM RDB$DATABASE WHERE NOT "
                 "EXISTS (SELECT 1 FROM TPARTNEREK WHERE FNEV = 'Új szállító')");
        w().exec("UPDATE TPARTNEREK SET FAZONOSITO = 8 WHERE FNEV = 'Új szállító'");
        w().exec("UPDATE TKOLTSEGHELYEK SET FTIPUS = 1");
        w().exec("UPDATE TPARTNEREK SET FTIPUS = 1");
    }

    static StockWorld &w() { return *s_world; }
    static int figure(const QString &sql)
    {
        db::Statement q(w().dm->conDB, sql);
        q.open();
        const int n = q.eof() ? -1 : q.field(0).asInteger();
        q.close();
        return n;
    }

    // A movement as the stock windows run it, in the data module's transaction.
    static Work movement(quint8 code, const char *anyag, double price, int from, int to,
                         const QString &partner = QString())
    {
        return [=](TDM &dm, MasterLists &lists) {
            auto item = w().item(QString::fromLatin1(anyag), &dm, &lists);
            item->DefBeszar = price;
            const auto place = [&](int n) {
                return TRaktariHely(lists.ktghk.FindItem(QString::number(n)), QStringLiteral("1"),
                                    QStringLiteral("1"), QStringLiteral("1"), QString());
            };
            const std::optional<TRaktariHely> rol = from ? std::optional(place(from)) : std::nullopt;
            const std::optional<TRaktariHely> re = to ? std::optional(place(to)) : std::nullopt;
            auto m = TRaktariAnyagMozgasAkcio::Create(code, item, rol ? &*rol : nullptr, re ? &*re : nullptr, 2,
                                                      lists.partners.FindItem(partner),
                                                      QDateTime(appclock::today(), QTime(0, 0)), QStringLiteral("D"));
            TMozgasokArray ids;
            m->Run(dm.stmt("qRaktGyujtoRaktkod"), dm.stmt("qTorzsRaktKod"), dm.stmt("qTulajErtekekRaktKod"),
                   QStringLiteral("raktaros"), false, code == rmkBeerkezes ? 0 : 1, ids);
        };
    }

    static std::vector<RuleCase> cases();

    static inline std::unique_ptr<StockWorld> s_world;
    static inline std::unique_ptr<TDM> s_clerk;
};

const QString kTypeOfSide = QStringLiteral("SELECT FTIPUS FROM TKOLTSEGHELYEK WHERE FNEV = 'Mellékraktár'");
const QString kTypeOfNew = QStringLiteral("SELECT FTIPUS FROM TPARTNEREK WHERE FNEV = 'Új szállító'");
const QString kSideCount = QStringLiteral("SELECT COUNT(*) FROM TKOLTSEGHELYEK WHERE FNEV = 'Mellékraktár'");
const QString kNewCount = QStringLiteral("SELECT COUNT(*) FROM TPARTNEREK WHERE FNEV = 'Új szállító'");

QString placeInUse(const QString &uses)
{
    return QStringLiteral("A(z) \"Mellékraktár\" típusa nem változtatható meg, mert használatban van: %1.").arg(uses);
}

std::vector<RuleCase> UseGuardTest::cases()
{
    const Work sideToCostCentre = [](TDM &dm, MasterLists &) {
        retypePlace(dm, QStringLiteral("Mellékraktár"), khKoltseghely);
    };
    const Work newSupplierToCustomer = [](TDM &dm, MasterLists &) {
        retypePartner(dm, QStringLiteral("Új szállító"), ptVevo);
    };
    const Work deleteSide = [](TDM &dm, MasterLists &) {
        const auto place = byName<TAltKtghList>(dm, "tKoltseghelyek", QStringLiteral("Mellékraktár"));
        LockRow(*place, dm.stmt("qKtghIdo"));
        place->CheckNotInUse(dm.stmt("qKtghKeszletDb"), dm.stmt("qKtghMozgasDb"), dm.stmt("qKtghBeallit"));
        place->DeleteFromDB(dm.stmt("dKoltseghelyek"));
    };
    const Work deleteNewSupplier = [](TDM &dm, MasterLists &) {
        const auto partner = byName<TPartnerList>(dm, "tPartnerek", QStringLiteral("Új szállító"));
        LockRow(*partner, dm.stmt("qPartnerIdo"));
        partner->CheckNotInUse(dm.stmt("qPartnerMozgasDb"), dm.stmt("qPartnerTorzsDb"));
        partner->DeleteFromDB(dm.stmt("dPartnerek"));
    };
    const int newSupplier = figure("SELECT FAZONOSITO FROM TPARTNEREK WHERE FNEV = 'Új szállító'");
    return {
        {"place retype vs. surplus into it", [] {}, sideToCostCentre, kAsMovement,
         movement(rmkTobblet, "A1", 10, 0, 2), kMellekraktarIsCostCentre,
         placeInUse("1 készletsor, 1 anyagmozgás"), kTypeOfSide, 1},
        {"place retype vs. a collector's surplus into it", [] {}, sideToCostCentre, kAsMovement,
         movement(rmkTobblet, "GY", 50, 0, 2), kMellekraktarIsCostCentre,
         placeInUse("2 készletsor, 2 anyagmozgás"), kTypeOfSide, 1},
        {"place retype vs. a transfer into it", [] { w().addLot("A1", P1, 5, 10); }, sideToCostCentre,
         kAsMovement, movement(rmkKiadas, "A1", 0, 1, 2), kMellekraktarIsCostCentre,
         placeInUse("1 készletsor, 1 anyagmozgás"), kTypeOfSide, 1},
        {"place retype vs. the settings' default warehouse", [] {}, sideToCostCentre, kAsGuardedSave,
         // What the settings' save writes (its own check runs in its window).
         [](TDM &dm, MasterLists &) { dm.conDB.executeImmediate("UPDATE TBEALLIT SET FDEFRAKTAR = 2"); },
         QString(), placeInUse("a beállítások alapértelmezett raktára"), kTypeOfSide, 1},
        {"place delete vs. surplus into it", [] {}, deleteSide, kAsMovement,
         movement(rmkTobblet, "A1", 10, 0, 2),
         QStringLiteral("A(z) \"Mellékraktár\" költséghelyet vagy raktárat időközben valaki más törölte. A raktári "
                        "mozgás nem lett rögzítve; a lista újratöltődik, válasszon újra!"),
         QStringLiteral("A(z) \"Mellékraktár\" nem törölhető, mert használatban van: 1 készletsor, 1 anyagmozgás."),
         kSideCount, 1},
        {"partner delete vs. a goods receipt from it", [] {}, deleteNewSupplier, kAsMovement,
         movement(rmkBeerkezes, "A1", 10, 0, 0, QString::number(newSupplier)), QStringLiteral("A(z) \"Új szállító\" partnert időközben valaki más törölte. A raktári mozgás nem lett "
                        "rögzítve; a lista újratöltődik, válasszon újra!"),
         QStringLiteral("A(z) \"Új szállító\" nem törölhető, mert használatban van: 1 anyagmozgás."), kNewCount, 1},
        {"partner retype vs. a goods receipt from it", [] {}, newSupplierToCustomer, kAsMovement,
         movement(rmkBeerkezes, "A1", 10, 0, 0, QString::number(newSupplier)), kSupplierIsCustomer + QStringLiteral(" A raktári mozgás nem lett rögzítve; a lista újratöltődik, válasszon "
                                              "újra!"),
         QString(), kTypeOfNew, 1},
        {"partner retype vs. an item naming it as supplier",
         [] {}, newSupplierToCustomer, kAsGuardedSave,
         [newSupplier](TDM &dm, MasterLists &lists) {
             auto item = w().item(QStringLiteral("A1"), &dm, &lists);
             item->Beszallito = lists.partners.FindItem(QString::number(newSupplier));
             TTorzsSaveCheck check;
             check.PartnerTipusQ = &dm.stmt("qPartnerTipus");
             item->SaveToDB(dm.stmt("iTorzs"), dm.stmt("uTorzs"), dm.stmt("qTorzsRaktKod"), dm.stmt("iTulajErtek"),
                            dm.stmt("uTulajErtek"), dm.stmt("qTulajErtekAzon"), true, nullptr, QStringLiteral("x"),
                            &check);
         },
         QStringLiteral("A(z) „Beszállító” mező: ") + kSupplierIsCustomer
             + QStringLiteral(" A törzstétel nem lett mentve; a partnerek listája újratöltődik."),
         QStringLiteral("A(z) \"Új szállító\" típusa nem változtatható meg, mert használatban van: 1 törzstétel "
                        "szállítóként vagy gyártóként."),
         kTypeOfNew, 1},
    };
}

} // namespace

const QString kStockHeld = QStringLiteral("SELECT COUNT(*) FROM TKESZLET");

// The change written, not committed: the use runs again while it is in
// flight (nothing waits on the server), then reads what the change committed
// and is refused, writing nothing.
TEST_F(UseGuardTest, AUseRunsAgainWhileAChangeIsInFlightAndIsThenRefused)
{
    for (const RuleCase &c : cases()) {
        if (c.useRefused.isEmpty())
            continue;   // the settings' save is run by its window (the settings window's tests)
        SCOPED_TRACE(c.label);
        SetUp();
        c.prepare();
        const int movements = figure("SELECT COUNT(*) FROM TANYAGMOZGAS");
        const int stockRows = figure(kStockHeld);
        {
            SecondStorekeeper user(w());
            UseGuardTransaction change(*s_clerk);
            MasterLists clerkLists;
            c.change(*s_clerk, clerkLists);
            user.start([&](TDM &dm, MasterLists &lists) { c.runUse(dm.conDB, [&] { c.use(dm, lists); }); });
            QThread::msleep(300);
            EXPECT_FALSE(user.ended());
            change.commit();
            user.join();
            EXPECT_EQ(user.error(), c.useRefused);
            EXPECT_EQ(figure("SELECT COUNT(*) FROM TANYAGMOZGAS"), movements);
            EXPECT_EQ(figure(kStockHeld), stockRows);
        }
        EXPECT_NE(figure(c.stored), c.before);
        ExpectStockSound(w().dm->conDB);
    }
}

// The use written, not committed: the change runs again while it is in
// flight, then sees the use and is refused. A change that reads nothing the
// use wrote (a partner's kind against a goods receipt) goes through at once.
TEST_F(UseGuardTest, AChangeRunsAgainWhileAUseIsInFlightAndIsThenRefused)
{
    for (const RuleCase &c : cases()) {
        SCOPED_TRACE(c.label);
        SetUp();
        c.prepare();
        {
            SecondStorekeeper clerk(w());
            db::Transaction use(w().dm->conDB);
            c.use(*w().dm, w().lists);
            clerk.start([&](TDM &dm, MasterLists &lists) { useguard::Run(dm, [&] { c.change(dm, lists); }); });
            QThread::msleep(300);
            EXPECT_EQ(clerk.ended(), c.changeRefused.isEmpty());
            use.commit();
            clerk.join();
            EXPECT_EQ(clerk.error(), c.changeRefused);
        }
        EXPECT_EQ(figure(c.stored), c.changeRefused.isEmpty() ? ptVevo : c.before);
        ExpectStockSound(w().dm->conDB);
    }
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
