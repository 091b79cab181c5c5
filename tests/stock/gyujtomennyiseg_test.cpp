// A collector moves in every stock window only in quantities that give each of
// its components whole hundredths: a fraction that would not (0,5 of a kit
// with 0,13 screws in one) is refused with the field focused before anything
// is written, one that does (0,5 with 1,5 and 0,2 per unit) moves its
// components exactly, and what is booked into stock is worth what was
// received. The posting windows refuse a stored line of such a fraction.
//
// KIT: 0,13 CS and 1,5 AN per unit; FEL: 1,5 AN and 0,2 CS per unit. CS costs
// 10, AN 30.

#include "stockwindow_fixture.h"

#include "stock/frmarubeerkezes.h"
#include "stock/frmarubeerkkonyvel.h"
#include "stock/frmarubeerkkonyvellista.h"
#include "stock/frmathelyezesrakthelykozott.h"
#include "stock/frmkiadasmunkalapra.h"
#include "stock/frmleltarhiany.h"
#include "stock/frmleltarinyito.h"
#include "stock/frmleltartobblet.h"
#include "stock/frmnyitokonyvel.h"
#include "stock/frmselejtezes.h"
#include "stock/frmvisszavetmunkalaprol.h"
#include "support/recordingdialogs.h"

#include <QComboBox>
#include <QPushButton>

#include <functional>

namespace {

const QString kRefused = QStringLiteral(
    "A(z) \"KIT\" gyüjtő 0,50 mennyiségéből a(z) \"CS\" elemre 0,065 jutna, de készlet csak egész századokban "
    "mozgatható. A gyüjtő mennyisége 1,00 többszöröse lehet, például 1,00!");

class GyujtoMennyisegTest : public StockWindowTest {
protected:
    static void SetUpTestSuite()
    {
        StockWindowTest::SetUpTestSuite();
        for (const auto &[code, tipus, price] : {std::tuple{"CS", 1, 10}, {"AN", 1, 30}, {"KIT", 3, 0}, {"FEL", 3, 0}})
            w().exec(QStringLiteral("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, "
                                    "FAFATIPUS, FDEFBESZAR, FEGYSEG) VALUES ('%1', 'R-%1', 'Tétel %1', 7, 7, %2, 1, "
                                    "%3, 'DB')")
                         .arg(QLatin1String(code))
                         .arg(tipus)
                         .arg(price));
        for (const auto &[gyujto, tetel, qty] :
             {std::tuple{"KIT", "CS", "0.13"}, {"KIT", "AN", "1.5"}, {"FEL", "AN", "1.5"}, {"FEL", "CS", "0.2"}})
            w().exec(QStringLiteral("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('%1', '%2', "
                                    "%3)")
                         .arg(QLatin1String(gyujto), QLatin1String(tetel), QLatin1String(qty)));
    }

    static QString box(const QString &code) { return w().position(1, "1", code).GetCode(); }
    static QString workSheet() { return TRaktariHely::CreateWorkSheet("MLAP", "123").GetCode(); }
    // Two units of the collector's components, lying at ktgh.
    static void twoUnits(const QString &code, const QString &ktgh)
    {
        w().addLot("AN", ktgh, 3, 30);
        w().addLot("CS", ktgh, code == QLatin1String("KIT") ? 0.26 : 0.4, 10);
    }
    static QStringList tables()
    {
        return SelectedRows(DM->conDB, QStringLiteral("SELECT * FROM TANYAGMOZGAS ORDER BY FAZONOSITO")) +
               SelectedRows(DM->conDB, QStringLiteral("SELECT * FROM TKESZLET ORDER BY FKTGH, FANYAGKOD"));
    }
    // The sum of the quantities, and of quantity times price, of the rows of a code and an item.
    static std::pair<double, double> booked(int kod, const char *anyag)
    {
        double q = 0, v = 0;
        for (const MovementRow &r : w().movements(QStringLiteral("FMOZGASKOD = %1 AND FANYAGKOD = '%2'")
                                                      .arg(kod)
                                                      .arg(QLatin1String(anyag)))) {
            q += r.mennyiseg;
            v += r.mennyiseg * r.nettoar;
        }
        return {q, v};
    }
    // An unposted line of 0,5 of the collector at 1000, as a window recorded it before.
    static int storedLine(int kod, const QString &code, const QString &re)
    {
        w().exec(QStringLiteral("INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FANYAGNEV, FNETTOAR, "
                                "FEGYSEG, FMENNYISEG, FKTGH_ROL, FKTGH_RE, FCEG, FBIZONYLATSZAM, FELOZMENY, FKONYVELVE, "
                                "FUSER, FIDO, FFIFO) VALUES (CURRENT_TIMESTAMP, %1, '%2', 'Tétel %2', 1000, 'DB', 0.5, "
                                "'', '%3', 7, 'SZ-1', 0, 0, 'tellam', CURRENT_TIMESTAMP, 0)")
                     .arg(kod)
                     .arg(code, re));
        return w().movements().back().azonosito;
    }
    static double stockValue(const QString &ktgh)
    {
        return w().stock(ktgh, "AN").ertek + w().stock(ktgh, "CS").ertek;
    }

