// The master item window with more items than it reads at once: the name list
// behind both name combos and the search hits that arrive block by block.

#include "masterdata/childwindow.h"
#include "masterdata/frmtorzstetelek.h"
#include "masterdata/itempicker.h"
#include "masterdata/tablegridview.h"
#include "masterdata/torzsnevlista.h"
#include "masterdata/torzstalalatok.h"
#include "masterdata_support.h"
#include "platform/clock.h"
#include "platform/collation.h"
#include "support/recordingdialogs.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

namespace {

class TorzsKatalogus : public ItemWindowDb {
protected:
    static void SetUpTestSuite()
    {
        ItemWindowDb::SetUpTestSuite();
        exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Szállító Kft', 1)");
        exec("INSERT INTO TCSOPORTOK (FNEV, FLEIRAS, FFUNKCIO) VALUES ('Csavarok', '', 0)");
        exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT, FLEIRAS) VALUES ('M6', 1, '')");
        exec("INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('27%', 27)");
        exec("INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS, FLEIRAS) VALUES ('Szín', 1, '')");
        exec("INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS, FLEIRAS) VALUES ('Hossz', 3, '')");
    }
    void TearDown() override
    {
        ItemWindowDb::TearDown();
        exec("DELETE FROM TTULAJERTEK");
        exec("DELETE FROM TTORZS");
    }

    // Items "K0000" ... with names from the stems in turn, each with a colour.
    static void insertItems(int from, int count, const char *prefix = "K")
    {
        exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; DECLARE K VARCHAR(70); BEGIN "
                            "WHILE (I < %2) DO BEGIN K = '%3' || LPAD(:I, 4, '0'); "
                            "INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS, "
                            "FDEFBESZAR, FDEFELADAR, FMINKESZLET, FBESZIDO, FEGYSEG, FIDO) VALUES (:K, :K, "
                            "DECODE(MOD(:I, 4), 0, 'Őrölt ', 1, 'olló ', 2, 'Ötvös ', 'Csap ') || :I, 1, 1, 1, 1, "
                            "12.5, 20, 2, 0, 'DB', '2024-03-05 10:30:00'); "
                            "INSERT INTO TTULAJERTEK (FRAKTKOD, FTULAJDONSAG, FSTRING, FDOUBLE) VALUES (:K, 1, "
                            "'piros', 0); "
                            "I = I + 1; END END")
                 .arg(from)
                 .arg(from + count)
                 .arg(QString::fromLatin1(prefix)));
    }

};

