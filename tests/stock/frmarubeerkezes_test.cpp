// The goods receipt window and the receipt posting window against a real
// database: recording unposted lines, finding items by order code, the field
// checks, posting into a position, deleting, and receipts that another
// storekeeper posted or deleted meanwhile.

#include "support/stock/engine_support.h"

#include "core/beallitasok.h"
#include "masterdata/frmeditpartnerlist.h"
#include "platform/clock.h"
#include "stock/frmarubeerkezes.h"
#include "stock/frmarubeerkkonyvel.h"
#include "stock/frmarubeerkkonyvellista.h"
#include "stock/frmleltartobblet.h"
#include "support/endconnection.h"
#include "support/modaldialogs.h"
#include "support/recordingdialogs.h"
#include "support/transactioncheck.h"
#include "widgets/kavdatepicker.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString P1 = QStringLiteral("0001000100010001");
// Position code of the first stock place, in the form the posting messages show as four four-digit
// groups: warehouse 1, row 1, column 1, shelf 1, with no box.
const QDateTime kNow(QDate(2024, 3, 8), QTime(10, 30));

class AruBeerkezesTest : public ::testing::Test {
protected:
    // Builds the shared database once for the whole suite. The partners and the cost centre added
    // here stay for every test, while SetUp only empties movements and stock.
    static void SetUpTestSuite()
    {
        s_world = std::make_unique<StockWorld>(QStringLiteral("arubeerkezes"));
        DM = s_world->dm.get();
        CurrentUser = QStringLiteral("tellam");
        // Default warehouse 2 is why both windows preselect Mellékraktár, the second warehouse
        // entry, instead of Főraktár.
        CegAdatok.DefRaktar = 2;
        applocale::setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));   // decimal comma
        // Every call for the current time returns kNow. The receipt window's date picker opens on
        // its date, and posted rows carry it. fill dates the document three days earlier so the
        // two dates can be told apart.
        appclock::setNowFunction([] { return kNow; });
        // Partner types decide the supplier combo: the opening-state test shows types 1 and 0
        // offered and type 2 left out.
        w().exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Mindkettő Bt', 0)");   // 8
        w().exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Vevő Zrt', 2)");       // 9
        w().exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Alfa Szállító', 1)");  // 10
        w().exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Műhely', 0)");
    }
    static void TearDownTestSuite()
    {
        // Undoes the global clock and locale overrides before the database goes, so nothing run
        // later in the process sees them.
        appclock::setNowFunction({});
        applocale::resetLocale();
        DM = nullptr;
        s_world.reset();
    }
    void SetUp() override
    {
        // Every test starts with no movements and no stock rows. Each test adds the lots and
        // receipts it needs.
        w().exec("DELETE FROM TANYAGMOZGAS");
        w().exec("DELETE FROM TKESZLET");
    }
    // After the test's last action nothing is left open on the program's attachment.
    void TearDown() override { ExpectNoTransactionHeld(w().tdb, DM->conDB); }

    static StockWorld &w() { return *s_world; }

    // Opens a window of the given type as a user would, active and shown, and hands ownership to
    // the caller.
    template <class Window> std::unique_ptr<Window> open()
    {
        auto window = std::make_unique<Window>(nullptr);
        // The unique_ptr deletes the window. With delete-on-close left on, closing it would free
        // it as well and the pointer would dangle.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        // Focus assertions read QApplication::focusWidget, which reports a widget only while its
        // window is active, so the helper waits for activation.
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }
    static QLineEdit *edit(QWidget *w, const char *name) { return w->findChild<QLineEdit *>(name); }
    static QComboBox *combo(QWidget *w, const char *name) { return w->findChild<QComboBox *>(name); }
    static QStringList entries(QComboBox *c)
    {
        QStringList texts;
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
        return texts;
    }
    static QWidget *focused() { return QApplication::focusWidget(); }

    // A complete receipt line as a user fills it in.
    void fill(TfrmAruBeerkezes &window, const QString &code, const QString &price, const QString &qty)
    {
        // Document number, date and supplier form the header that OK keeps. The four line fields
        // after it are the ones OK clears.
        edit(&window, "ed_Bizonylat")->setText(QStringLiteral("sz-1"));
        window.findChild<TKavDatePicker *>("dtp_BizDatum")->SetDate(QDate(2024, 3, 5));
        combo(&window, "cbo_Ceg")->setCurrentIndex(combo(&window, "cbo_Ceg")->findText("Szállító Kft"));
        // The order code is "R-" plus the stock code, the form the order-code lookup test also
        // finds items by: code A gives R-A.
        edit(&window, "ed_RendKod")->setText(QStringLiteral("R-") + code);
        edit(&window, "ed_RaktKod")->setText(code);
        edit(&window, "ed_BeszAr")->setText(price);
        edit(&window, "ed_Mennyiseg")->setText(qty);
    }

    // An unposted receipt line as the receipt window records it.
    int recordReceipt(const QString &code, double price, double qty)
    {
        auto window = open<TfrmAruBeerkezes>();
        DialogRecorder rec;
        // Prices and quantities go through FormatQuantity so they reach the fields with the
        // Hungarian decimal comma: 2.5 becomes 2,5.
        fill(*window, code, FormatQuantity(price), FormatQuantity(qty));
        window->btn_OkClick();
        EXPECT_EQ(rec.texts(), QStringList{"Beérkezés rögzítése megtörtént..."});
        // Returns the id of the last row with movement code 1, the code the OK test shows on a
        // receipt row. Callers find the receipt and its posting by FAZONOSITO and FELOZMENY.
        return w().movements("FMOZGASKOD = 1").back().azonosito;
    }

    // Shared by every test of this suite and by the posting tests, whose fixture derives from this
    // one.
    static inline std::unique_ptr<StockWorld> s_world;
};