    // The window with the work sheet (when given), the item and 0,5 entered.
    template <class Window>
    static std::unique_ptr<Window> itemEntered(const QString &code, const QString &munkalap = QString())
    {
        auto window = openWindow<Window>();
        if (!munkalap.isEmpty())
            edit(window.get(), "ed_Munkalap")->setText(munkalap);
        edit(window.get(), "ed_RaktKod")->setText(code);
        window->ed_RaktKodExit();
        edit(window.get(), "ed_Mennyiseg")->setText(QStringLiteral("0,5"));
        return window;
    }
    static void typedPosition(QWidget *window)
    {
        for (const char *name : {"ed_Sor", "ed_Oszlop", "ed_Polc"})
            edit(window, name)->setText(QStringLiteral("1"));
    }
};

// One stock window with 0,5 of a collector in it, OK pressed. Afterwards the
// window is checked: refused with the focus in the quantity field and the
// text kept, or done.
struct WindowCase {
    const char *name;
    QString done;
    int kod;                                     // the movement code of the component rows
    std::function<QString(const QString &)> source;   // where two units lie before, empty: nowhere
    std::function<QString(const QString &)> target;   // where the components go, empty: nowhere
    std::function<std::unique_ptr<TfrmRaktariMozgas>(const QString &)> ok;
    int questions = 0;   // asked before the movement, answered Yes
};

TEST_F(GyujtoMennyisegTest, EveryStockWindowRefusesAFractionThatSplitsAHundredth)
{
    const auto none = [](const QString &) { return QString(); };
    const auto inBox = [](const QString &code) { return box(code); };
    const WindowCase cases[] = {
        {"surplus", "A leltártöbblet rögzítése megtörtént...", rmkTobblet, none, inBox,
         [](const QString &code) {
             auto window = itemEntered<TfrmLeltarTobblet>(code);
             typedPosition(window.get());
             edit(window.get(), "ed_NettoAr")->setText(QStringLiteral("1000"));
             window->btn_OkClick();
             return window;
         }},
        {"opening entry", "A leltári nyitó tétel rögzítése megtörtént...", rmkNyito, none, none,
         [](const QString &code) {
             auto window = itemEntered<TfrmLeltariNyito>(code);
             typedPosition(window.get());
             edit(window.get(), "ed_NettoAr")->setText(QStringLiteral("1000"));
             window->btn_OkClick();
             return window;
         }},
        {"transfer", "Az áthelyezés megtörtént...", rmkKiadas, inBox,
         [](const QString &code) { return w().position(2, "2", code).GetCode(); },
         [](const QString &code) {
             auto window = itemEntered<TfrmAthelyezesRaktHelyKozott>(code);
             auto *ra = window->findChild<QComboBox *>("cbo_RaktRa");
             ra->setCurrentIndex(ra->findText(QStringLiteral("Mellékraktár")));
             edit(window.get(), "ed_Sor")->setText(QStringLiteral("2"));
             edit(window.get(), "ed_Oszlop")->setText(QStringLiteral("1"));
             edit(window.get(), "ed_Polc")->setText(QStringLiteral("1"));
             window->btn_OkClick();
             return window;
         }},
        {"issue", "Munkalapra a kiadás megtörtént...", rmkKiadas, inBox,
         [](const QString &) { return TRaktariHely::CreateWorkSheet("MLAP", "ML-1").GetCode(); },
         [](const QString &code) {
             auto window = itemEntered<TfrmKiadasMunkalapra>(code, QStringLiteral("ml-1"));
             window->btn_OkClick();
             return window;
         }},
        {"return", "A munkalapról a visszavételezés megtörtént...", rmkVisszavet,
         [](const QString &) { return workSheet(); }, inBox,
         [](const QString &code) {
             auto window = itemEntered<TfrmVisszavetMunkalaprol>(code, QStringLiteral("123"));
             typedPosition(window.get());
             window->btn_OkClick();
             return window;
         }},
        {"return's scrap button", "A selejtezés megtörtént...", rmkSelejtezes,
         [](const QString &) { return workSheet(); }, none,
         [](const QString &code) {
             auto window = itemEntered<TfrmVisszavetMunkalaprol>(code, QStringLiteral("123"));
             typedPosition(window.get());
             window->btn_SelejtClick();
             return window;
         },
         1},
        {"scrapping", "A selejtezés megtörtént...", rmkSelejtezes, inBox, none,
         [](const QString &code) {
             auto window = itemEntered<TfrmSelejtezes>(code);
             window->btn_OkClick();
             return window;
         }},
        {"shortage", "A leltárhiány rögzítése megtörtént...", rmkHiany, inBox, none,
         [](const QString &code) {
             auto window = itemEntered<TfrmLeltarHiany>(code);
             window->btn_OkClick();
             return window;
         }},
        {"receipt", "Beérkezés rögzítése megtörtént...", rmkBeerkezes, none, none,
         [](const QString &code) {
             auto window = openWindow<TfrmAruBeerkezes>();
             edit(window.get(), "ed_Bizonylat")->setText(QStringLiteral("sz-1"));
             auto *ceg = window->findChild<QComboBox *>("cbo_Ceg");
             ceg->setCurrentIndex(ceg->findText(QStringLiteral("Szállító Kft")));
             edit(window.get(), "ed_RendKod")->setText(QStringLiteral("R-") + code);
             edit(window.get(), "ed_RaktKod")->setText(code);
             edit(window.get(), "ed_BeszAr")->setText(QStringLiteral("1000"));
             edit(window.get(), "ed_Mennyiseg")->setText(QStringLiteral("0,5"));
             window->btn_OkClick();
             return window;
         }},
    };
    for (const WindowCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &code : {QStringLiteral("KIT"), QStringLiteral("FEL")}) {
            SCOPED_TRACE(code.toStdString());
            SetUp();
            const QString from = c.source(code), to = c.target(code);
            if (!from.isEmpty())
                twoUnits(code, from);
            const StockRow fromAn = w().stock(from, "AN"), fromCs = w().stock(from, "CS");
            const QStringList before = tables();
            DialogRecorder rec;
            for (int i = 0; i < c.questions; ++i)
                rec.answer(dialogs::Yes);

            const auto window = c.ok(code);

            const QStringList texts = rec.texts().mid(c.questions);
            if (code == QLatin1String("KIT")) {
                EXPECT_EQ(texts, QStringList{kRefused});
                EXPECT_EQ(window->focusWidget(), edit(window.get(), "ed_Mennyiseg"));
                EXPECT_EQ(edit(window.get(), "ed_Mennyiseg")->text(), QStringLiteral("0,5"));
                EXPECT_EQ(tables(), before);
                ExpectStockSound(DM->conDB);
                continue;
            }
            ASSERT_EQ(texts, QStringList{c.done});
            if (c.kod == rmkBeerkezes) {   // one line of the collector itself, posted below
                const auto rows = w().movements();
                ASSERT_EQ(rows.size(), 1u);
                EXPECT_EQ(Hundredths(rows[0].mennyiseg), 50);
                EXPECT_DOUBLE_EQ(rows[0].nettoar, 1000);
                ExpectStockSound(DM->conDB);
                continue;
            }
            EXPECT_EQ(Hundredths(booked(c.kod, "AN").first), 75);
            EXPECT_EQ(Hundredths(booked(c.kod, "CS").first), 10);
            EXPECT_TRUE(w().movements(QStringLiteral("FANYAGKOD = '%1'").arg(code)).empty());
            if (c.kod == rmkTobblet || c.kod == rmkNyito) {   // booked at the collector's price: 0,5 x 1000
                EXPECT_NEAR(booked(c.kod, "AN").second + booked(c.kod, "CS").second, 500, 1e-9);
            }
            if (c.kod == rmkTobblet) {
                EXPECT_NEAR(stockValue(to), 500, 1e-4);
            }
            if (!from.isEmpty()) {   // taken out at the lots' prices: 0,75 x 30 + 0,1 x 10
                EXPECT_NEAR(fromAn.ertek + fromCs.ertek - stockValue(from), 23.5, 1e-9);
                EXPECT_EQ(Hundredths(w().stock(from, "AN").mennyiseg), 225);
            }
            if (!from.isEmpty() && !to.isEmpty()) {
                EXPECT_NEAR(stockValue(to), 23.5, 1e-9);
            }
            ExpectStockSound(DM->conDB);
        }
    }
}

