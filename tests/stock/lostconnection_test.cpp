// A stock window whose connection goes while its movement runs: one
// Hungarian message, nothing written, nothing more read (or attached again)
// in the same action; the next OK attaches again and works. One whose
// connection goes after its commit: the work is saved, and whatever reads
// after it in the same action says so.

#include "stockwindow_fixture.h"

#include "platform/errordisplay.h"
#include "stock/frmkiadasmunkalapra.h"
#include "stock/frmleltarinyito.h"
#include "stock/frmleltartobblet.h"
#include "stock/frmnyitokonyvel.h"
#include "support/endconnection.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

const QString P1 = QStringLiteral("0001000100010001");
const QString ML1 = QStringLiteral("0000MLAP00000000ML-1");

class LostConnectionWindowTest : public StockWindowTest {
protected:
    void enter(TfrmKiadasMunkalapra &window, const QString &qty)
    {
        edit(&window, "ed_Munkalap")->setText(QStringLiteral("ML-1"));
        edit(&window, "ed_RaktKod")->setText(QStringLiteral("A1"));
        window.ed_RaktKodExit();
        edit(&window, "ed_Mennyiseg")->setText(qty);
    }
};

// Another storekeeper holds the lot the issue takes from; while the window's
// movement waits for it, the window's attachment is killed.
TEST_F(LostConnectionWindowTest, IssueWhoseConnectionGoesWhileItRunsWritesNothingAndReadsNothingMore)
{
    w().exec("UPDATE TTORZS SET FMINKESZLET = 100 WHERE FRAKTKOD = 'A1'");   // would warn after any OK
    const int lot = w().addLot("A1", P1, 10, 10);
    DialogRecorder rec;
    auto window = openWindow<TfrmKiadasMunkalapra>();
    enter(*window, QStringLiteral("3"));
    const qint64 windowAttachment = TestDatabase::attachmentId(DM->conDB);

    std::atomic<int> stage{0};   // 1: the lot is held; 2: done
    QString helperError;
    std::thread other([&] {
        try {
            db::Connection holder;
            w().tdb.connect(holder);
            db::Transaction tr(holder);
            holder.executeImmediate(QStringLiteral("UPDATE TANYAGMOZGAS SET FFIFO = FFIFO WHERE FAZONOSITO = %1").arg(lot));
            stage = 1;
            db::Connection monitor;
            w().tdb.connect(monitor);
            db::Statement waiting(monitor,
                                  QStringLiteral("SELECT COUNT(*) AS N FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                                                 "MON$ATTACHMENT_ID = :A AND MON$SQL_TEXT CONTAINING 'SET fFifo'"));
            bool seen = false;
            for (int look = 0; look < 3000 && !seen; ++look) {
                waiting.param("A").setAsInteger(windowAttachment);
                waiting.open();
                seen = waiting.field("N").asInteger() > 0;
                waiting.close();
                if (!seen)
                    QThread::msleep(10);
            }
            if (!seen)
                helperError = QStringLiteral("the window never waited");
            monitor.executeImmediate(
                QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(windowAttachment));
            tr.rollback();
        } catch (const std::exception &e) {
            helperError = QString::fromUtf8(e.what());
        }
        stage = 2;
    });
    while (stage == 0)
        QThread::msleep(5);

    window->btn_OkClick();
    other.join();
    ASSERT_EQ(helperError, QString());

    ASSERT_EQ(rec.messages().size(), 1u) << rec.texts().join(" / ").toStdString();
    EXPECT_EQ(rec.messages()[0].icon, dialogs::Icon::Critical);
    EXPECT_TRUE(rec.texts()[0].startsWith(QStringLiteral("Megszakadt a kapcsolat az adatbázissal")))
        << rec.texts()[0].toStdString();
    EXPECT_TRUE(rec.texts()[0].contains(QStringLiteral("semmi sem került")));
    EXPECT_FALSE(DM->conDB.isOpen()) << "attached again within the same action";
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QString());

    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 10);   // attaches again
    // Nothing came to the sheet: the stock row made for it stays, empty, as
    // the connection was gone before it could be taken away.
    EXPECT_DOUBLE_EQ(w().stock(ML1, "A1").mennyiseg, 0);
    EXPECT_DOUBLE_EQ(w().stock(ML1, "A1").ertek, 0);
    EXPECT_TRUE(w().movements("FMOZGASKOD = 4").empty());

    // The next OK works on the new attachment.
    rec.clear();
    enter(*window, QStringLiteral("3"));
    window->btn_OkClick();
    ASSERT_FALSE(rec.texts().isEmpty());
    EXPECT_EQ(rec.texts()[0], QStringLiteral("Munkalapra a kiadás megtörtént..."));
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 7);
    EXPECT_DOUBLE_EQ(w().stock(ML1, "A1").mennyiseg, 3);
    ExpectStockSound(DM->conDB);
}