// ---------------------------------------------------------------------------
// The receipt window

TEST_F(AruBeerkezesTest, OpensOnTodayWithSuppliersAndTheDefaultWarehouse)
{
    auto window = open<TfrmAruBeerkezes>();
    auto *picker = window->findChild<TKavDatePicker *>("dtp_BizDatum");
    EXPECT_EQ(picker->Date(), kNow.date());
    EXPECT_EQ(picker->DropDownCalendar().TodayLabelCaption, QStringLiteral("Ma:"));
    EXPECT_EQ(picker->DropDownCalendar().FirstDayOfWeek, dowMonday);
    EXPECT_EQ(picker->Alignment(), TAlignment::taLeftJustify);
    // Type 1 comes first, then type 0. Vevő Zrt, type 2, is absent.
    EXPECT_EQ(entries(combo(window.get(), "cbo_Ceg")),
              (QStringList{"Alfa Szállító", "Szállító Kft", "Mindkettő Bt"}));   // type 1 first, no customer
    // No supplier is preselected, so OK without a choice stops at the supplier check.
    EXPECT_EQ(combo(window.get(), "cbo_Ceg")->currentIndex(), -1);
    EXPECT_EQ(entries(combo(window.get(), "cbo_Raktar")), (QStringList{"Főraktár", "Mellékraktár"}));
    // Preselected from CegAdatok.DefRaktar = 2.
    EXPECT_EQ(combo(window.get(), "cbo_Raktar")->currentText(), QStringLiteral("Mellékraktár"));
    EXPECT_EQ(focused(), edit(window.get(), "ed_Bizonylat"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Árubeérkezés"));
}

TEST_F(AruBeerkezesTest, OkRecordsOneUnpostedLineAndKeepsTheHeader)
{
    DialogRecorder rec;
    auto window = open<TfrmAruBeerkezes>();
    fill(*window, QStringLiteral("A"), QStringLiteral("12,5"), QStringLiteral("3"));

    window->btn_OkClick();
    // After the first OK the line fields are empty, so the second press stops at the empty order
    // code and only one row exists.
    window->btn_OkClick();   // the same line again: two separate lines
    EXPECT_EQ(rec.texts(), (QStringList{"Beérkezés rögzítése megtörtént...", "A rendelési kód nem lehet üres..."}));

    const auto rows = w().movements();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kod, 1);
    EXPECT_DOUBLE_EQ(rows[0].nettoar, 12.5);
    EXPECT_DOUBLE_EQ(rows[0].mennyiseg, 3);
    // A receipt has no source and no target position yet; those come only when it is posted.
    EXPECT_EQ(rows[0].rol, QString());
    EXPECT_EQ(rows[0].re, QString());
    // Supplier 7 is Szállító Kft, the one fill selects.
    EXPECT_EQ(rows[0].ceg, 7);
    // The row is recorded but not posted. Stock is untouched until the posting window books it.
    EXPECT_EQ(rows[0].konyvelve, 0);
    EXPECT_EQ(rows[0].datum, QDate(2024, 3, 5));
    db::Statement q(w().dm->conDB, "SELECT FBIZONYLATSZAM, FUSER, FANYAGKOD FROM TANYAGMOZGAS");
    q.open();
    // The document number is stored upper-cased: sz-1 typed becomes SZ-1, and the field shows it
    // that way after OK too.
    EXPECT_EQ(q.field("FBIZONYLATSZAM").asString(), QStringLiteral("SZ-1"));
    EXPECT_EQ(q.field("FUSER").asString(), QStringLiteral("tellam"));
    EXPECT_EQ(q.field("FANYAGKOD").asString(), QStringLiteral("A"));
    q.close();
    // No stock row exists for A at P1, so recording alone changes no stock.
    EXPECT_FALSE(w().stock(P1, "A").exists);

    for (const char *cleared : {"ed_RendKod", "ed_RaktKod", "ed_BeszAr", "ed_Mennyiseg"})
        EXPECT_EQ(edit(window.get(), cleared)->text(), QString()) << cleared;
    EXPECT_EQ(edit(window.get(), "ed_Bizonylat")->text(), QStringLiteral("SZ-1"));
    EXPECT_EQ(combo(window.get(), "cbo_Ceg")->currentText(), QStringLiteral("Szállító Kft"));
    // Focus goes back to the order code, the first line field, ready for the next line.
    EXPECT_EQ(focused(), edit(window.get(), "ed_RendKod"));
}

TEST_F(AruBeerkezesTest, OrderCodeOfTheSupplierFindsTheItem)
{
    DialogRecorder rec;
    auto window = open<TfrmAruBeerkezes>();
    QComboBox *ceg = combo(window.get(), "cbo_Ceg");
    ceg->setCurrentIndex(ceg->findText("Szállító Kft"));   // 7
    edit(window.get(), "ed_RendKod")->setText(QStringLiteral("r-b"));
    // The exit handler is called directly, because the lookup runs on leaving the field, not while
    // typing.
    window->ed_RendKodExit();
    // Lower-case r-b still finds item B. The supplier's purchase price of 30 is copied into the
    // price field, where focus lands for editing.
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QStringLiteral("B"));
    EXPECT_EQ(edit(window.get(), "ed_Nev")->text(), QStringLiteral("Tétel B"));
    EXPECT_EQ(edit(window.get(), "ed_Csopor")->text(), QStringLiteral("Anyagok"));
    EXPECT_EQ(edit(window.get(), "ed_Tipus")->text(), QStringLiteral("Csavar"));
    EXPECT_EQ(edit(window.get(), "ed_NettoEladAr")->text(), QStringLiteral("0"));
    EXPECT_EQ(edit(window.get(), "ed_BeszAr")->text(), QStringLiteral("30"));
    EXPECT_EQ(focused(), edit(window.get(), "ed_BeszAr"));

    // With a stock code present leaving the order code does nothing.
    edit(window.get(), "ed_RendKod")->setText(QStringLiteral("R-A"));
    // The stock code B is already filled, so this order code is not looked up and B stays.
    window->ed_RendKodExit();
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QStringLiteral("B"));

    // An order code the supplier has no item for lands in the stock code.
    edit(window.get(), "ed_RaktKod")->clear();
    edit(window.get(), "ed_RendKod")->setText(QStringLiteral("X-99"));
    // With no match, the typed order code is copied into the stock code, the item fields stay
    // empty, and focus waits there for correction.
    window->ed_RendKodExit();
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QStringLiteral("X-99"));
    EXPECT_EQ(edit(window.get(), "ed_Nev")->text(), QString());
    EXPECT_EQ(edit(window.get(), "ed_BeszAr")->text(), QString());
    EXPECT_EQ(focused(), edit(window.get(), "ed_RaktKod"));

    // By stock code: the order code is filled in; an unknown code clears it.
    edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("A"));
    // The lookup also works the other way: stock code A fills order code R-A and price 10 for the
    // selected supplier.
    window->ed_RaktKodExit();
    EXPECT_EQ(edit(window.get(), "ed_RendKod")->text(), QStringLiteral("R-A"));
    EXPECT_EQ(edit(window.get(), "ed_BeszAr")->text(), QStringLiteral("10"));
    edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("NINCS"));
    // An unknown stock code empties the order code and the item fields, and keeps focus on the
    // stock code.
    window->ed_RaktKodExit();
    EXPECT_EQ(edit(window.get(), "ed_RendKod")->text(), QString());
    EXPECT_EQ(edit(window.get(), "ed_Nev")->text(), QString());
    EXPECT_EQ(focused(), edit(window.get(), "ed_RaktKod"));
    // None of these lookups shows a message box.
    EXPECT_TRUE(rec.texts().isEmpty());
}

