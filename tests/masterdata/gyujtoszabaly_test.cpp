// Collectors in the master-data windows: the component quantities the master
// item window's "Gyüjtő tételek" takes, and the group changes the item window,
// the group editor and the type editor refuse while they would break a
// collector.

#include "core/masterdataobjects.h"
#include "masterdata/frmeditcsoport.h"
#include "masterdata/frmeditcsoportlist.h"
#include "masterdata/frmedittipus.h"
#include "masterdata/frmedittipuslist.h"
#include "masterdata/frmtorzstetelek.h"
#include "masterdata/gridcellcombo.h"
#include "masterdata_support.h"
#include "platform/clock.h"
#include "support/recordingdialogs.h"
#include "support/stock/engine_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <functional>

namespace {

// Groups 1 "Csavarok" (stock items) and 2 "Készletek" (collectors), types
// 1 "M6" and 2 "Szett" of them, warehouse 1 "Főraktár"; items CS and AN
// (type M6) and KIT (type Szett).
class GyujtoWindows : public ItemWindowDb {
protected:
    static void SetUpTestSuite()
    {
        ItemWindowDb::SetUpTestSuite();
        exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Szállító Kft', 1)");
        exec("INSERT INTO TCSOPORTOK (FNEV, FLEIRAS, FFUNKCIO) VALUES ('Csavarok', '', 0)");
        exec("INSERT INTO TCSOPORTOK (FNEV, FLEIRAS, FFUNKCIO) VALUES ('Készletek', '', 2)");
        exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT, FLEIRAS) VALUES ('M6', 1, '')");
        exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT, FLEIRAS) VALUES ('Szett', 2, '')");
        exec("INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('27%', 27)");
        exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Főraktár', 1)");
        for (const auto &[code, tipus] : {std::pair{"CS", 1}, {"AN", 1}, {"KIT", 2}})
            exec(QStringLiteral("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, "
                                "FAFATIPUS, FDEFBESZAR, FDEFELADAR, FMINKESZLET, FBESZIDO, FEGYSEG) VALUES ('%1', "
                                "'%1', 'Tétel %1', 1, 1, %2, 1, 10, 12, 0, 0, 'DB')")
                     .arg(QLatin1String(code))
                     .arg(tipus));
    }
    void SetUp() override
    {
        exec("DELETE FROM TRAKTGYUJTO");
        exec("DELETE FROM TANYAGMOZGAS");
        exec("DELETE FROM TKESZLET");
        exec("UPDATE TTORZS SET FCSOPTIP = 1 WHERE FRAKTKOD <> 'KIT'");
        exec("UPDATE TTORZS SET FCSOPTIP = 2 WHERE FRAKTKOD = 'KIT'");
        exec("UPDATE TTIPUSOK SET FCSOPORT = FAZONOSITO");
        exec("UPDATE TCSOPORTOK SET FFUNKCIO = 2 * (FAZONOSITO - 1)");
    }

    template <class W> static W *child(QWidget &w, const char *name)
    {
        auto *c = w.findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // The item of code loaded into the window, as leaving "Raktári kód:" does.
    static void load(TfrmTorzsTetelek &w, const QString &code)
    {
        child<QLineEdit>(w, "ed_Raktkod")->setText(code);
        w.ed_RaktkodExit();
    }
    static void chooseGroup(TfrmTorzsTetelek &w, const QString &csoport, const QString &tipus)
    {
        auto *c = child<QComboBox>(w, "cbo_Csoport");
        c->setCurrentIndex(c->findText(csoport));
        w.cbo_CsoportChange();
        auto *t = child<QComboBox>(w, "cbo_Tipus");
        t->setCurrentIndex(t->findText(tipus));
    }
    // A posted lot of qty at 10 in the box and the stock row it makes (on the
    // connection given: another user's, while the window asks).
    static void stockInBox(const char *anyag, const char *box, double qty, db::Connection *on = nullptr)
    {
        const auto exec = [on](const QString &sql) { (on ? *on : DM->conDB).executeImmediate(sql); };
        exec(QStringLiteral("INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FNETTOAR, FMENNYISEG, FKTGH_ROL, "
                            "FKTGH_RE, FCEG, FELOZMENY, FKONYVELVE, FIDO, FFIFO) VALUES (CURRENT_TIMESTAMP, 2, '%2', "
                            "10, %3, '', '0001000100010001%1', 0, 0, 1, CURRENT_TIMESTAMP, 0)")
                 .arg(QLatin1String(box), QLatin1String(anyag))
                 .arg(qty));
        exec(QStringLiteral("INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG, FERTEK) VALUES "
                            "('0001000100010001%1', '%2', %3, %4)")
                 .arg(QLatin1String(box), QLatin1String(anyag))
                 .arg(qty)
                 .arg(qty * 10));
    }
    // "Ment" of the group editor with the group's function changed, and of
    // the type editor with the type moved into another group: refused in the
    // "Hiba" box with the message, the editor staying open.
    static void groupFunctionRefused(DialogRecorder &rec, const QString &csoport, int funkcio, const QString &message)
    {
        std::unique_ptr<TfrmEditAbstractItemList> list(NewListWindow<TfrmEditCsoportList>(nullptr));
        onEditor<TfrmEditCsoport>([&](TfrmEditCsoport &ed) {
            GridCellCombo *combo = ed.funkcioCombo();
            combo->open();
            combo->combo()->setCurrentIndex(funkcio);
            combo->leave();
            ment(ed);   // refused before any question
            EXPECT_TRUE(ed.isVisible()) << csoport.toStdString();
            ASSERT_FALSE(rec.messages().empty());
            EXPECT_EQ(rec.messages().back().caption, "Hiba");
            EXPECT_EQ(rec.texts().last(), message) << csoport.toStdString();
        });
        edit(*list, csoport);
    }
    static void typeGroupRefused(DialogRecorder &rec, const QString &tipus, const QString &csoport,
                                 const QString &message)
    {
        std::unique_ptr<TfrmEditAbstractItemList> types(NewListWindow<TfrmEditTipusList>(nullptr));
        onEditor<TfrmEditTipus>([&](TfrmEditTipus &ed) {
            const int index = ed.cbo_Csoportok()->findText(csoport);
            ASSERT_GE(index, 0);
            ed.csoportCombo()->open();
            ed.cbo_Csoportok()->setCurrentIndex(index);
            ed.csoportCombo()->leave();
            ment(ed);
            EXPECT_TRUE(ed.isVisible());
            EXPECT_EQ(rec.texts().last(), message);
        });
        edit(*types, tipus);
    }
    static void ment(TfrmEditAbstractItem &ed) { ed.findChild<QPushButton *>("btn_Ment")->click(); }
    // Opens the editor of the list row named name.
    static void edit(TfrmEditAbstractItemList &list, const QString &name)
    {
        for (int r = 1; r < list.cells().rowCount(); ++r)
            if (list.cells().cell(0, r) == name) {
                list.grid()->setCurrentCell(-1, -1);
                list.cells().setCurrentRow(r);
                list.btn_SzerkClick();
                return;
            }
        ADD_FAILURE() << name.toStdString();
    }
    static int tipusOf(const char *code)
    {
        return count(QStringLiteral("SELECT FCSOPTIP FROM TTORZS WHERE FRAKTKOD = '%1'").arg(QLatin1String(code)));
    }

};