// The movement to the work sheet is saved; the connection goes while its
// success box waits, so the minimum-stock warning that follows cannot read.
// The box after it says the movement is saved and what could not be shown,
// the window is reset for the next line, and nothing speaks of the movement
// as not done.
TEST_F(LostConnectionWindowTest, ConnectionLostAfterTheCommitNeverReportsTheMovementAsNotDone)
{
    w().exec("UPDATE TTORZS SET FMINKESZLET = 100 WHERE FRAKTKOD = 'A1'");   // the warning reads after the OK
    w().addLot("A1", P1, 10, 10);
    DialogRecorder rec;
    auto window = openWindow<TfrmKiadasMunkalapra>();
    enter(*window, QStringLiteral("3"));
    EndConnectionWhileShown(rec, w().tdb, DM->conDB, QStringLiteral("Munkalapra a kiadás megtörtént..."));

    window->btn_OkClick();

    ASSERT_EQ(rec.texts().size(), 2) << rec.texts().join(" / ").toStdString();
    EXPECT_EQ(rec.texts()[0], QStringLiteral("Munkalapra a kiadás megtörtént..."));
    EXPECT_EQ(rec.texts()[1], QStringLiteral("A művelet megtörtént és az adatbázisba került, de a minimumkészlet "
                                             "ellenőrzése nem sikerült: megszakadt a kapcsolat az adatbázissal. A "
                                             "következő művelet újra kapcsolódik."));
    for (const QString &text : rec.texts())
        EXPECT_FALSE(text.contains(QStringLiteral("nem történt meg"))) << text.toStdString();
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QString());   // reset as after any OK
    EXPECT_EQ(edit(window.get(), "ed_Mennyiseg")->text(), QString());
    EXPECT_EQ(edit(window.get(), "ed_Munkalap")->text(), QStringLiteral("ML-1"));

    EXPECT_EQ(w().movements("FMOZGASKOD = 4").size(), 1u);   // attaches again
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 7);
    EXPECT_DOUBLE_EQ(w().stock(ML1, "A1").mennyiseg, 3);
    ExpectStockSound(DM->conDB);
}

// A surplus and an opening entry are saved; the connection goes while their
// success box waits. The reset for the next line empties "Raktári kód", whose
// change handler reads the item's receipt prices: that read fails as a
// follow-up of the saved line, and nothing more is read in the action. The
// next change of the code attaches again and reads.
TEST_F(LostConnectionWindowTest, SurplusAndOpeningEntryLosingTheConnectionAfterTheirSuccessStaySaved)
{
    struct Case {
        QString success;
        int movementCode;
        std::function<std::unique_ptr<TfrmLeltarTobblet>()> open;
    };
    const Case cases[] = {
        {QStringLiteral("A leltártöbblet rögzítése megtörtént..."), 8,
         [] { return std::unique_ptr<TfrmLeltarTobblet>(openWindow<TfrmLeltarTobblet>()); }},
        {QStringLiteral("A leltári nyitó tétel rögzítése megtörtént..."), 10,
         [] { return std::unique_ptr<TfrmLeltarTobblet>(openWindow<TfrmLeltariNyito>()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.success.toStdString());
        DialogRecorder rec;
        const std::unique_ptr<TfrmLeltarTobblet> window = c.open();
        edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("A1"));
        window->ed_RaktKodExit();
        edit(window.get(), "ed_Mennyiseg")->setText(QStringLiteral("3"));
        for (const char *part : {"ed_Sor", "ed_Oszlop", "ed_Polc"})
            edit(window.get(), part)->setText(QStringLiteral("1"));
        edit(window.get(), "ed_NettoAr")->setText(QStringLiteral("12,5"));
        ASSERT_TRUE(rec.texts().isEmpty()) << rec.texts().join(" / ").toStdString();
        EndConnectionWhileShown(rec, w().tdb, DM->conDB, c.success);

        window->btn_OkClick();

        ASSERT_EQ(rec.texts().size(), 2) << rec.texts().join(" / ").toStdString();
        EXPECT_EQ(rec.texts()[0], c.success);
        EXPECT_EQ(rec.texts()[1], QStringLiteral("A művelet megtörtént és az adatbázisba került, de az adatok "
                                                 "beolvasása nem sikerült: megszakadt a kapcsolat az adatbázissal. A "
                                                 "következő művelet újra kapcsolódik."));
        for (const QString &text : rec.texts())
            EXPECT_FALSE(text.contains(QStringLiteral("nem történt meg"))) << text.toStdString();
        EXPECT_FALSE(DM->conDB.isOpen()) << "read again within the same action";
        EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QString());   // reset as after any OK
        EXPECT_EQ(edit(window.get(), "ed_Mennyiseg")->text(), QString());
        for (const char *price : {"ed_MinAr", "ed_MaxAr", "ed_AtlagAr"})   // no figures of the item before
            EXPECT_EQ(edit(window.get(), price)->text(), QString()) << price;

        // The next change of the code reads on a new attachment.
        edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("A1"));
        EXPECT_EQ(rec.texts().size(), 2) << rec.texts().join(" / ").toStdString();
        EXPECT_TRUE(DM->conDB.isOpen());
        const auto saved = w().movements(QStringLiteral("FMOZGASKOD = %1").arg(c.movementCode));
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_DOUBLE_EQ(saved[0].mennyiseg, 3);
        EXPECT_EQ(saved[0].re, P1);
    }
}