TEST_F(AruBeerkezesTest, ChecksStopAtTheFirstFailingFieldAndFocusIt)
{
    // One field to break, the value put in it, the expected message and the widget that must get
    // focus.
    struct Case {
        const char *field;
        QString value;
        QString message;
        const char *focus;
    };
    // The cases follow the order the checks run. Every other field holds a valid line, so each
    // message proves the earlier checks passed. A blank document number counts as empty, and price
    // 0 and a negative quantity are refused like text that is not a number.
    const Case cases[] = {
        {"ed_Bizonylat", " ", "A bizonylatszám nem lehet üres...", "ed_Bizonylat"},
        {"cbo_Ceg", "", "Válasszon beszállítót...", "cbo_Ceg"},
        {"cbo_Ceg", "Nincs ilyen", "Válasszon beszállítót...", "cbo_Ceg"},
        {"ed_RendKod", "", "A rendelési kód nem lehet üres...", "ed_RendKod"},
        {"ed_RaktKod", "", "A raktári kód nem lehet üres...", "ed_RaktKod"},
        {"ed_BeszAr", "0", "Helytelen számformátum...", "ed_BeszAr"},
        {"ed_BeszAr", "1.5", "Helytelen számformátum...", "ed_BeszAr"},   // the separator is a comma
        {"ed_Mennyiseg", "-1", "Helytelen számformátum...", "ed_Mennyiseg"},
        {"ed_Mennyiseg", "x", "Helytelen számformátum...", "ed_Mennyiseg"},
        {"cbo_Raktar", "", "Válasszon raktárat...", "cbo_Raktar"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " " + c.value.toStdString());
        auto window = open<TfrmAruBeerkezes>();
        fill(*window, QStringLiteral("A"), QStringLiteral("1,5"), QStringLiteral("2"));
        // Line edits get the value. For combos, an empty value clears the selection and any other
        // value is typed text that matches no entry.
        if (QLineEdit *e = edit(window.get(), c.field))
            e->setText(c.value);
        else if (c.value.isEmpty())
            combo(window.get(), c.field)->setCurrentIndex(-1);
        else
            combo(window.get(), c.field)->setEditText(c.value);
        // The recorder is made after fill, so it sees only the boxes of this OK press.
        DialogRecorder rec;
        window->btn_OkClick();
        EXPECT_EQ(rec.texts(), QStringList{c.message});
        EXPECT_EQ(focused(), window->findChild<QWidget *>(c.focus));
    }
    // Ten refused presses wrote nothing.
    EXPECT_TRUE(w().movements().empty());
}