// "Hozzáad" with each quantity: refused with the field's message and the
// focus in it, or stored; the field does not fall back to "0", so an add
// with only a code is refused too.
TEST_F(GyujtoWindows, ComponentQuantitiesRefusedAndAccepted)
{
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    w.show();
    QApplication::setActiveWindow(&w);
    load(w, "KIT");
    auto *tetel = child<QLineEdit>(w, "ed_GyujtoRaktkod");
    auto *mennyiseg = child<QLineEdit>(w, "ed_GyujtoMennyiseg");
    const QString notPositive = QStringLiteral("A Mennyiség nem lehet 0 vagy annál kisebb!");
    const QString tooMuch = QStringLiteral("A Mennyiség legfeljebb 1 000 000 000 000 lehet!");
    const QString decimals = QStringLiteral("A Mennyiség legfeljebb két tizedesjegyű lehet!");
    const QString noNumber = QStringLiteral("Helytelen számformátum...");
    const struct {
        const char *code;
        const char *text;
        QString message;   // empty: stored
        double stored;
    } cases[] = {
        {"CS", "0", notPositive, 0},    {"CS", "-1", notPositive, 0},  {"CS", "1e17", tooMuch, 0},
        {"CS", "1e308", tooMuch, 0},    {"CS", "0.125", decimals, 0},  {"CS", "0.001", decimals, 0},
        {"CS", "", noNumber, 0},        {"CS", "négy", noNumber, 0},   {"CS", "0.13", QString(), 0.13},
        {"AN", "4", QString(), 4},
    };
    int rows = 0;
    for (const auto &c : cases) {
        rec.clear();
        tetel->setText(QString::fromLatin1(c.code));
        mennyiseg->setText(QString::fromUtf8(c.text));
        w.btn_GyujtoAddClick();
        const QString where = QStringLiteral("FGYUJTOKOD = 'KIT' AND FTETELKOD = '%1'").arg(QLatin1String(c.code));
        if (c.message.isEmpty()) {
            ++rows;
            EXPECT_TRUE(rec.texts().isEmpty()) << c.text << rec.texts().join("|").toStdString();
            EXPECT_EQ(count("SELECT COUNT(*) FROM TRAKTGYUJTO WHERE " + where + " AND FMENNYISEG = " +
                            QString::number(c.stored)),
                      1)
                << c.text;
            EXPECT_EQ(mennyiseg->text(), QString()) << "no quantity is offered for the next component";
        } else {
            EXPECT_EQ(rec.texts(), QStringList{c.message}) << c.text;
            EXPECT_EQ(QApplication::focusWidget(), mennyiseg) << c.text;
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM TRAKTGYUJTO"), rows) << c.text;
    }
    EXPECT_EQ(child<QTableWidget>(w, "DBGridGyujto")->rowCount(), 2);

    rec.clear();   // the next add with only a code
    tetel->setText("CS");
    w.btn_GyujtoAddClick();
    EXPECT_EQ(rec.texts(), QStringList{noNumber});
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRAKTGYUJTO"), 2);
}

// The item window refuses to save a group change that would break a
// collector and keeps the item as stored.
TEST_F(GyujtoWindows, ItemWindowRefusesGroupChangesThatBreakACollector)
{
    exec("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('KIT', 'CS', 4)");
    stockInBox("CS", "KIT", 8);
    stockInBox("AN", "", 3);
    const struct {
        const char *code;
        const char *csoport;
        const char *tipus;
        QString message;
        int storedTipus;
    } cases[] = {
        {"CS", "Készletek", "Szett", QStringLiteral("A(z) \"CS\" tétel nem lehet gyüjtő, mert a(z) \"KIT\" gyüjtő eleme!"),
         1},
        {"KIT", "Csavarok", "M6",
         QStringLiteral("A(z) \"KIT\" nem szűnhet meg gyüjtő lenni, amíg a dobozában készlet van: Főraktár "
                        "[Sor:0001 Oszlop:0001 Polc:0001 Doboz:KIT], \"CS\" 8.00!"),
         2},
        {"AN", "Készletek", "Szett",
         QStringLiteral("A(z) \"AN\" tétel nem lehet gyüjtő, mert saját készlete van: Főraktár [Sor:0001 "
                        "Oszlop:0001 Polc:0001], 3.00!"),
         1},
    };
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    w.show();
    QApplication::setActiveWindow(&w);
    for (const auto &c : cases) {
        rec.clear();
        load(w, QString::fromLatin1(c.code));
        chooseGroup(w, QString::fromUtf8(c.csoport), QString::fromLatin1(c.tipus));
        w.btn_MentClick();   // refused before any question
        EXPECT_EQ(rec.texts(), QStringList{c.message}) << c.code;
        EXPECT_EQ(QApplication::focusWidget(), child<QComboBox>(w, "cbo_Csoport")) << c.code;
        EXPECT_EQ(tipusOf(c.code), c.storedTipus) << c.code;
    }

    // Once the stock has left the box, the collector may become a stock item.
    exec("DELETE FROM TANYAGMOZGAS WHERE FANYAGKOD = 'CS'");
    exec("DELETE FROM TKESZLET WHERE FANYAGKOD = 'CS'");
    rec.clear();
    load(w, "KIT");
    chooseGroup(w, "Csavarok", "M6");
    rec.answer(dialogs::Yes);
    w.btn_MentClick();
    EXPECT_EQ(rec.texts(), QStringList{"A raktári kód már létezik! Felülírja?"});
    EXPECT_EQ(tipusOf("KIT"), 1);
}

// "Ment" of the group editor (a group's function) and of the type editor (a
// type's group): refused in the "Hiba" box, the editor stays open, nothing
// is stored.
TEST_F(GyujtoWindows, GroupAndTypeEditorsRefuseChangesThatBreakACollector)
{
    exec("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('KIT', 'CS', 4)");
    stockInBox("CS", "KIT", 8);
    DialogRecorder rec;
    const struct {
        const char *group;
        int funkcio;
        QString message;
    } groupCases[] = {
        {"Csavarok", cfEgysegGyujto, QStringLiteral("A(z) \"CS\" tétel nem lehet gyüjtő, mert a(z) \"KIT\" gyüjtő eleme!")},
        {"Készletek", cfRaktariTetel,
         QStringLiteral("A(z) \"KIT\" nem szűnhet meg gyüjtő lenni, amíg a dobozában készlet van: Főraktár "
                        "[Sor:0001 Oszlop:0001 Polc:0001 Doboz:KIT], \"CS\" 8.00!")},
    };
    for (const auto &c : groupCases) {
        rec.clear();
        groupFunctionRefused(rec, QString::fromUtf8(c.group), c.funkcio, c.message);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TCSOPORTOK WHERE FFUNKCIO = 2 * (FAZONOSITO - 1)"), 2);

    rec.clear();   // the type of the component moved into the collector group
    typeGroupRefused(rec, QStringLiteral("M6"), QStringLiteral("Készletek"),
                     QStringLiteral("A(z) \"CS\" tétel nem lehet gyüjtő, mert a(z) \"KIT\" gyüjtő eleme!"));
    EXPECT_EQ(count("SELECT FCSOPORT FROM TTIPUSOK WHERE FNEV = 'M6'"), 1);
}

const QString kElemekNemValtozhatnak = QStringLiteral(
    "A(z) \"KIT\" gyüjtő elemei nem változhatnak, amíg a dobozában készlet van: Főraktár [Sor:0001 Oszlop:0001 "
    "Polc:0001 Doboz:KIT], \"%1\" 8.00!");

// Adding, deleting and changing (deleting and adding again with another
// quantity) a component on "Gyüjtő tételek": refused, with no question and
// the components as they were, while any stock lies in the collector's box,
// also stock of an item that is none of its components; done when the box is
// empty.
TEST_F(GyujtoWindows, ComponentsChangeOnlyWhileTheCollectorsBoxesAreEmpty)
{
    const auto add = [](TfrmTorzsTetelek &w, const char *code, const char *qty) {
        child<QLineEdit>(w, "ed_GyujtoRaktkod")->setText(QString::fromLatin1(code));
        child<QLineEdit>(w, "ed_GyujtoMennyiseg")->setText(QString::fromLatin1(qty));
        w.btn_GyujtoAddClick();
    };
    const auto remove = [](TfrmTorzsTetelek &w, DialogRecorder &rec, const char *code) {
        auto *grid = child<QTableWidget>(w, "DBGridGyujto");
        const auto found = grid->findItems(QString::fromLatin1(code), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << code;
        grid->setCurrentCell(found[0]->row(), 0);
        rec.answer(dialogs::Yes);
        w.DBGridGyujtoDblClick();
    };
    const struct {
        const char *label;
        const char *stock;   // the item whose stock lies in the box, or none
        std::function<void(TfrmTorzsTetelek &, DialogRecorder &)> act;
        QStringList done;   // the components afterwards, when done
    } cases[] = {
        {"add", "CS", [&](TfrmTorzsTetelek &w, DialogRecorder &) { add(w, "AN", "2"); }, {}},
        {"delete", "CS", [&](TfrmTorzsTetelek &w, DialogRecorder &rec) { remove(w, rec, "CS"); }, {}},
        {"add, stock of no component", "AN", [&](TfrmTorzsTetelek &w, DialogRecorder &) { add(w, "AN", "2"); }, {}},
        {"delete, stock of no component", "AN",
         [&](TfrmTorzsTetelek &w, DialogRecorder &rec) { remove(w, rec, "CS"); }, {}},
        {"add", nullptr, [&](TfrmTorzsTetelek &w, DialogRecorder &) { add(w, "AN", "2"); },
         {"KIT|AN|2", "KIT|CS|4"}},
        {"delete", nullptr, [&](TfrmTorzsTetelek &w, DialogRecorder &rec) { remove(w, rec, "CS"); }, {}},
        {"quantity", nullptr,
         [&](TfrmTorzsTetelek &w, DialogRecorder &rec) {
             remove(w, rec, "CS");
             add(w, "CS", "5");
         },
         {"KIT|CS|5"}},
    };
    const auto components = [] {
        return SelectedRows(DM->conDB, QStringLiteral("SELECT FGYUJTOKOD, FTETELKOD, FMENNYISEG FROM TRAKTGYUJTO "
                                                      "ORDER BY FGYUJTOKOD, FTETELKOD"));
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.label) + (c.stock ? " with stock" : " without stock"));
        SetUp();
        exec("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('KIT', 'CS', 4)");
        if (c.stock)
            stockInBox(c.stock, "KIT", 8);
        DialogRecorder rec;
        TfrmTorzsTetelek w(nullptr);
        w.show();
        QApplication::setActiveWindow(&w);
        load(w, "KIT");
        const QStringList before = components();

        c.act(w, rec);

        if (c.stock) {
            EXPECT_EQ(rec.texts(), QStringList{kElemekNemValtozhatnak.arg(QLatin1String(c.stock))});
            EXPECT_EQ(components(), before);
        } else {
            EXPECT_EQ(components(), c.done);
            EXPECT_EQ(child<QTableWidget>(w, "DBGridGyujto")->rowCount(), c.done.size());
        }
        ExpectStockSound(DM->conDB);
    }
}

// A collector whose components were all deleted still keeps its box stock: it
// may not become a stock item while the box holds any.
TEST_F(GyujtoWindows, ACollectorWithoutComponentsKeepsItsBoxStock)
{
    stockInBox("CS", "KIT", 8);
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    w.show();
    QApplication::setActiveWindow(&w);
    load(w, "KIT");
    chooseGroup(w, "Csavarok", "M6");
    w.btn_MentClick();
    EXPECT_EQ(rec.texts(), QStringList{"A(z) \"KIT\" nem szűnhet meg gyüjtő lenni, amíg a dobozában készlet van: "
                                       "Főraktár [Sor:0001 Oszlop:0001 Polc:0001 Doboz:KIT], \"CS\" 8.00!"});
    EXPECT_EQ(tipusOf("KIT"), 2);
    ExpectStockSound(DM->conDB);
}

// "Töröl" of a collector whose box holds stock is refused after the question,
// in the form of the other deletes of items in use, and deletes nothing; a
// collector with empty boxes is deleted with its components.
TEST_F(GyujtoWindows, ACollectorWithStockInItsBoxIsNotDeleted)
{
    exec("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS, FDEFBESZAR, "
         "FDEFELADAR, FMINKESZLET, FBESZIDO, FEGYSEG) VALUES ('KIT2', 'KIT2', 'Tétel KIT2', 1, 1, 2, 1, 10, 12, 0, 0, "
         "'DB')");
    for (const char *gyujto : {"KIT", "KIT2"})
        exec(QStringLiteral("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('%1', 'CS', 4)")
                 .arg(QLatin1String(gyujto)));
    stockInBox("CS", "KIT", 8);
    stockInBox("AN", "XKIT2", 1);   // a box whose name only ends with the code
    const auto rows = [] {
        return SelectedRows(DM->conDB, QStringLiteral("SELECT FRAKTKOD FROM TTORZS ORDER BY FRAKTKOD")) +
               SelectedRows(DM->conDB, QStringLiteral("SELECT FGYUJTOKOD, FTETELKOD FROM TRAKTGYUJTO ORDER BY 1, 2"));
    };
    TfrmTorzsTetelek w(nullptr);
    w.show();
    QApplication::setActiveWindow(&w);
    const struct {
        const char *code;
        QString message;
        QStringList after;
    } cases[] = {
        {"KIT",
         QStringLiteral("A(z) \"Tétel KIT\" nem törölhető, mert használatban van: a dobozában lévő készlet (Főraktár "
                        "[Sor:0001 Oszlop:0001 Polc:0001 Doboz:KIT], \"CS\" 8.00)."),
         {"AN", "CS", "KIT", "KIT2", "KIT|CS", "KIT2|CS"}},
        {"KIT2", QStringLiteral("A törtlés sikerült!"), {"AN", "CS", "KIT", "KIT|CS"}},
    };
    for (const auto &c : cases) {
        load(w, QString::fromLatin1(c.code));
        DialogRecorder rec;
        rec.answer(dialogs::Yes);
        w.btn_TorolClick();
        EXPECT_EQ(rec.texts(), (QStringList{QStringLiteral("Törli a kijelölt törzselemet \"Tétel %1\"?")
                                                .arg(QLatin1String(c.code)),
                                            c.message}));
        EXPECT_EQ(rows(), c.after) << c.code;
        ExpectStockSound(DM->conDB);
    }
}

// A component of a collector whose box holds stock may not become an
// activity, whether through the item window, its group's function in the
// group editor or its type's group in the type editor; nothing is stored.
// With the box empty the item window saves it.
TEST_F(GyujtoWindows, AComponentDoesNotBecomeAnActivityWhileItsCollectorsBoxHoldsStock)
{
    exec("INSERT INTO TCSOPORTOK (FNEV, FLEIRAS, FFUNKCIO) VALUES ('Munkák', '', 1)");
    exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT, FLEIRAS) SELECT 'Szerelés', FAZONOSITO, '' FROM TCSOPORTOK WHERE "
         "FNEV = 'Munkák'");
    struct Cleanup {
        ~Cleanup()
        {
            exec("UPDATE TTORZS SET FCSOPTIP = 1 WHERE FCSOPTIP NOT IN (1, 2)");
            exec("DELETE FROM TTIPUSOK WHERE FNEV = 'Szerelés'");
            exec("DELETE FROM TCSOPORTOK WHERE FNEV = 'Munkák'");
        }
    } cleanup;
    exec("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('KIT', 'CS', 4)");
    stockInBox("AN", "KIT", 8);
    const QString refused = QStringLiteral(
        "A(z) \"CS\" tétel nem lehet tevékenység, mert a(z) \"KIT\" gyüjtő eleme, és a gyüjtő dobozában készlet van: "
        "Főraktár [Sor:0001 Oszlop:0001 Polc:0001 Doboz:KIT], \"AN\" 8.00!");
    const auto stored = [] {
        return SelectedRows(DM->conDB, QStringLiteral("SELECT FRAKTKOD, FCSOPTIP FROM TTORZS ORDER BY 1")) +
               SelectedRows(DM->conDB, QStringLiteral("SELECT FNEV, FCSOPORT FROM TTIPUSOK ORDER BY 1")) +
               SelectedRows(DM->conDB, QStringLiteral("SELECT FNEV, FFUNKCIO FROM TCSOPORTOK ORDER BY 1"));
    };
    const QStringList before = stored();
    DialogRecorder rec;
    {
        TfrmTorzsTetelek w(nullptr);
        w.show();
        QApplication::setActiveWindow(&w);
        load(w, "CS");
        chooseGroup(w, QStringLiteral("Munkák"), QStringLiteral("Szerelés"));
        w.btn_MentClick();
        EXPECT_EQ(rec.texts(), QStringList{refused});
        EXPECT_EQ(stored(), before);
    }

    rec.clear();
    groupFunctionRefused(rec, QStringLiteral("Csavarok"), cfTevekenyseg, refused);
    EXPECT_EQ(stored(), before);
    rec.clear();
    typeGroupRefused(rec, QStringLiteral("M6"), QStringLiteral("Munkák"), refused);
    EXPECT_EQ(stored(), before);
    ExpectStockSound(DM->conDB);

    // The box emptied: the component may become an activity.
    exec("DELETE FROM TANYAGMOZGAS");
    exec("DELETE FROM TKESZLET");
    rec.clear();
    TfrmTorzsTetelek w(nullptr);
    w.show();
    QApplication::setActiveWindow(&w);
    load(w, "CS");
    chooseGroup(w, QStringLiteral("Munkák"), QStringLiteral("Szerelés"));
    rec.answer(dialogs::Yes);
    w.btn_MentClick();
    EXPECT_EQ(rec.texts(), QStringList{"A raktári kód már létezik! Felülírja?"});
    EXPECT_EQ(text("SELECT t.FNEV FROM TTORZS r JOIN TTIPUSOK t ON t.FAZONOSITO = r.FCSOPTIP WHERE r.FRAKTKOD = "
                   "'CS'"),
              QStringLiteral("Szerelés"));
    ExpectStockSound(DM->conDB);
}