// The receipt recorded above posted into the collector's box: its components
// get 0,75 and 0,1, worth together the 500,00 received. A receipt line of 0,5
// KIT stored before (the receipt window no longer records one) is refused by
// the posting and stays unposted.
TEST_F(GyujtoMennyisegTest, ReceiptPostingBooksExactlyWhatWasReceivedAndRefusesAFraction)
{
    for (const QString &code : {QStringLiteral("FEL"), QStringLiteral("KIT")}) {
        SCOPED_TRACE(code.toStdString());
        SetUp();
        storedLine(rmkBeerkezes, code, QString());
        const QStringList before = tables();
        auto window = std::make_unique<TfrmAruBeerkKonyvel>(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        ASSERT_EQ(window->List()->rowCount(), 1);
        auto *raktar = window->findChild<QComboBox *>("cbo_Raktar");
        raktar->setCurrentIndex(raktar->findText(QStringLiteral("Főraktár")));
        typedPosition(window.get());
        ASSERT_EQ(edit(window.get(), "ed_Doboz")->text(), code);
        DialogRecorder rec;
        rec.answer(dialogs::Yes);   // the new position
        rec.answer(dialogs::Yes);   // the posting

        window->btn_KonyvelClick();

        ASSERT_EQ(rec.texts().size(), 3);
        if (code == QLatin1String("KIT")) {
            EXPECT_EQ(rec.texts()[2], kRefused);
            EXPECT_EQ(rec.messages()[2].caption, QStringLiteral("Hiba"));
            EXPECT_EQ(tables(), before);
            ExpectStockSound(DM->conDB);
            continue;
        }
        EXPECT_EQ(rec.texts()[2], QStringLiteral("A könyvelés megtörtént!"));
        EXPECT_EQ(Hundredths(w().stock(box(code), "AN").mennyiseg), 75);
        EXPECT_EQ(Hundredths(w().stock(box(code), "CS").mennyiseg), 10);
        EXPECT_NEAR(stockValue(box(code)), 500, 1e-4);
        ExpectStockSound(DM->conDB);
    }
}

// An opening line of 0,5 of a collector stored before: FEL is posted as its
// components, worth the counted 500,00; KIT is refused and named in the
// closing message, and nothing of it stays.
TEST_F(GyujtoMennyisegTest, OpeningPostingOfACollectorLineBooksExactlyOrRefusesAFraction)
{
    for (const QString &code : {QStringLiteral("FEL"), QStringLiteral("KIT")}) {
        SCOPED_TRACE(code.toStdString());
        SetUp();
        const int line = storedLine(rmkNyito, code, box(code));
        const QStringList before = tables();
        auto window = std::make_unique<TfrmNyitoKonyvel>(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        DialogRecorder rec;
        window->btn_LezarClick();
        rec.clear();

        window->btn_KonyvelClick();

        if (code == QLatin1String("KIT")) {
            EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("A könyvelés nem teljes: 0 tétel lekönyvelve, 1 tétel "
                                                              "nem könyvelhető:\nKIT [azonosító: %1]: ")
                                                   .arg(line) +
                                               kRefused});
            EXPECT_EQ(tables(), before);
            ExpectStockSound(DM->conDB);
            continue;
        }
        EXPECT_EQ(rec.texts(), QStringList{"A könyvelés megtörtént!"});
        EXPECT_EQ(Hundredths(w().stock(box(code), "AN").mennyiseg), 75);
        EXPECT_EQ(Hundredths(w().stock(box(code), "CS").mennyiseg), 10);
        EXPECT_NEAR(stockValue(box(code)), 500, 1e-4);
        ExpectStockSound(DM->conDB);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