template <class W> W *child(QWidget &w, const char *name)
{
    auto *c = w.findChild<W *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

QStringList entries(QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

QStringList codesOf(const TTorzsTalalatok &hits)
{
    QStringList codes;
    for (int r = 0; r < hits.rowCount(); ++r)
        codes << hits.cell(r, 0);
    return codes;
}

QStringList expectedCodes(int count, const char *prefix = "K")
{
    QStringList codes;
    for (int i = 0; i < count; ++i)
        codes << QString::fromLatin1(prefix) + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    return codes;
}

// The search page with every criterion empty, searched.
TTorzsTalalatok &searchEverything(TfrmTorzsTetelek &w)
{
    w.ShowSearchPage();
    w.btn_KeresesClick();
    return w.Talalatok();
}

// Lets the hits arrive as they do while the user works.
void waitUntilComplete(const TTorzsTalalatok &hits)
{
    QElapsedTimer t;
    t.start();
    while (!hits.complete() && t.elapsed() < 30000)
        QApplication::processEvents();
    EXPECT_TRUE(hits.complete());
}

// Both name combos show one list in Hungarian order, read again on every
// activation; it is sorted and handed to the combos only when it changed, and
// the texts typed into the combos stay.
TEST_F(TorzsKatalogus, NameListIsSharedAndRefreshedOnlyWhenItChanged)
{
    insertItems(0, 6);
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    auto *nev = child<QComboBox>(w, "cbo_Nev");
    auto *kNev = child<QComboBox>(w, "cbo_KNev");
    ASSERT_EQ(nev->model(), kNev->model());
    const QStringList first{"Csap 3", "olló 1", "olló 5", "Őrölt 0", "Őrölt 4", "Ötvös 2"};
    EXPECT_EQ(entries(nev), first);
    EXPECT_EQ(entries(kNev), first);
    EXPECT_EQ(nev->currentText(), "");

    nev->setEditText("Új név");
    kNev->setEditText("Öt");
    QSignalSpy resets(nev->model(), &QAbstractItemModel::modelReset);
    w.FormActivate();   // the activation that comes with opening: read already
    w.FormActivate();   // nothing changed
    EXPECT_EQ(resets.count(), 0);

    exec("UPDATE TTORZS SET FNEV = 'Alátét' WHERE FRAKTKOD = 'K0005'");
    w.FormActivate();
    EXPECT_EQ(resets.count(), 1);
    const QStringList second{"Alátét", "Csap 3", "olló 1", "Őrölt 0", "Őrölt 4", "Ötvös 2"};
    EXPECT_EQ(entries(nev), second);
    EXPECT_EQ(entries(kNev), second);
    EXPECT_EQ(nev->currentText(), "Új név");
    EXPECT_EQ(kNev->currentText(), "Öt");

    exec("DELETE FROM TTULAJERTEK WHERE FRAKTKOD = 'K0002'");
    exec("DELETE FROM TTORZS WHERE FRAKTKOD = 'K0002'");   // the last one in the server's (byte) order
    w.FormActivate();
    EXPECT_EQ(entries(nev), (QStringList{"Alátét", "Csap 3", "olló 1", "Őrölt 0", "Őrölt 4"}));
    EXPECT_TRUE(rec.messages().empty()) << rec.texts().join("|").toStdString();
}

TEST_F(TorzsKatalogus, NameListReadingReportsChanges)
{
    insertItems(0, 3);
    TTorzsNevLista list;
    db::Statement &q = DM->stmt(QStringLiteral("qTorzsNevek"));
    db::Statement &changes = DM->stmt(QStringLiteral("qTorzsNevekValtozas"));
    EXPECT_TRUE(list.reload(q, changes));
    EXPECT_FALSE(list.reload(q, changes));
    EXPECT_EQ(list.names(), (QStringList{"olló 1", "Őrölt 0", "Ötvös 2"}));
    insertItems(3, 1);
    EXPECT_TRUE(list.reload(q, changes));
    EXPECT_EQ(list.names(), (QStringList{"Csap 3", "olló 1", "Őrölt 0", "Ötvös 2"}));
    EXPECT_FALSE(q.isOpen());
    EXPECT_FALSE(changes.isOpen());
    // A delete, and a rename back and forth: each is seen.
    exec("DELETE FROM TTULAJERTEK WHERE FRAKTKOD = 'K0003'");
    exec("DELETE FROM TTORZS WHERE FRAKTKOD = 'K0003'");
    EXPECT_TRUE(list.reload(q, changes));
    EXPECT_EQ(list.names(), (QStringList{"olló 1", "Őrölt 0", "Ötvös 2"}));
    exec("UPDATE TTORZS SET FNEV = 'Alátét' WHERE FRAKTKOD = 'K0001'");
    EXPECT_TRUE(list.reload(q, changes));
    EXPECT_EQ(list.names(), (QStringList{"Alátét", "Őrölt 0", "Ötvös 2"}));
}

// A search listing more items than are read at once shows the first block,
// and the rest arrives while the window is in use, in stock-code order, each
// item once; cells show numbers and time stamps as before.
TEST_F(TorzsKatalogus, HitsBeyondTheFirstBlockArriveWhileTheWindowIsUsed)
{
    const int items = TTorzsTalalatok::kFirstBlock + TTorzsTalalatok::kBlock + 7;
    insertItems(0, items);
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    const TTorzsTalalatok &hits = searchEverything(w);
    EXPECT_EQ(hits.rowCount(), TTorzsTalalatok::kFirstBlock);
    EXPECT_FALSE(hits.complete());
    EXPECT_EQ(hits.cell(0, 0), "K0000");
    EXPECT_EQ(hits.cell(0, 2), "Őrölt 0");
    EXPECT_EQ(hits.cell(0, 8), "12.5");
    EXPECT_EQ(hits.cell(0, 9), "20");
    EXPECT_EQ(hits.cell(0, 14), QLocale::c().toString(QDateTime(QDate(2024, 3, 5), QTime(10, 30)), QLocale::ShortFormat));
    EXPECT_EQ(hits.headerData(8, Qt::Horizontal).toString(), "Besz. Nettó ár");
    waitUntilComplete(hits);
    EXPECT_EQ(codesOf(hits), expectedCodes(items));

    // A new search while the former one is still arriving replaces it.
    w.btn_KeresesClick();
    EXPECT_FALSE(hits.complete());
    child<QLineEdit>(w, "ed_KRaktKod")->setText("K00");
    w.btn_KeresesClick();
    waitUntilComplete(hits);
    EXPECT_EQ(codesOf(hits), expectedCodes(100));
    EXPECT_TRUE(rec.messages().empty()) << rec.texts().join("|").toStdString();
}

// Scrolling to the end reads the rest of the hits at once.
TEST_F(TorzsKatalogus, ScrollingToTheEndReadsTheRest)
{
    const int items = TTorzsTalalatok::kFirstBlock + 2 * TTorzsTalalatok::kBlock + 20;
    insertItems(0, items);
    TfrmTorzsTetelek w(nullptr);
    TTorzsTalalatok &hits = searchEverything(w);
    ASSERT_TRUE(hits.canFetchMore(QModelIndex()));
    hits.fetchMore(QModelIndex());
    EXPECT_TRUE(hits.complete());
    EXPECT_EQ(codesOf(hits), expectedCodes(items));
}

// The program's connection ends while the hits of a broad search arrive: the
// user is told in Hungarian that the connection was lost (closing the search
// on the dead connection does not put another text in its place), and the
// hits read until then stay.
TEST_F(TorzsKatalogus, ConnectionLostWhileHitsArriveKeepsTheHitsAndSaysSoInHungarian)
{
    const int items = TTorzsTalalatok::kFirstBlock + 3 * TTorzsTalalatok::kBlock;
    insertItems(0, items);
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    const TTorzsTalalatok &hits = searchEverything(w);
    ASSERT_FALSE(hits.complete());
    s_db->killAttachment(TestDatabase::attachmentId(DM->conDB));

    QElapsedTimer t;
    t.start();
    while ((!hits.complete() || rec.messages().empty()) && t.elapsed() < 30000)
        QApplication::processEvents();
    ASSERT_TRUE(hits.complete());
    ASSERT_EQ(rec.texts().size(), 1) << rec.texts().join("|").toStdString();
    EXPECT_TRUE(rec.texts()[0].startsWith(QStringLiteral("Megszakadt a kapcsolat az adatbázissal")))
        << rec.texts()[0].toStdString();
    EXPECT_GE(hits.rowCount(), TTorzsTalalatok::kFirstBlock);
    EXPECT_LT(hits.rowCount(), items);
    EXPECT_EQ(codesOf(hits), expectedCodes(hits.rowCount()));

    // The next search attaches again and lists everything.
    rec.clear();
    w.btn_KeresesClick();
    waitUntilComplete(hits);
    EXPECT_EQ(hits.rowCount(), items);
    EXPECT_TRUE(rec.messages().empty()) << rec.texts().join("|").toStdString();
}

// Opened the way the main window opens it, among other child windows: a
// change made by another program is in the name list at the first return to
// the window, not only at the second.
TEST_F(TorzsKatalogus, NameListIsReadAgainAtTheFirstReturnAfterOpening)
{
    insertItems(0, 3);
    DialogRecorder rec;
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    QApplication::setActiveWindow(&area);
    auto *w = new TfrmTorzsTetelek(nullptr);
    ShowChildWindow(w, &area);
    QApplication::processEvents();
    QMdiSubWindow *itemFrame = area.activeSubWindow();
    ASSERT_NE(itemFrame, nullptr);
    ASSERT_EQ(itemFrame->widget(), w);
    auto *nev = child<QComboBox>(*w, "cbo_Nev");
    EXPECT_EQ(entries(nev), (QStringList{"olló 1", "Őrölt 0", "Ötvös 2"}));

    auto *other = new QWidget;
    ShowChildWindow(other, &area);
    QApplication::processEvents();
    ASSERT_NE(area.activeSubWindow(), itemFrame);
    {
        db::Connection another;
        s_db->connect(another);
        another.executeImmediate(QStringLiteral("UPDATE TTORZS SET FNEV = 'Alátét' WHERE FRAKTKOD = 'K0001'"));
        another.executeImmediate(QStringLiteral("DELETE FROM TTULAJERTEK WHERE FRAKTKOD = 'K0002'"));
        another.executeImmediate(QStringLiteral("DELETE FROM TTORZS WHERE FRAKTKOD = 'K0002'"));
    }
    area.setActiveSubWindow(itemFrame);
    QApplication::processEvents();
    ASSERT_EQ(area.activeSubWindow(), itemFrame);
    EXPECT_EQ(entries(nev), (QStringList{"Alátét", "Őrölt 0"}));
    EXPECT_TRUE(rec.messages().empty()) << rec.texts().join("|").toStdString();
    area.closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A database restored under the running program may hold as many items with
// the same row versions as the one it replaced, under other names: the list
// is read again all the same.
TEST_F(TorzsKatalogus, NameListIsReadAgainAfterTheDatabaseIsRestored)
{
    // Two databases made the same way, one statement after the other: the
    // same item count and row versions, other names.
    TestDatabase before(QStringLiteral("nevlista-before")), restored(QStringLiteral("nevlista-restored"));
    const auto fill = [](const TestDatabase &database, const char *stem) {
        db::Connection c;
        database.connect(c);
        for (const char *sql : {"INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Szállító Kft', 1)",
                                "INSERT INTO TCSOPORTOK (FNEV, FLEIRAS, FFUNKCIO) VALUES ('Csavarok', '', 0)",
                                "INSERT INTO TTIPUSOK (FNEV, FCSOPORT, FLEIRAS) VALUES ('M6', 1, '')",
                                "INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('27%', 27)"})
            c.executeImmediate(QString::fromUtf8(sql));
        c.executeImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 3) DO BEGIN "
                                          "INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, "
                                          "FCSOPTIP, FAFATIPUS, FEGYSEG) VALUES ('K' || :I, 'K' || :I, '%1 ' || :I, "
                                          "1, 1, 1, 1, 'DB'); I = I + 1; END END")
                               .arg(QString::fromUtf8(stem)));
    };
    fill(before, "Régi");
    fill(restored, "Új");
    const auto shape = [](const TestDatabase &database) {
        db::Connection c;
        database.connect(c);
        db::Statement q(c, QStringLiteral("SELECT COUNT(*), MAX(RDB$RECORD_VERSION) FROM TTORZS"));
        const db::StatementCloser closer(q);
        q.open();
        return std::pair{q.field(0).asInteger(), q.field(1).asInteger()};
    };
    ASSERT_EQ(shape(before), shape(restored));

    TDM dm;
    dm.conDB.open(before.params());
    TTorzsNevLista list;
    db::Statement &q = dm.stmt(QStringLiteral("qTorzsNevek"));
    db::Statement &changes = dm.stmt(QStringLiteral("qTorzsNevekValtozas"));
    EXPECT_TRUE(list.reload(q, changes));
    EXPECT_EQ(list.names(), (QStringList{"Régi 0", "Régi 1", "Régi 2"}));
    EXPECT_FALSE(list.reload(q, changes));   // nothing changed: not read

    dm.conDB.close();   // the restore ends the program's connection; it attaches to the restored database
    dm.conDB.open(restored.params());
    EXPECT_TRUE(list.reload(q, changes));
    EXPECT_EQ(list.names(), (QStringList{"Új 0", "Új 1", "Új 2"}));
}

// An item whose several values meet the criteria is listed once; an item
// without property values is found when no property criterion is given.
TEST_F(TorzsKatalogus, ItemMeetingSeveralCriteriaIsListedOnce)
{
    insertItems(0, 2);
    insertItems(0, 1, "X");
    exec("DELETE FROM TTULAJERTEK WHERE FRAKTKOD = 'X0000'");
    exec("INSERT INTO TTULAJERTEK (FRAKTKOD, FTULAJDONSAG, FSTRING, FDOUBLE) VALUES ('K0001', 2, '7', 7)");
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    w.btn_KeresesClick();
    EXPECT_EQ(codesOf(w.Talalatok()), (QStringList{"K0000", "K0001", "X0000"}));
    TableGridView &cells = w.searchPropCells();
    for (int r = 1; r < cells.rowCount(); ++r) {
        if (cells.cell(0, r) == "Szín")
            cells.setCell(1, r, "piros");
        if (cells.cell(0, r) == "Hossz")
            cells.setCell(2, r, "5");
    }
    w.btn_KeresesClick();
    EXPECT_EQ(codesOf(w.Talalatok()), (QStringList{"K0000", "K0001"}));
    EXPECT_TRUE(rec.messages().empty()) << rec.texts().join("|").toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