// A kit booked into the collector's box by another user while a change of
// its make-up is asked: the change is refused after the question, names the
// kit, and nothing is written; the window shows what is stored. The same for
// a component's delete, the collector's delete and its group change.
TEST_F(GyujtoWindows, AMakeUpChangeAskedWhileAKitIsBookedIntoTheBoxIsRefused)
{
    const QString kitInBox =
        QStringLiteral("Főraktár [Sor:0001 Oszlop:0001 Polc:0001 Doboz:KIT], \"CS\" 8.00");
    const auto stored = [] {
        return SelectedRows(DM->conDB, QStringLiteral("SELECT FGYUJTOKOD, FTETELKOD, FMENNYISEG FROM TRAKTGYUJTO "
                                                      "ORDER BY 1, 2")) +
               SelectedRows(DM->conDB, QStringLiteral("SELECT FRAKTKOD, FCSOPTIP FROM TTORZS ORDER BY 1"));
    };
    const struct {
        const char *label;
        std::function<void(TfrmTorzsTetelek &)> act;
        QString question, refusal;
    } cases[] = {
        {"a component's delete",
         [](TfrmTorzsTetelek &w) {
             auto *grid = child<QTableWidget>(w, "DBGridGyujto");
             grid->setCurrentCell(grid->findItems("CS", Qt::MatchExactly).value(0)->row(), 0);
             w.DBGridGyujtoDblClick();
         },
         QStringLiteral("Törli a gyüjtőből (KIT) a tételt CS ?"),
         QStringLiteral("A(z) \"KIT\" gyüjtő elemei nem változhatnak, amíg a dobozában készlet van: ") + kitInBox +
             "!"},
        {"the collector's delete", [](TfrmTorzsTetelek &w) { w.btn_TorolClick(); },
         QStringLiteral("Törli a kijelölt törzselemet \"Tétel KIT\"?"),
         QStringLiteral("A(z) \"Tétel KIT\" nem törölhető, mert használatban van: a dobozában lévő készlet (") +
             kitInBox + ")."},
        {"the collector's group change",
         [](TfrmTorzsTetelek &w) {
             chooseGroup(w, "Csavarok", "M6");
             w.btn_MentClick();
         },
         QStringLiteral("A raktári kód már létezik! Felülírja?"),
         QStringLiteral("A(z) \"KIT\" nem szűnhet meg gyüjtő lenni, amíg a dobozában készlet van: ") + kitInBox +
             "!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        exec("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('KIT', 'CS', 4)");
        db::Connection other;
        s_db->connect(other);
        DialogRecorder rec;
        rec.answer(dialogs::Yes);
        rec.whileShown([&](const dialogs::MessageRequest &request) {
            if (request.text == c.question)
                stockInBox("CS", "KIT", 8, &other);
        });
        TfrmTorzsTetelek w(nullptr);
        w.show();
        QApplication::setActiveWindow(&w);
        load(w, "KIT");
        const QStringList before = stored();

        c.act(w);

        EXPECT_EQ(rec.texts(), (QStringList{c.question, c.refusal}));
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(child<QTableWidget>(w, "DBGridGyujto")->rowCount(), 1);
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