TEST_F(AruBeerkezesTest, UnknownCodeOrActivityRecordsNothing)
{
    DialogRecorder rec;
    auto window = open<TfrmAruBeerkezes>();
    // The field checks pass, so the refusal comes from the unknown stock code, and the typed code
    // is left for correction.
    fill(*window, QStringLiteral("NINCS"), QStringLiteral("1"), QStringLiteral("1"));
    window->btn_OkClick();
    EXPECT_EQ(rec.texts(), QStringList{"Nem létező raktári kód4"});
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QStringLiteral("NINCS"));

    rec.clear();
    // fill sets every field again, price and quantity included, on the same window.
    fill(*window, QStringLiteral("TEV"), QStringLiteral("1"), QStringLiteral("1"));
    window->btn_OkClick();
    // TEV is refused with a message of its own, different from the unknown-code one, and is also
    // left in place.
    EXPECT_EQ(rec.texts(), QStringList{"Mozgás a speciális tevékenységeknél nem értelmezhető"});
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QStringLiteral("TEV"));
    // Neither refused line is written.
    EXPECT_TRUE(w().movements().empty());
}

TEST_F(AruBeerkezesTest, SupplierComboKeepsTheFocusUntilAnOfferedName)
{
    DialogRecorder rec;
    auto window = open<TfrmAruBeerkezes>();
    QComboBox *ceg = combo(window.get(), "cbo_Ceg");
    ceg->setFocus();
    // Vevő Zrt exists as a partner but is a customer, so it is not an entry of the supplier combo.
    ceg->setEditText(QStringLiteral("Vevő Zrt"));
    edit(window.get(), "ed_RendKod")->setFocus();
    // Leaving the combo with a name it does not offer is blocked: focus stays on the combo.
    EXPECT_EQ(focused(), ceg);
    ceg->setEditText(QStringLiteral("Alfa Szállító"));
    // An offered name lets focus go on and selects that entry.
    edit(window.get(), "ed_RendKod")->setFocus();
    EXPECT_EQ(focused(), edit(window.get(), "ed_RendKod"));
    EXPECT_EQ(ceg->currentIndex(), ceg->findText("Alfa Szállító"));
    // The blocking happens without any message box.
    EXPECT_TRUE(rec.texts().isEmpty());
}

TEST_F(AruBeerkezesTest, PartnerButtonOpensThePartnerListForTheSupplierCombo)
{
    DialogRecorder rec;
    auto window = open<TfrmAruBeerkezes>();
    // The partner list opens as a separate top-level window, found below by its type.
    window->sbtn_BeszallitoClick();
    TfrmEditPartnerList *list = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *l = qobject_cast<TfrmEditPartnerList *>(top))
            list = l;
    ASSERT_NE(list, nullptr);
    // The list edits the partners shared with the combo it was opened for, and the window marks
    // itself for a refresh.
    EXPECT_TRUE(list->SharedList());
    EXPECT_EQ(list->OwnerCombo(), combo(window.get(), "cbo_Ceg"));
    EXPECT_TRUE(window->NeedRefresh());
    // Closing the list refills the combo with every partner, the customer too, giving four
    // entries.
    list->close();   // refills the combo with every partner
    EXPECT_EQ(combo(window.get(), "cbo_Ceg")->count(), 4);

    // The order matters. The refresh that keeps only the suppliers runs on the next activation and
    // clears the flag, leaving the three supplier entries.
    window->FormActivate();   // the next activation keeps the suppliers only
    EXPECT_EQ(combo(window.get(), "cbo_Ceg")->count(), 3);
    EXPECT_FALSE(window->NeedRefresh());
}

// ---------------------------------------------------------------------------
// The posting window

class AruBeerkKonyvelTest : public AruBeerkezesTest {
protected:
    // The grid of unposted receipts.
    static QTableView *grid(QWidget *w) { return w->findChild<QTableView *>("DBGrid"); }
    // Fills a position with column and shelf fixed at 1. Row and box vary by test, and an empty
    // box means a position without one.
    static void position(QWidget *w, const QString &sor, const QString &doboz = QString())
    {
        edit(w, "ed_Sor")->setText(sor);
        edit(w, "ed_Oszlop")->setText(QStringLiteral("1"));
        edit(w, "ed_Polc")->setText(QStringLiteral("1"));
        edit(w, "ed_Doboz")->setText(doboz);
    }
};