// Without any saved work, a connection lost while the window reads says what
// could not be done and that nothing was changed; it never speaks of the
// user's work as not done.
TEST_F(LostConnectionWindowTest, ConnectionLostWhileReadingSaysNothingChanged)
{
    DialogRecorder rec;
    auto window = openWindow<TfrmLeltarTobblet>();
    w().tdb.killAttachment(TestDatabase::attachmentId(DM->conDB));

    edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("A1"));   // reads the receipt prices

    ASSERT_EQ(rec.texts().size(), 1) << rec.texts().join(" / ").toStdString();
    EXPECT_EQ(rec.texts()[0], QStringLiteral("Megszakadt a kapcsolat az adatbázissal (a kiszolgáló vagy a hálózat "
                                             "nem érhető el): az adatokat nem sikerült beolvasni. Ez semmit sem "
                                             "változtatott az adatbázisban. A következő művelet újra kapcsolódik."));
    EXPECT_TRUE(w().movements().empty());
}

// The same after a posting of opening lines and after the deletion of one:
// the list cannot be read again.
TEST_F(LostConnectionWindowTest, ConnectionLostAfterAnOpeningPostingOrDeletionNeverReportsItAsNotDone)
{
    const struct {
        const char *name;
        QString success;
        std::function<void(TfrmNyitoKonyvel &)> act;
        int postedLines;
    } cases[] = {
        {"posting", QStringLiteral("A könyvelés megtörtént!"), [](TfrmNyitoKonyvel &w) { w.btn_KonyvelClick(); }, 1},
        {"deletion", QStringLiteral("A törlés sikerült!!!!"),
         [](TfrmNyitoKonyvel &w) {
             w.findChild<QTableWidget *>("DBGrid")->setCurrentCell(0, 0);
             w.DBGridDblClick();
         },
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        w().exec("DELETE FROM TANYAGMOZGAS");
        w().exec("DELETE FROM TKESZLET");
        w().addOpeningLine("A1", P1, 4, 10);
        DialogRecorder rec;
        auto window = std::make_unique<TfrmNyitoKonyvel>(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        window->btn_LezarClick();
        ASSERT_TRUE(rec.texts().isEmpty()) << rec.texts().join(" / ").toStdString();
        EndConnectionWhileShown(rec, w().tdb, DM->conDB, c.success);
        rec.answer(dialogs::Yes);

        c.act(*window);

        ASSERT_GE(rec.texts().size(), 2) << rec.texts().join(" / ").toStdString();
        EXPECT_EQ(rec.texts()[rec.texts().size() - 2], c.success);
        EXPECT_TRUE(rec.texts().last().startsWith(QStringLiteral("A művelet megtörtént és az adatbázisba került, de a "
                                                                 "lista frissítése nem sikerült: megszakadt a "
                                                                 "kapcsolat")))
            << rec.texts().last().toStdString();
        for (const QString &text : rec.texts())
            EXPECT_FALSE(text.contains(QStringLiteral("nem történt meg"))) << text.toStdString();
        EXPECT_FALSE(window->findChild<QPushButton *>("btn_Konyvel")->isEnabled());   // nothing left to post
        // The list it had stays, marked as not current, until it is read again.
        EXPECT_EQ(window->findChild<QTableWidget *>("DBGrid")->rowCount(), 1);
        EXPECT_FALSE(window->ListCurrent());

        EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 4 * c.postedLines);   // attaches again
        EXPECT_EQ(w().movements("FMOZGASKOD = 10 AND FKONYVELVE = 1").size(), size_t(c.postedLines));
        EXPECT_EQ(w().movements("FMOZGASKOD = 10").size(), size_t(c.postedLines));
        window->btn_FrissitClick();
        EXPECT_TRUE(window->ListCurrent());
        EXPECT_EQ(window->findChild<QTableWidget *>("DBGrid")->rowCount(), 0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