// The posting is saved; the connection goes while its success box waits, so
// the list cannot be read again. The box after it says the posting is saved
// and what could not be done, never that it did not happen.
TEST_F(AruBeerkKonyvelTest, ConnectionLostAfterThePostingNeverReportsItAsNotDone)
{
    const int receipt = recordReceipt(QStringLiteral("A1"), 10, 2.5);
    // The receipt is 2.5 at price 10, and the lot is 1 at 8 at P1, so posting into Főraktár row 1
    // finds a position that already exists.
    w().addLot("A1", P1, 1, 8);
    auto window = open<TfrmAruBeerkKonyvel>();
    combo(window.get(), "cbo_Raktar")->setCurrentIndex(0);
    position(window.get(), QStringLiteral("1"));
    DialogRecorder rec;
    // The single Yes answers the posting question; an existing position asks nothing else.
    rec.answer(dialogs::Yes);
    // Ends the connection when the success box appears, after the posting is saved and before the
    // list reload.
    EndConnectionWhileShown(rec, w().tdb, DM->conDB, QStringLiteral("A könyvelés megtörtént!"));

    window->btn_KonyvelClick();

    // The boxes are the question, the success, then the one about the failed reload.
    ASSERT_EQ(rec.texts().size(), 3) << rec.texts().join(" / ").toStdString();
    EXPECT_EQ(rec.texts()[1], QStringLiteral("A könyvelés megtörtént!"));
    EXPECT_TRUE(rec.texts()[2].startsWith(QStringLiteral("A művelet megtörtént és az adatbázisba került, de a lista "
                                                         "frissítése nem sikerült: megszakadt a kapcsolat")))
        << rec.texts()[2].toStdString();
    EXPECT_FALSE(rec.texts()[2].contains(QStringLiteral("nem történt meg")));

    // 1 + 2.5 = 3.5, read after the helper reattaches, shows the posting was saved.
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 3.5);   // attaches again
    const auto posted = w().movements(QStringLiteral("FAZONOSITO = %1").arg(receipt));
    ASSERT_EQ(posted.size(), 1u);
    // The receipt is marked posted, and exactly one row links back to it through FELOZMENY.
    EXPECT_EQ(posted[0].konyvelve, 1);
    EXPECT_EQ(w().movements(QStringLiteral("FELOZMENY = %1").arg(receipt)).size(), 1u);
}

TEST_F(AruBeerkKonyvelTest, PostsTheReceiptIntoAnExistingPosition)
{
    const int receipt = recordReceipt(QStringLiteral("A1"), 10, 2.5);
    w().addLot("A1", P1, 1, 8);   // the position exists: one question only
    auto window = open<TfrmAruBeerkKonyvel>();
    // List columns read below: 0 is the supplier, 5 the price, 7 the quantity with its decimal
    // comma.
    ASSERT_EQ(window->List()->rowCount(), 1);
    EXPECT_EQ(grid(window.get())->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Beszállító"));
    EXPECT_EQ(window->List()->Text(0, 0), QStringLiteral("Szállító Kft"));
    EXPECT_EQ(window->List()->Text(0, 5), QStringLiteral("10"));
    EXPECT_EQ(window->List()->Text(0, 7), QStringLiteral("2,5"));
    // The warehouse starts on the default. The test switches to Főraktár so the position matches
    // the lot.
    EXPECT_EQ(combo(window.get(), "cbo_Raktar")->currentText(), QStringLiteral("Mellékraktár"));
    combo(window.get(), "cbo_Raktar")->setCurrentIndex(0);
    position(window.get(), QStringLiteral("1"));

    DialogRecorder rec;
    rec.answer(dialogs::Yes);
    window->btn_KonyvelClick();

    // The question names the stock code and the position, whose typed 1s appear as four-digit
    // parts.
    EXPECT_EQ(rec.texts(), (QStringList{"Könyveli a kijelölt raktári mozgást? Raktári kód: \"A1\" Raktári pozició: "
                                        "\"Főraktár [Sor:0001 Oszlop:0001 Polc:0001]\"?",
                                        "A könyvelés megtörtént!"}));
    EXPECT_EQ(rec.messages()[0].caption, QStringLiteral("Kérdés"));
    // No is the default button, so an Enter on the question cancels.
    EXPECT_EQ(rec.messages()[0].defaultButton, dialogs::No);
    const StockRow s = w().stock(P1, "A1");
    // Stock is 1 + 2.5 = 3.5, and value is 1 × 8 + 2.5 × 10 = 33.
    EXPECT_DOUBLE_EQ(s.mennyiseg, 3.5);
    EXPECT_DOUBLE_EQ(s.ertek, 33);
    const auto posted = w().movements(QStringLiteral("FAZONOSITO = %1").arg(receipt));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].konyvelve, 1);
    const auto rows = w().movements(QStringLiteral("FELOZMENY = %1").arg(receipt));
    ASSERT_EQ(rows.size(), 1u);
    // The posting writes a new row with code 2 into P1, carrying the receipt's quantity, price and
    // supplier, and dated today by the fixed clock rather than by the document date.
    EXPECT_EQ(rows[0].kod, 2);
    EXPECT_EQ(rows[0].re, P1);
    EXPECT_DOUBLE_EQ(rows[0].mennyiseg, 2.5);
    EXPECT_DOUBLE_EQ(rows[0].nettoar, 10);
    EXPECT_EQ(rows[0].ceg, 7);
    EXPECT_EQ(rows[0].datum, kNow.date());
    // The posted receipt drops off the list, and focus returns to the grid.
    EXPECT_EQ(window->List()->rowCount(), 0);
    EXPECT_EQ(focused(), grid(window.get()));
}

TEST_F(AruBeerkKonyvelTest, EnterAtTheEndOfTheChainPressesKonyvel)
{
    recordReceipt(QStringLiteral("A1"), 10, 2);
    w().addLot("A1", P1, 1, 8);   // the position exists: one question only
    auto window = open<TfrmAruBeerkKonyvel>();
    QComboBox *raktar = combo(window.get(), "cbo_Raktar");
    raktar->setCurrentIndex(0);
    auto *konyvel = window->findChild<QPushButton *>("btn_Konyvel");
    // The dialogs come up from real key events here, and the recorder also notes whether a wait
    // cursor was set while each was shown.
    ModalDialogRecorder rec;
    rec.answer(dialogs::Yes);

    raktar->setFocus();
    // Return on the warehouse combo moves to the row field, and each position field passes focus
    // on the same way.
    QTest::keyClick(raktar, Qt::Key_Return);
    for (const char *name : {"ed_Sor", "ed_Oszlop", "ed_Polc"}) {
        ASSERT_EQ(focused(), edit(window.get(), name));
        QTest::keyClicks(edit(window.get(), name), QStringLiteral(" 1"));   // the blank is swallowed
        QTest::keyClick(edit(window.get(), name), Qt::Key_Return);
    }
    ASSERT_EQ(focused(), edit(window.get(), "ed_Doboz"));
    // Return on the box field, even when empty, moves to Könyvel, which then is the default
    // button.
    QTest::keyClick(edit(window.get(), "ed_Doboz"), Qt::Key_Return);
    ASSERT_EQ(focused(), konyvel);
    EXPECT_TRUE(konyvel->isDefault());
    // Moving through the chain raises no box.
    EXPECT_TRUE(rec.texts().isEmpty());

    QTest::keyClick(konyvel, Qt::Key_Return);

    EXPECT_EQ(rec.texts(), (QStringList{"Könyveli a kijelölt raktári mozgást? Raktári kód: \"A1\" Raktári pozició: "
                                        "\"Főraktár [Sor:0001 Oszlop:0001 Polc:0001]\"?",
                                        "A könyvelés megtörtént!"}));
    // No box appeared while a wait cursor was set.
    EXPECT_FALSE(rec.anyUnderWaitCursor());
    // 1 + 2 = 3.
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 3);
    EXPECT_EQ(window->List()->rowCount(), 0);
}

TEST_F(AruBeerkKonyvelTest, PositionTypedWithBlanksInTheSurplusWindowIsTheOneThePostingMade)
{
    // Four-digit groups for Főraktár, row 1, column 2, shelf 3.
    const QString position = QStringLiteral("0001000100020003");
    recordReceipt(QStringLiteral("A1"), 10, 2);
    {
        auto posting = open<TfrmAruBeerkKonyvel>();
        combo(posting.get(), "cbo_Raktar")->setCurrentIndex(0);
        QTest::keyClicks(edit(posting.get(), "ed_Sor"), QStringLiteral("1"));
        // Blanks typed before or after a digit are dropped, so the posting makes the position
        // above.
        QTest::keyClicks(edit(posting.get(), "ed_Oszlop"), QStringLiteral(" 2"));
        QTest::keyClicks(edit(posting.get(), "ed_Polc"), QStringLiteral("3 "));
        DialogRecorder rec;
        // No lot exists there, so the first Yes answers the new-position question and the second
        // the posting question. The third text is the success.
        rec.answer(dialogs::Yes);   // a new position
        rec.answer(dialogs::Yes);
        posting->btn_KonyvelClick();
        ASSERT_EQ(rec.texts().value(2), QStringLiteral("A könyvelés megtörtént!"));
        ASSERT_DOUBLE_EQ(w().stock(position, "A1").mennyiseg, 2);
    }

    DialogRecorder rec;
    // The surplus window must reach the same stock row the posting created.
    auto surplus = open<TfrmLeltarTobblet>();
    combo(surplus.get(), "cbo_Raktar")->setCurrentIndex(0);
    edit(surplus.get(), "ed_RaktKod")->setText(QStringLiteral("A1"));
    // Leaving the stock code loads the item before the quantity and position are filled.
    surplus->ed_RaktKodExit();
    edit(surplus.get(), "ed_Mennyiseg")->setText(QStringLiteral("1"));
    // setText bypasses typing, so this blank-padded row reaches the window as it is. The other two
    // fields go through keystrokes, which drop their blanks.
    edit(surplus.get(), "ed_Sor")->setText(QStringLiteral(" 1 "));   // pasted with blanks
    QTest::keyClicks(edit(surplus.get(), "ed_Oszlop"), QStringLiteral("2 "));
    QTest::keyClicks(edit(surplus.get(), "ed_Polc"), QStringLiteral(" 3"));
    EXPECT_EQ(edit(surplus.get(), "ed_Oszlop")->text(), QStringLiteral("2"));
    EXPECT_EQ(edit(surplus.get(), "ed_Polc")->text(), QStringLiteral("3"));
    edit(surplus.get(), "ed_NettoAr")->setText(QStringLiteral("10"));
    surplus->btn_OkClick();

    EXPECT_EQ(rec.texts(), QStringList{"A leltártöbblet rögzítése megtörtént..."});
    // 2 posted + 1 surplus = 3 in one row, and the count below shows no second row for A1 under
    // another spelling of the position.
    EXPECT_DOUBLE_EQ(w().stock(position, "A1").mennyiseg, 3);   // the same stock row grew
    db::Statement rows(w().dm->conDB, QStringLiteral("SELECT COUNT(*) AS N FROM TKESZLET WHERE FANYAGKOD = 'A1'"));
    rows.open();
    EXPECT_EQ(rows.field("N").asInteger(), 1);
    rows.close();
}

TEST_F(AruBeerkKonyvelTest, NewPositionAsksFirstAndNoChangesNothing)
{
    recordReceipt(QStringLiteral("A1"), 10, 2);
    auto window = open<TfrmAruBeerkKonyvel>();
    // Row 7 with box x in the default Mellékraktár, a position with no stock yet.
    position(window.get(), QStringLiteral("7"), QStringLiteral("x"));
    DialogRecorder rec;
    // No to the new-position question ends the posting before anything is written.
    rec.answer(dialogs::No);
    window->btn_KonyvelClick();
    // The box is shown upper-cased, as X.
    EXPECT_EQ(rec.texts(), QStringList{"A megadott raktári pozició \"Mellékraktár [Sor:0007 Oszlop:0001 Polc:0001 "
                                       "Doboz:X]\" nem létezik, folytatja?"});
    EXPECT_EQ(w().movements("FKONYVELVE = 1").size(), 0u);
    // The position code is warehouse 2, row 7, column 1, shelf 1, then the box.
    EXPECT_FALSE(w().stock("0002000700010001X", "A1").exists);
    // The receipt stays listed for a later posting.
    EXPECT_EQ(window->List()->rowCount(), 1);
}

TEST_F(AruBeerkKonyvelTest, ReceiptPostedMeanwhileGivesTheEnginesMessageAndChangesNothing)
{
    const int receipt = recordReceipt(QStringLiteral("A1"), 10, 2);
    auto window = open<TfrmAruBeerkKonyvel>();
    position(window.get(), QStringLiteral("1"));
    // Marks the receipt posted behind the window's back, after its list was loaded, as another
    // storekeeper's posting would.
    w().exec(QStringLiteral("UPDATE TANYAGMOZGAS SET FKONYVELVE = 1 WHERE FAZONOSITO = %1").arg(receipt));

    DialogRecorder rec;
    // Both Yes answers are used: first the new position in Mellékraktár row 1, then the posting.
    rec.answer(dialogs::Yes);
    rec.answer(dialogs::Yes);
    window->btn_KonyvelClick();

    // The third box is the engine's critical error.
    ASSERT_EQ(rec.messages().size(), 3u);
    EXPECT_EQ(rec.messages()[2].caption, QStringLiteral("Hiba"));
    EXPECT_EQ(rec.messages()[2].icon, dialogs::Icon::Critical);
    EXPECT_EQ(rec.texts()[2], QStringLiteral("A tételt időközben már lekönyvelték, nem könyvelhető újra!"));
    // Only the receipt row exists, so no posting row was written.
    EXPECT_EQ(w().movements().size(), 1u);
    EXPECT_FALSE(w().stock("0002000100010001", "A1").exists);   // no empty stock row left behind
    EXPECT_EQ(window->List()->rowCount(), 0);                     // refreshed
}

TEST_F(AruBeerkKonyvelTest, CollectorReceiptGoesIntoTheBoxNamedAfterIt)
{
    // Three collectors GY received at 100.
    recordReceipt(QStringLiteral("GY"), 100, 3);
    auto window = open<TfrmAruBeerkKonyvel>();
    QLineEdit *doboz = edit(window.get(), "ed_Doboz");
    // For a collector, the box field is filled with its code and locked.
    EXPECT_EQ(doboz->text(), QStringLiteral("GY"));
    EXPECT_FALSE(doboz->isEnabled());
    position(window.get(), QStringLiteral("1"), QStringLiteral("GY"));

    DialogRecorder rec;
    rec.answer(dialogs::Yes);
    // Two Yes answers: the new position, then the posting.
    rec.answer(dialogs::Yes);
    window->btn_KonyvelClick();

    EXPECT_EQ(rec.texts().value(2), QStringLiteral("A könyvelés megtörtént!"));
    // Posting the collector books its components into the GY box: 3 collectors gave 6 of A and 3
    // of B.
    EXPECT_DOUBLE_EQ(w().stock("0002000100010001GY", "A").mennyiseg, 6);
    EXPECT_DOUBLE_EQ(w().stock("0002000100010001GY", "B").mennyiseg, 3);
    EXPECT_EQ(window->List()->rowCount(), 0);
}

TEST_F(AruBeerkKonyvelTest, PositionChecksAndTheEmptyList)
{
    // No receipt is recorded, so the list starts empty.
    auto window = open<TfrmAruBeerkKonyvel>();
    struct Case {
        const char *field;
        QString message;
    };
    // The cases follow check order. Each keeps the earlier fields valid and blanks one, and a
    // single space counts as empty.
    const Case cases[] = {{"ed_Sor", "A Sor nem lehet üres..."},
                          {"ed_Oszlop", "Az Oszlop nem lehet üres..."},
                          {"ed_Polc", "A Polc nem lehet üres..."},
                          {"cbo_Raktar", "Válasszon raktárat..."}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Resetting the position and the warehouse each round undoes the field the previous case
        // blanked.
        position(window.get(), QStringLiteral("1"));
        combo(window.get(), "cbo_Raktar")->setCurrentIndex(0);
        if (QLineEdit *e = edit(window.get(), c.field))
            e->setText(QStringLiteral(" "));
        else
            combo(window.get(), c.field)->setCurrentIndex(-1);
        DialogRecorder rec;
        window->btn_KonyvelClick();
        EXPECT_EQ(rec.texts(), QStringList{c.message});
        EXPECT_EQ(focused(), window->findChild<QWidget *>(c.field));
    }

    // Nothing listed: after the questions the empty stock code is reported.
    position(window.get(), QStringLiteral("9"));
    combo(window.get(), "cbo_Raktar")->setCurrentIndex(0);
    DialogRecorder rec;
    rec.answer(dialogs::Yes);
    rec.answer(dialogs::Yes);
    window->btn_KonyvelClick();
    // With no list row, the posted stock code is empty, shown as nothing after the colon, and no
    // row is written.
    EXPECT_EQ(rec.texts().value(2), QStringLiteral("Nem létező raktári kód:!"));
    EXPECT_TRUE(w().movements().empty());
}

// The same after the deletion of an unposted receipt.
TEST_F(AruBeerkKonyvelTest, ConnectionLostAfterADeletionNeverReportsItAsNotDone)
{
    recordReceipt(QStringLiteral("A1"), 10, 2.5);
    auto window = open<TfrmAruBeerkKonyvel>();
    DialogRecorder rec;
    // Yes answers the delete question.
    rec.answer(dialogs::Yes);
    // Ends the connection when the deletion's success box appears, after the deletion is saved.
    EndConnectionWhileShown(rec, w().tdb, DM->conDB, QStringLiteral("A törlés sikerült!!!!"));

    // Double-clicking the grid deletes its current receipt.
    window->DBGridDblClick();

    ASSERT_EQ(rec.texts().size(), 3) << rec.texts().join(" / ").toStdString();
    EXPECT_TRUE(rec.texts()[2].startsWith(QStringLiteral("A művelet megtörtént és az adatbázisba került, de a lista "
                                                         "frissítése nem sikerült: megszakadt a kapcsolat")))
        << rec.texts()[2].toStdString();
    EXPECT_FALSE(rec.texts()[2].contains(QStringLiteral("nem történt meg")));
    // No movement remains after reattaching, so the deletion was saved.
    EXPECT_TRUE(w().movements().empty());   // attaches again
}

TEST_F(AruBeerkKonyvelTest, DoubleClickDeletesTheUnpostedReceipt)
{
    // Two receipts are recorded, and the grid's current row starts on the first, A.
    const int first = recordReceipt(QStringLiteral("A"), 10, 1);
    const int second = recordReceipt(QStringLiteral("B"), 30, 1);
    auto window = open<TfrmAruBeerkKonyvel>();
    ASSERT_EQ(window->List()->rowCount(), 2);

    DialogRecorder rec;
    window->DBGridDblClick();   // No (the default) deletes nothing
    EXPECT_EQ(rec.texts(), QStringList{"Törli a kijelölt árubeérkezést: A?"});
    EXPECT_EQ(rec.messages()[0].caption, QStringLiteral("Figyelem"));
    EXPECT_EQ(w().movements().size(), 2u);

    rec.clear();
    rec.answer(dialogs::Yes);
    window->DBGridDblClick();
    // The second text is the success box that follows the Yes.
    EXPECT_EQ(rec.texts().value(1), QStringLiteral("A törlés sikerült!!!!"));
    ASSERT_EQ(w().movements().size(), 1u);
    // The row left is the second receipt, B.
    EXPECT_EQ(w().movements()[0].azonosito, second);
    EXPECT_EQ(window->List()->rowCount(), 1);

    // Posted by another storekeeper since the refresh: refused, kept.
    w().exec(QStringLiteral("UPDATE TANYAGMOZGAS SET FKONYVELVE = 1 WHERE FAZONOSITO = %1").arg(second));
    rec.clear();
    rec.answer(dialogs::Yes);
    window->DBGridDblClick();
    // The second box is an error, and the receipt stays.
    EXPECT_EQ(rec.messages().at(1).caption, QStringLiteral("Hiba"));
    EXPECT_EQ(rec.texts().value(1), QStringLiteral("A tételt időközben lekönyvelték, nem törölhető!"));
    EXPECT_EQ(w().movements().size(), 1u);
    // The refresh drops the now-posted receipt, leaving the list empty.
    EXPECT_EQ(window->List()->rowCount(), 0);
    (void)first;
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication must exist before any widget is built and stay alive for the whole run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
