// The three query windows against a small stock world made through the
// movement engine: results and subtotals, parameter values typed and picked,
// hostile parameter texts, the generated statement files and the exports.

#include "core/datamodule.h"
#include "core/masterdataobjects.h"
#include "core/mozgas.h"
#include "core/mozgasstatements.h"
#include "core/raktarihely.h"
#include "core/torzselem.h"
#include "masterdata/listexport.h"
#include "platform/clock.h"
#include "platform/latin2.h"
#include "queries/frameselectionquery.h"
#include "queries/frmanyagmozgasquery.h"
#include "queries/frmkeszletquery.h"
#include "queries/frmmunkalapanyagquery.h"
#include "queries/queryparams.h"
#include "support/filemode.h"
#include "support/fulldisk.h"
#include "support/recordingdialogs.h"
#include "support/testdb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>

// Readable failure output.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Fixed moment that the suite's clock returns. Every movement is dated today at 00:00 and recorded
// at this instant, which is why the movement grid later shows 14:07:09.
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9));

class Queries : public ::testing::Test {
protected:
    // Order matters here. Locale and clock come first so that every date text uses them. The
    // connection opens before the engine statements are bound. The master rows go in before
    // MasterLists reads them, and the lists exist before any position or move is built.
    static void SetUpTestSuite()
    {
        // The Hungarian locale gives the "2024. 03. 05." date texts and the Hungarian name order
        // that later tests compare against.
        applocale::setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
        appclock::setNowFunction([] { return kNow; });
        s_temp = std::make_unique<QTemporaryDir>();
        // The trailing slash lets tests append a bare file name, as in TempPath + "keszlet.sql",
        // where the windows write their statement files.
        TempPath = s_temp->path() + QLatin1Char('/');
        s_db = std::make_unique<TestDatabase>(QStringLiteral("queries"));
        s_dm = std::make_unique<TDM>();
        DM = s_dm.get();
        DM->conDB.open(s_db->params());
        // The engine statements are bound to the open connection before move() below runs them
        // through DM->stmt.
        engine::BindEngineStatements(*DM);
        // Identifiers follow insertion order in the fresh database: warehouses 1 and 2, groups 1
        // and 2, and types pointing at groups 1 and 2. The lookup test relies on this when it
        // expects "2" for Mellékraktár.
        for (const char *sql : {
                 "INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Főraktár', 1)",
                 "INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Mellékraktár', 1)",
                 "INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Szállító Kft', 1)",
                 "INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Anyagok', 0)",
                 "INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Szerszámok', 0)",
                 "INSERT INTO TTIPUSOK (FNEV, FCSOPORT) VALUES ('Csavar', 1)",
                 "INSERT INTO TTIPUSOK (FNEV, FCSOPORT) VALUES ('Fúró', 2)",
                 "INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('27%', 27)",
             })
            exec(QString::fromUtf8(sql));
        // Three items: A1 and A2 of type 1 (Csavar), and F1 of type 2 (Fúró). Each has a minimum
        // stock of 1, which the grids show as 1.00.
        for (const auto &[code, tipus] : {std::pair{"A1", 1}, {"A2", 1}, {"F1", 2}})
            exec(QStringLiteral("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, "
                                "FAFATIPUS, FEGYSEG, FMINKESZLET) VALUES ('%1', 'R-%1', 'Tétel %1', 1, 1, %2, 1, 'DB', 1)")
                     .arg(QLatin1String(code))
                     .arg(tipus));

        // Loaded once, after the inserts, so every move sees the warehouses, partners and types
        // above.
        const MasterLists lists;
        // Both positions use shelf "1","1","1", one in warehouse 1 and one in warehouse 2.
        const TRaktariHely p1 = position(lists, 1), p2 = position(lists, 2);
        // Two work sheets serve as destinations for the issues.
        const TRaktariHely ws123 = TRaktariHely::CreateWorkSheet("MLAP", "123");
        const TRaktariHely ws124 = TRaktariHely::CreateWorkSheet("MLAP", "124");
        // Four receipts with a price, then four issues at price 0. Worked example: A1 in warehouse
        // 1 receives 10 at 2, then 4 and 2 are issued, leaving 4 worth 8.00. F1 in warehouse 2
        // receives 4 at 50, then 1 and 1 are issued, leaving 2 worth 100.00.
        move(lists, rmkTobblet, "A1", 2, nullptr, &p1, 10, "T-1");
        move(lists, rmkTobblet, "A2", 4, nullptr, &p1, 5, "T-2");
        move(lists, rmkTobblet, "F1", 50, nullptr, &p2, 4, "T-3");
        move(lists, rmkTobblet, "A1", 2, nullptr, &p2, 3, "T-4");
        // Sheet 123 gets 4 of A1 and 1 of F1, and sheet 124 gets 2 of A1 and 1 of F1. These become
        // the four work-sheet groups with values 8.00, 50.00, 4.00 and 50.00.
        move(lists, rmkKiadas, "A1", 0, &p1, &ws123, 4, "K-1");
        move(lists, rmkKiadas, "F1", 0, &p2, &ws123, 1, "K-2");
        move(lists, rmkKiadas, "A1", 0, &p1, &ws124, 2, "K-3");
        move(lists, rmkKiadas, "F1", 0, &p2, &ws124, 1, "K-4");
    }
    // Released in the reverse order of creation: the pointer first, then the module holding the
    // connection, the database, and the directory. Clock and locale are restored last.
    static void TearDownTestSuite()
    {
        DM = nullptr;
        s_dm.reset();
        s_db.reset();
        s_temp.reset();
        appclock::setNowFunction({});
        applocale::resetLocale();
    }

    // The lookup lists a TTorzsElem is built against. tipusok loads after csoportok because it
    // takes the group list.
    struct MasterLists {
        TPartnerList partners;
        TCsoportList csoportok;
        TTipusList tipusok;
        TAltKtghList ktghk;
        TAfaTipusokList afak;
        TTulajdonsagList tulajdonsagok;
        MasterLists()
        {
            partners.LoadFromDB(DM->stmt("tPartnerek"));
            csoportok.LoadFromDB(DM->stmt("tCsoportok"));
            tipusok.LoadFromDB(csoportok, DM->stmt("tTipusok"));
            ktghk.LoadFromDB(DM->stmt("tKoltseghelyek"));
            afak.LoadFromDB(DM->stmt("tAfaTipusok"));
            tulajdonsagok.LoadFromDB(DM->stmt("tTulajdonsagok"));
        }
    };

    // Looks up the warehouse by its identifier as text, so position(l, 2) finds the row inserted
    // second.
    static TRaktariHely position(const MasterLists &l, int warehouse)
    {
        return TRaktariHely(l.ktghk.FindItem(QString::number(warehouse)), "1", "1", "1", QString());
    }

    // Builds and runs one movement. rol and re are the source and target positions, with null
    // meaning there is none: receipts pass nullptr as the source. Each movement runs in its own
    // transaction and is committed before returning, so the windows see it.
    static void move(const MasterLists &l, quint8 code, const char *anyag, double price, const TRaktariHely *rol,
                     const TRaktariHely *re, double qty, const char *doc)
    {
        auto item = std::make_shared<TTorzsElem>(QString::fromLatin1(anyag), &l.partners, &l.csoportok, &l.tipusok,
                                                 &l.afak, &l.tulajdonsagok);
        // If the item code is not found, the assert fails the test and returns from move, so that
        // movement is never run.
        ASSERT_TRUE(item->LoadFromDB(DM->stmt("qTorzsRaktKod"), DM->stmt("qTulajErtekekRaktKod")));
        // Receipts take their value from this price. Issues pass 0.
        item->DefBeszar = price;
        auto m = TRaktariAnyagMozgasAkcio::Create(code, item, rol, re, qty, nullptr,
                                                  QDateTime(appclock::today(), QTime(0, 0)), QString::fromLatin1(doc));
        TMozgasokArray ids;
        db::Transaction tr(DM->conDB);
        m->Run(DM->stmt("qRaktGyujtoRaktkod"), DM->stmt("qTorzsRaktKod"), DM->stmt("qTulajErtekekRaktKod"),
               QStringLiteral("tellam"), false, 1, ids);
        tr.commit();
    }

    static void exec(const QString &sql) { DM->conDB.executeImmediate(sql); }
    // Reads the first column of the first row as an integer. It is meant for COUNT(*) statements.
    static int count(const QString &sql)
    {
        db::Statement q(DM->conDB, sql);
        q.open();
        const int n = q.field(0).asInteger();
        q.close();
        return n;
    }

    // The result rows as "cell|cell|..." lines, header first.
    static QStringList rows(TfrmLekerdezes &w)
    {
        // Row 0 is the header. Empty cells leave adjacent bars, so "Sum:|||||||28.00" is eight
        // columns with only the first and last filled.
        QStringList out;
        for (int r = 0; r < w.Results().rowCount(); ++r) {
            QStringList cells;
            // The grid is addressed column first: cell(c, r).
            for (int c = 0; c < w.Results().colCount(); ++c)
                cells << w.Results().cell(c, r);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Presses "&OK" as the user does: errors are shown, never thrown.
    static void ok(TfrmLekerdezes &w) { w.OkButton()->click(); }

    // Sets the text, then ticks it. Only ticked parameters take part in the statement and the
    // exports.
    static void setTicked(TfrmLekerdezes &w, int index, const QString &value)
    {
        w.SetParamValue(index, value);
        w.SetParamChecked(index, true);
    }

    // Runs act on the modal dialog of type D as soon as it shows; the call that
    // opens it must follow directly.
    template <class D> static void onModal(std::function<void(D &)> act)
    {
        // A zero-delay timer fires as soon as any event loop spins. The modal dialog's own loop is
        // the first to do so, provided the opening call comes directly after this one. An earlier
        // processEvents would fire it with no dialog open.
        QTimer::singleShot(0, qApp, [act] {
            auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
            // When the wrong type or no dialog is showing, the test records a failure and closes
            // whatever modal is up, so the blocking call still returns.
            if (!dialog) {
                ADD_FAILURE() << "no modal dialog";
                if (auto *any = QApplication::activeModalWidget())
                    any->close();
                return;
            }
            act(*dialog);
            // If act left the dialog open, rejecting it ends the modal loop so the test can go on.
            if (dialog->isVisible())
                dialog->reject();
        });
    }
    static void typeIn(const QString &text)
    {
        // Puts text into the next input dialog and accepts it, as a user typing and pressing OK
        // would.
        onModal<QInputDialog>([text](QInputDialog &d) {
            d.setTextValue(text);
            d.accept();
        });
    }

    static QString fileText(const QString &path)
    {
        QFile f(path);
        // Decodes as Latin-2, the encoding the windows' files are read in. A missing file gives an
        // empty string, so contains() and equality checks fail instead of crashing.
        return f.open(QIODevice::ReadOnly) ? latin2::decode(f.readAll()) : QString();
    }

    // Suite-wide objects: created in SetUpTestSuite, shared by every test, and freed in
    // TearDownTestSuite.
    static std::unique_ptr<QTemporaryDir> s_temp;
    static std::unique_ptr<TestDatabase> s_db;
    static std::unique_ptr<TDM> s_dm;
};

std::unique_ptr<QTemporaryDir> Queries::s_temp;
std::unique_ptr<TestDatabase> Queries::s_db;
std::unique_ptr<TDM> Queries::s_dm;

using Window = std::unique_ptr<TfrmLekerdezes>;

TEST_F(Queries, StockQueryListsWarehouseStockWithSubtotals)
{
    DialogRecorder rec;
    Window w(new TfrmKeszletQuery(nullptr));
    EXPECT_EQ(w->windowTitle(), "Készlet lekérdezés");
    // Export stays disabled until a query has produced a result.
    EXPECT_FALSE(w->ExcelButton()->isEnabled());
    ok(*w);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('\n').toStdString();
    // Subtotals break on warehouse and group. Worked example: Főraktár/Anyagok holds A1 at 8.00
    // and A2 at 5 × 4 = 20.00, giving 28.00. Mellékraktár/Anyagok holds only A1 at 3 × 2 = 6.00.
    // Mellékraktár/Szerszámok holds F1 at 2 × 50 = 100.00.
    EXPECT_EQ(rows(*w), (QStringList{
                            "RAKTAR|CSOPORT|TIPUS|RAKTKOD|MEGNEV|MINKESZLET|MENNYISEG|ERTEK",
                            "Főraktár|Anyagok|Csavar|A1|Tétel A1|1.00|4.00|8.00",
                            "Főraktár|Anyagok|Csavar|A2|Tétel A2|1.00|5.00|20.00",
                            "Sum:|||||||28.00",
                            "Mellékraktár|Anyagok|Csavar|A1|Tétel A1|1.00|3.00|6.00",
                            "Sum:|||||||6.00",
                            "Mellékraktár|Szerszámok|Fúró|F1|Tétel F1|1.00|2.00|100.00",
                            "Sum:|||||||100.00",
                        }));
    EXPECT_TRUE(w->ResultOpen());
    EXPECT_TRUE(w->ExcelButton()->isEnabled());
    EXPECT_TRUE(w->ExcelAction()->isEnabled());
    // The generated statement is in the temporary directory, without any value.
    EXPECT_EQ(fileText(TempPath + "keszlet.sql"), static_cast<TfrmKeszletQuery &>(*w).BuildStatement().sql() + "\n");

    // A parameter change empties the result and takes the export away.
    setTicked(*w, TfrmKeszletQuery::pRaktarikod, "A2");
    // The grid keeps its rows, but cell(3, 1) is emptied, so no stale value stays visible.
    EXPECT_FALSE(w->ResultOpen());
    EXPECT_FALSE(w->ExcelButton()->isEnabled());
    EXPECT_EQ(w->Results().cell(3, 1), "");
    ok(*w);
    // mid(1) drops the header. Only A2's warehouse and group remain, with one subtotal.
    EXPECT_EQ(rows(*w).mid(1), (QStringList{"Főraktár|Anyagok|Csavar|A2|Tétel A2|1.00|5.00|20.00",
                                           "Sum:|||||||20.00"}));
}

TEST_F(Queries, WorkSheetQueryGivesFourSubtotalsForTwoSheetsOfTwoGroups)
{
    DialogRecorder rec;
    Window w(new TfrmMunkalapAnyagQuery(nullptr));
    ok(*w);
    // Subtotals break on sheet and group, giving 2 × 2 = 4 groups. Each value is the issued
    // quantity at the receipt price, for example 4 × 2 = 8.00 for A1 on sheet 123.
    EXPECT_EQ(rows(*w), (QStringList{
                            "MUNKALAP|CSOPORT|TIPUS|RAKTKOD|MEGNEV|MINKESZLET|MENNYISEG|ERTEK",
                            "123|Anyagok|Csavar|A1|Tétel A1|1.00|4.00|8.00",
                            "Sum:|||||||8.00",
                            "123|Szerszámok|Fúró|F1|Tétel F1|1.00|1.00|50.00",
                            "Sum:|||||||50.00",
                            "124|Anyagok|Csavar|A1|Tétel A1|1.00|2.00|4.00",
                            "Sum:|||||||4.00",
                            "124|Szerszámok|Fúró|F1|Tétel F1|1.00|1.00|50.00",
                            "Sum:|||||||50.00",
                        }));
    EXPECT_TRUE(QFile::exists(TempPath + "munkalapanyag.sql"));

    // A work-sheet number typed in lower case is compared in upper case; the
    // number 124 alone.
    w->SelectParam(TfrmMunkalapAnyagQuery::pMunkalap);
    // The surrounding spaces must not keep the value from matching sheet 124.
    typeIn(" 124 ");
    // Accepting the input dialog also ticks the parameter.
    w->menuSetParamValueClick();
    EXPECT_TRUE(w->ParamChecked(TfrmMunkalapAnyagQuery::pMunkalap));
    ok(*w);
    // Five rows: the header, plus A1 and F1 on sheet 124, each with its subtotal.
    ASSERT_EQ(rows(*w).size(), 5);
    EXPECT_TRUE(rows(*w).at(1).startsWith("124|Anyagok"));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('\n').toStdString();
}

TEST_F(Queries, MovementQueryFiltersByWorkSheetAndDates)
{
    DialogRecorder rec;
    Window w(new TfrmAnyagMozgasQuery(nullptr));
    ok(*w);
    // With nothing ticked, there is one grid row per movement row plus the header.
    EXPECT_EQ(w->Results().rowCount(), 1 + count("SELECT COUNT(*) FROM TANYAGMOZGAS"));
    EXPECT_EQ(w->Results().cell(0, 0), "IDOPONT");
    // Column 17 holds MOZGASAZON, so a movement row has at least 18 columns.
    EXPECT_EQ(w->Results().cell(17, 0), "MOZGASAZON");

    // Work sheet 123: the two issues into it.
    setTicked(*w, TfrmAnyagMozgasQuery::pMunkalap, "123");
    ok(*w);
    // The header plus the two issues into sheet 123. Column 12 holds the document number.
    ASSERT_EQ(w->Results().rowCount(), 3);
    EXPECT_EQ(w->Results().cell(12, 1), "K-1");
    EXPECT_EQ(w->Results().cell(12, 2), "K-2");
    // The sheet matches either as target or as source, and the statement file keeps the
    // placeholder, not the value.
    EXPECT_TRUE(fileText(TempPath + "anyagmozgas.sql").contains(" AND (AM.fKtgh_re = :MUNKALAP\n or AM.fKtgh_rol=:MUNKALAP\n)"));

    // The document date: today at 00:00 includes today's documents, yesterday none.
    w->SetParamChecked(TfrmAnyagMozgasQuery::pMunkalap, false);
    w->SelectParam(TfrmAnyagMozgasQuery::pBizonylatDatuma);
    // Accepting the offered text keeps today, and every movement is dated today, so all rows
    // return.
    onModal<QInputDialog>([](QInputDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Paraméter bekérés");
        EXPECT_EQ(d.labelText(), "Bizonylat dátuma:");
        EXPECT_EQ(d.textValue(), queryparams::TodayText());   // today is offered
        d.accept();
    });
    w->menuSetParamValueClick();
    ok(*w);
    EXPECT_EQ(w->Results().rowCount(), 1 + count("SELECT COUNT(*) FROM TANYAGMOZGAS"));
    setTicked(*w, TfrmAnyagMozgasQuery::pBizonylatDatuma,
              applocale::locale().toString(kNow.date().addDays(-1), QLocale::ShortFormat));
    ok(*w);
    EXPECT_EQ(w->Results().rowCount(), 1);
    // A header-only result leaves export disabled.
    EXPECT_FALSE(w->ExcelButton()->isEnabled());
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('\n').toStdString();

    // A date text that does not convert stops before any statement file.
    QFile::remove(TempPath + "anyagmozgas.sql");
    setTicked(*w, TfrmAnyagMozgasQuery::pIdoponttol, "nem dátum");
    ok(*w);
    EXPECT_EQ(rec.texts(), QStringList{"'nem dátum' nem érvényes dátum és idő"});
    EXPECT_FALSE(QFile::exists(TempPath + "anyagmozgas.sql"));

    // The offered date and time converts back to the same moment.
    w->SelectParam(TfrmAnyagMozgasQuery::pIdopontig);
    // NowTimeStamp is typed back in. Because kNow has no milliseconds, the parsed value must equal
    // kNow exactly.
    typeIn(NowTimeStamp());
    w->menuSetParamValueClick();
    EXPECT_EQ(queryparams::DateTimeValue(w->ParamValue(TfrmAnyagMozgasQuery::pIdopontig)), kNow);
}

// A statement file carries the user's search values: it is readable by the
// user alone, like the configuration, whether it is new or replaces a file
// that an earlier version left open to others.
TEST_F(Queries, StatementFilesAreTheUsersAlone)
{
    DialogRecorder rec;
    // Each window is paired with the name of its statement file, so every window's file is
    // checked.
    const std::pair<QString, std::function<TfrmLekerdezes *()>> windows[] = {
        {TfrmKeszletQuery::FileName(), [] { return new TfrmKeszletQuery(nullptr); }},
        {TfrmAnyagMozgasQuery::FileName(), [] { return new TfrmAnyagMozgasQuery(nullptr); }},
        {TfrmMunkalapAnyagQuery::FileName(), [] { return new TfrmMunkalapAnyagQuery(nullptr); }},
    };
    for (const auto &[name, make] : windows) {
        const QString path = TempPath + name;
        // The false case starts with no file. The true case starts from a file already at the
        // path, made by WriteFileOpenToOthers.
        for (const bool former : {false, true}) {
            QFile::remove(path);
            if (former)
                WriteFileOpenToOthers(path);
            Window w(make());
            ok(*w);
            // 0600 means read and write for the owner and nothing for group or others, whether the
            // file was created or overwritten.
            EXPECT_EQ(FileMode(path), 0600) << name.toStdString() << (former ? " replacing a former file" : " new");
        }
    }
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('\n').toStdString();
}

TEST_F(Queries, HostileParameterTextsFindNothingAndBreakNothing)
{
    // Counts taken before the loop. They must be unchanged afterwards, showing that none of the
    // texts ran as statement text.
    const int stockRows = count("SELECT COUNT(*) FROM TKESZLET");
    const int movements = count("SELECT COUNT(*) FROM TANYAGMOZGAS");
    // The texts contain quotes, an always-true comparison and a second statement. As bound values,
    // they match no key.
    const QStringList hostile{"A1' OR '1'='1", "X'; DELETE FROM TKESZLET; --", "123' OR ''='"};
    DialogRecorder rec;
    for (const QString &text : hostile) {
        Window k(new TfrmKeszletQuery(nullptr));
        setTicked(*k, TfrmKeszletQuery::pRaktarikod, text);
        ok(*k);
        // Header only. ResultOpen is false because nothing was found, not because of an error: rec
        // must stay empty.
        EXPECT_EQ(k->Results().rowCount(), 1) << text.toStdString();
        EXPECT_FALSE(k->ResultOpen());
        // The value is bound, so it never appears in the written statement.
        EXPECT_FALSE(fileText(TempPath + "keszlet.sql").contains(text));

        Window m(new TfrmMunkalapAnyagQuery(nullptr));
        setTicked(*m, TfrmMunkalapAnyagQuery::pMunkalap, text);
        ok(*m);
        EXPECT_EQ(m->Results().rowCount(), 1) << text.toStdString();

        Window a(new TfrmAnyagMozgasQuery(nullptr));
        setTicked(*a, TfrmAnyagMozgasQuery::pBizonylatszam, text);
        // Two text parameters are ticked together, so both bound values take part in one
        // statement.
        setTicked(*a, TfrmAnyagMozgasQuery::pRaktariKod, text);
        ok(*a);
        EXPECT_EQ(a->Results().rowCount(), 1) << text.toStdString();
    }
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TKESZLET"), stockRows);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TANYAGMOZGAS"), movements);

    // A value the server refuses (longer than the column) is reported; the
    // statement file is there to show what failed.
    {
        QFile::remove(TempPath + "keszlet.sql");
        Window k(new TfrmKeszletQuery(nullptr));
        // 71 characters, longer than the column according to the test's own comment. The server's
        // refusal becomes one message.
        setTicked(*k, TfrmKeszletQuery::pRaktarikod, QString(71, 'X'));
        ok(*k);
        ASSERT_EQ(rec.texts().size(), 1);
        EXPECT_TRUE(rec.texts().first().contains("túl hosszú")) << rec.texts().first().toStdString();
        // The statement file is written before the statement runs, so it remains after the
        // failure.
        EXPECT_TRUE(QFile::exists(TempPath + "keszlet.sql"));
        EXPECT_FALSE(k->ResultOpen());
        // Cleared so that the later checks on rec.texts() see only their own messages.
        rec.clear();
    }

    // A typed stock code is looked up by a bound value too.
    Window k(new TfrmKeszletQuery(nullptr));
    k->SelectParam(TfrmKeszletQuery::pRaktarikod);
    // A typed code is checked against the items first. Unknown text gets a message and an empty
    // value, while the tick stays.
    typeIn("a1' or '1'='1");
    k->menuSetParamValueClick();
    EXPECT_EQ(rec.texts(), QStringList{"Nem létező raktári kód!"});
    EXPECT_EQ(k->ParamValue(TfrmKeszletQuery::pRaktarikod), "");
    EXPECT_TRUE(k->ParamChecked(TfrmKeszletQuery::pRaktarikod));
    // A ticked parameter with an empty value fails the fill-in check, whose message names the
    // parameter's caption.
    ok(*k);   // ticked without a value: the check stops it
    EXPECT_EQ(rec.texts().last(), "Helytelen a paraméter adatok kitöltése! Raktárikód");

    k->SelectParam(TfrmKeszletQuery::pRaktarikod);
    // Lower-case "a1" is found. The value is stored upper-case, and the item's name becomes the
    // explanation.
    typeIn("a1");
    k->menuSetParamValueClick();
    EXPECT_EQ(k->ParamValue(TfrmKeszletQuery::pRaktarikod), "A1");
    EXPECT_EQ(k->ParamExplanation(TfrmKeszletQuery::pRaktarikod), "Tétel A1");
}

TEST_F(Queries, LookUpPicksTheKeyAndTheName)
{
    DialogRecorder rec;
    Window w(new TfrmKeszletQuery(nullptr));
    w->SelectParam(TfrmKeszletQuery::pRaktar);
    onModal<TframeSelectionQuery>([](TframeSelectionQuery &d) {
        EXPECT_EQ(d.windowTitle(), "Raktárak");
        // Sorted by name, Főraktár is row 0 and Mellékraktár row 1, so row 1 gives key "2".
        ASSERT_EQ(d.rowCount(), 2);   // ordered by name
        d.setCurrentRow(1);
        EXPECT_EQ(d.CurrentName(), "Mellékraktár");
        d.OkButton()->click();
    });
    w->menuSetParamValueClick();
    EXPECT_TRUE(w->ParamChecked(TfrmKeszletQuery::pRaktar));
    EXPECT_EQ(w->ParamValue(TfrmKeszletQuery::pRaktar), "2");
    EXPECT_EQ(w->ParamExplanation(TfrmKeszletQuery::pRaktar), "Mellékraktár");

    // Cancel changes nothing.
    w->SelectParam(TfrmKeszletQuery::pCsoport);
    // Cancel leaves the group parameter unticked, so the query below filters on warehouse 2 only.
    onModal<TframeSelectionQuery>([](TframeSelectionQuery &d) { d.CancelButton()->click(); });
    w->menuSetParamValueClick();
    EXPECT_FALSE(w->ParamChecked(TfrmKeszletQuery::pCsoport));

    ok(*w);
    // Only Mellékraktár's two groups remain, each with its own subtotal.
    EXPECT_EQ(rows(*w).mid(1), (QStringList{"Mellékraktár|Anyagok|Csavar|A1|Tétel A1|1.00|3.00|6.00",
                                           "Sum:|||||||6.00",
                                           "Mellékraktár|Szerszámok|Fúró|F1|Tétel F1|1.00|2.00|100.00",
                                           "Sum:|||||||100.00"}));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('\n').toStdString();
}

// Each ticked parameter adds its condition line in item order between the
// fixed head and the fixed tail, its value bound, never written into the text.
TEST_F(Queries, TickedParametersAddTheirConditionsInItemOrder)
{
    // Describes one window. values holds one text per parameter in item order. tailLines counts
    // the fixed lines after the conditions. conditions lists the lines expected when all
    // parameters are ticked.
    struct Case {
        std::function<TfrmLekerdezes *()> make;
        std::function<TQueryText(TfrmLekerdezes &)> build;
        QStringList values;   // one per parameter, in item order
        int tailLines;
        QStringList conditions;
    };
    // Date and time parameters get texts that convert, so the build does not stop on them.
    const QString now = NowTimeStamp(), today = queryparams::TodayText();
    const std::vector<Case> cases{
        {[] { return new TfrmMunkalapAnyagQuery(nullptr); },
         [](TfrmLekerdezes &w) { return static_cast<TfrmMunkalapAnyagQuery &>(w).BuildStatement(); },
         {"123", "1", "2", "A1"},
         9,
         {"AND K1.FKTGH=:MUNKALAP", "AND  CS.FAZONOSITO=:CSOPORT", "AND T2.FAZONOSITO=:TIPUS",
          " AND K1.FANYAGKOD=:RAKTKOD"}},
        {[] { return new TfrmKeszletQuery(nullptr); },
         [](TfrmLekerdezes &w) { return static_cast<TfrmKeszletQuery &>(w).BuildStatement(); },
         {"1", "1", "2", "A1"},
         10,
         {"AND KH.FAZONOSITO=:RAKTAR", "AND  CS.FAZONOSITO=:CSOPORT", "AND T2.FAZONOSITO=:TIPUS",
          " AND K1.FANYAGKOD=:RAKTKOD"}},
        {[] { return new TfrmAnyagMozgasQuery(nullptr); },
         [](TfrmLekerdezes &w) { return static_cast<TfrmAnyagMozgasQuery &>(w).BuildStatement(); },
         {"1", "2", now, now, "4", "1", "2", "A1", "123", "K-1", "1", today},
         2,
         {" AND KH1.fAzonosito = :KTGHROL", " AND KH2.fAzonosito = :KTGHRE", " AND AM.fIdo >= :Idoponttol ",
          " AND AM.fIdo <= :Idopontig ", " AND AM.fMozgaskod = :MOZGAS", " AND CS.fAzonosito = :CSOPORT",
          " AND T2.fAzonosito = :TIPUS", " AND AM.fAnyagkod = :RAKTKOD", " AND (AM.fKtgh_re = :MUNKALAP",
          " or AM.fKtgh_rol=:MUNKALAP", ")", " AND AM.fBizonylatszam = :BIZONYLAT", " AND AM.fCeg = :PARTNER",
          " AND AM.fDatum<= :Datum "}},
    };
    // plain is built with nothing ticked and ticked with everything ticked. The expected lines are
    // plain's head, then the conditions, then plain's last tailLines lines. For the work-sheet
    // window, the four conditions go in before the final 9 lines.
    for (const Case &c : cases) {
        Window w(c.make());
        ASSERT_EQ(w->ParamCount(), c.values.size());
        const QStringList plain = c.build(*w).lines;
        for (int i = 0; i < c.values.size(); ++i)
            setTicked(*w, i, c.values.at(i));
        const TQueryText ticked = c.build(*w);
        const int head = plain.size() - c.tailLines;
        EXPECT_EQ(ticked.lines, plain.mid(0, head) + c.conditions + plain.mid(head)) << w->windowTitle().toStdString();
        // One bind per parameter, even though MUNKALAP appears twice across three condition lines
        // of the movement statement: 12 values give 12 binds.
        EXPECT_EQ(ticked.binds.size(), c.values.size());
    }
    Window m(new TfrmMunkalapAnyagQuery(nullptr));
    // The bound value is the fixed form the test expects from " 123 ", not the typed text with its
    // spaces.
    setTicked(*m, TfrmMunkalapAnyagQuery::pMunkalap, " 123 ");
    EXPECT_EQ(static_cast<TfrmMunkalapAnyagQuery &>(*m).BuildStatement().binds.at(0).second.toString(),
              "0000MLAP00000000123");
}

// The text cells of a spreadsheet file, by (row, column).
std::map<std::pair<int, int>, QString> labels(const QString &path)
{
    // An unreadable file gives an empty map, so every looked-up cell reads as empty.
    QFile f(path);
    std::map<std::pair<int, int>, QString> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray b = f.readAll();
    // Reads an unsigned 16-bit little-endian value at a byte offset in the file.
    const auto u16 = [&b](int at) { return int(qFromLittleEndian<quint16>(b.constData() + at)); };
    // Each record has a 4-byte head of type and body length. The loop stops when fewer than 4
    // bytes remain.
    for (int at = 0; at + 4 <= b.size();) {
        const int type = u16(at), len = u16(at + 2);
        // For records of this type, row and column sit at offsets 4 and 6, the text length at 10,
        // and the text starts at 12.
        if (type == 0x0204)
            out[{u16(at + 4), u16(at + 6)}] = latin2::decode(b.mid(at + 12, u16(at + 10)));
        // Moves past the head and the body to the next record, whatever its type.
        at += 4 + len;
    }
    return out;
}

TEST_F(Queries, ExportsCarryTheParameters)
{
    DialogRecorder rec;
    Window w(new TfrmMunkalapAnyagQuery(nullptr));
    setTicked(*w, TfrmMunkalapAnyagQuery::pRaktarikod, "F1");
    w->SetParamExplanation(TfrmMunkalapAnyagQuery::pRaktarikod, "Tétel <F1>");
    // Set but not ticked, so both exports show Munkalap with an empty value.
    w->SetParamValue(TfrmMunkalapAnyagQuery::pMunkalap, "999");   // not ticked: not exported
    ok(*w);
    ASSERT_TRUE(w->ExcelButton()->isEnabled());

    QTemporaryDir dir;
    // The recorder supplies the path the save dialog returns, and the extension picks the format.
    rec.file(dir.filePath("lista.xls"));
    w->ExcelButton()->click();
    const auto cells = labels(dir.filePath("lista.xls"));
    const auto at = [&cells](int row, int col) {
        const auto it = cells.find({row, col});
        return it == cells.end() ? QString() : it->second;
    };
    // The parameter table fills rows 1 to 6, with one row per parameter from row 3: Munkalap on
    // row 3 and Raktárikód on row 6.
    EXPECT_EQ(at(1, 1), "Paraméterek");
    EXPECT_EQ(at(2, 1), "Név");
    EXPECT_EQ(at(2, 2), "Érték");
    EXPECT_EQ(at(2, 3), "Magyarázat");
    EXPECT_EQ(at(3, 1), "Munkalap");
    EXPECT_EQ(at(3, 2), "");
    EXPECT_EQ(at(6, 1), "Raktárikód");
    EXPECT_EQ(at(6, 2), "F1");
    EXPECT_EQ(at(6, 3), "Tétel <F1>");
    // The result starts at row 8. Only F1 is left: sheet 123 shows 1 × 50, so its subtotal in
    // column 8 is 50.00.
    EXPECT_EQ(at(8, 1), "MUNKALAP");   // the result's header row after one empty row
    EXPECT_EQ(at(9, 1), "123");
    EXPECT_EQ(at(10, 1), "Sum:");
    EXPECT_EQ(at(10, 8), "50.00");

    // The extension in upper case is still taken as HTML.
    rec.file(dir.filePath("lista.HTML"));
    w->ExcelButton()->click();
    const QStringList lines = fileText(dir.filePath("lista.HTML")).split('\n');
    ASSERT_GT(lines.size(), 40);
    EXPECT_EQ(lines.at(10), "<td><font color=\"WHITE\"><center><h1>Munkalap lista lekérdezése</h1></center></font></td>");
    EXPECT_EQ(lines.at(15), "<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\">");
    EXPECT_EQ(lines.at(16), "<thead bgcolor=\"YELLOW\">");
    EXPECT_EQ(lines.mid(24, 5), (QStringList{"<tr>", "<td>Munkalap</td>", "<td></td>", "<td></td>", "</tr>"}));
    EXPECT_EQ(lines.mid(39, 5),
              (QStringList{"<tr>", "<td>Raktárikód</td>", "<td>F1</td>", "<td>Tétel &lt;F1&gt;</td>", "</tr>"}));
    EXPECT_EQ(lines.mid(44, 4), (QStringList{"</tbody>", "</table>", "<br>",
                                             "<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\">"}));
    EXPECT_EQ(lines.at(48), "<thead bgcolor=\"LIGHTGRAY\">");

    // Another extension writes nothing and says why.
    rec.file(dir.filePath("lista.txt"));
    w->ExcelButton()->click();
    EXPECT_FALSE(QFile::exists(dir.filePath("lista.txt")));
    ASSERT_EQ(rec.texts().size(), 1);
}

TEST_F(Queries, WindowsOpenAtTheirOwnSize)
{
    // Each window has its own fixed size, which must survive show() and the layout pass that
    // follows.
    const std::vector<std::pair<std::function<TfrmLekerdezes *()>, QSize>> cases{
        {[] { return new TfrmMunkalapAnyagQuery(nullptr); }, {639, 439}},
        {[] { return new TfrmAnyagMozgasQuery(nullptr); }, {593, 475}},
        {[] { return new TfrmKeszletQuery(nullptr); }, {653, 431}},
    };
    for (const auto &[make, size] : cases) {
        Window w(make());
        EXPECT_EQ(w->size(), size) << w->windowTitle().toStdString();
        w->show();
        QApplication::processEvents();
        EXPECT_EQ(w->size(), size) << w->windowTitle().toStdString();
    }
}

// "Érték bállítása" serves only a highlighted parameter; the item the list
// view makes current when it takes the focus does not count.
TEST_F(Queries, SetValueWithoutAHighlightedParameterDoesNothing)
{
    DialogRecorder rec;
    Window w(new TfrmKeszletQuery(nullptr));
    w->show();
    // With NoUpdate, row 0 becomes current without being selected. This is the state a list view
    // can be in after taking focus.
    w->ParamListView()->setFocus();
    w->ParamListView()->setCurrentItem(w->ParamListView()->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    ASSERT_EQ(w->SelectedParam(), -1);
    bool opened = false;
    // Any modal that does show is noted and closed, so a wrong dialog cannot block the test.
    QTimer::singleShot(0, qApp, [&opened] {
        if (auto *modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    // Triggering the action directly, with no highlighted parameter, must neither open a dialog
    // nor tick row 0.
    w->SetParamValueAction()->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(w->ParamChecked(TfrmKeszletQuery::pRaktar));
    EXPECT_TRUE(rec.texts().isEmpty());

    // Once a parameter is highlighted, the same action opens the input dialog that typeIn answers.
    w->SelectParam(TfrmKeszletQuery::pRaktarikod);
    EXPECT_EQ(w->SelectedParam(), TfrmKeszletQuery::pRaktarikod);
    typeIn("a2");
    w->SetParamValueAction()->trigger();
    EXPECT_EQ(w->ParamExplanation(TfrmKeszletQuery::pRaktarikod), "Tétel A2");
}

TEST_F(Queries, LookUpListsSortInHungarianOrder)
{
    // The names are chosen to test Hungarian order, where O comes before Ö and Sz before Zs.
    const QStringList added{"Öntvények", "Zsákok", "Olajok", "Csövek"};
    for (const QString &name : added)
        exec(QStringLiteral("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('%1', 0)").arg(name));
    DialogRecorder rec;
    Window w(new TfrmMunkalapAnyagQuery(nullptr));
    w->SelectParam(TfrmMunkalapAnyagQuery::pCsoport);
    QStringList names;
    onModal<TframeSelectionQuery>([&names](TframeSelectionQuery &d) {
        for (int r = 0; r < d.rowCount(); ++r) {
            d.setCurrentRow(r);
            names << d.CurrentName();
        }
        d.CancelButton()->click();
    });
    // Only the names are read, and Cancel changes nothing. The added rows are deleted before the
    // assertion, so a failure cannot leave them behind for other tests.
    w->menuSetParamValueClick();
    for (const QString &name : added)
        exec(QStringLiteral("DELETE FROM TCSOPORTOK WHERE FNEV = '%1'").arg(name));
    // Expected: Anyagok, Csövek, Olajok, Öntvények, Szerszámok, Zsákok.
    EXPECT_EQ(names, (QStringList{"Anyagok", "Csövek", "Olajok", "Öntvények", "Szerszámok", "Zsákok"}));
}

// More rows than a spreadsheet holds: the user is told what to do instead,
// and the last good file stays; the HTML page takes every row.
TEST_F(Queries, TooManyRowsForASpreadsheetKeepTheFormerFile)
{
    DialogRecorder rec;
    Window w(new TfrmKeszletQuery(nullptr));
    ok(*w);
    QTemporaryDir dir;
    const QString xls = dir.filePath("eredmeny.xls");
    rec.file(xls);
    // The first export, of the real result, gives the good file that must survive the refused one.
    w->ExcelButton()->click();
    const auto content = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray former = content(xls);
    ASSERT_FALSE(former.isEmpty());
    ASSERT_TRUE(rec.texts().isEmpty()) << rec.texts().join('\n').toStdString();

    // Eight columns by 70001 rows: the header plus 70000 data rows, each with "Főraktár" in column
    // 0.
    TStringGrid big(8, 70001);
    big.setCell(0, 0, "RAKTAR");
    for (int r = 1; r < big.rowCount(); ++r)
        big.setCell(0, r, "Főraktár");
    // The window's grid is replaced directly, so the export sees the large result without running
    // a query.
    w->Results().setGrid(big);
    rec.file(xls);
    w->ExcelButton()->click();
    ASSERT_EQ(rec.texts().size(), 1);
    EXPECT_TRUE(rec.texts().first().contains(".xls fájlban")) << rec.texts().first().toStdString();
    EXPECT_TRUE(rec.texts().first().contains("HTML fájlba, vagy szűkítse a lekérdezést")) << rec.texts().first().toStdString();
    // Same bytes as before the refused export.
    EXPECT_EQ(content(xls), former);

    const QString html = dir.filePath("eredmeny.html");
    rec.file(html);
    w->ExcelButton()->click();
    // The HTML page takes all 70000 data cells.
    EXPECT_EQ(fileText(html).count("<td>Főraktár</td>"), 70000);
    // Exactly these two files, so neither export left another file in the directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"eredmeny.html", "eredmeny.xls"}));
}

// A parameter change empties the result at once and keeps its size.
TEST_F(Queries, ParameterChangeClearsTheResultInOneStep)
{
    DialogRecorder rec;
    Window w(new TfrmMunkalapAnyagQuery(nullptr));
    ok(*w);
    const int rowsBefore = w->Results().rowCount();
    ASSERT_GT(rowsBefore, 2);
    int changes = 0;
    // Counts the model's dataChanged signals. Clearing the grid must emit exactly one.
    QObject::connect(&w->GridResults()->gridModel(), &QAbstractItemModel::dataChanged, [&changes] { ++changes; });
    w->SetParamChecked(TfrmMunkalapAnyagQuery::pCsoport, true);
    EXPECT_EQ(changes, 1);
    // The row count is unchanged and every cell's text is empty.
    EXPECT_EQ(w->Results().rowCount(), rowsBefore);
    EXPECT_EQ(w->Results().grid().textLength(), 0);
    EXPECT_FALSE(w->ResultOpen());
}

// Recording and document times keep their seconds in the grid, and the
// filters compare to the second with the text the grid shows.
TEST_F(Queries, MovementTimesShowSeconds)
{
    DialogRecorder rec;
    Window w(new TfrmAnyagMozgasQuery(nullptr));
    ok(*w);
    const int all = count("SELECT COUNT(*) FROM TANYAGMOZGAS");
    ASSERT_EQ(w->Results().rowCount(), 1 + all);
    // IDOPONT keeps its seconds, and BIZ_DATUM (column 11) shows the date alone because its time
    // is midnight.
    EXPECT_EQ(w->Results().cell(0, 1), "2024. 03. 05. 14:07:09");   // IDOPONT, recorded at kNow
    EXPECT_EQ(w->Results().cell(11, 0), "BIZ_DATUM");
    EXPECT_EQ(w->Results().cell(11, 1), "2024. 03. 05.");            // a document date at midnight

    // A from-time equal to the shown recording time includes every movement, since all were
    // recorded at kNow.
    setTicked(*w, TfrmAnyagMozgasQuery::pIdoponttol, w->Results().cell(0, 1));
    ok(*w);
    EXPECT_EQ(w->Results().rowCount(), 1 + all);
    // One second later as a from-time, or one second earlier as an until-time, leaves only the
    // header.
    setTicked(*w, TfrmAnyagMozgasQuery::pIdoponttol, "2024. 03. 05. 14:07:10");
    ok(*w);
    EXPECT_EQ(w->Results().rowCount(), 1);
    w->SetParamChecked(TfrmAnyagMozgasQuery::pIdoponttol, false);
    setTicked(*w, TfrmAnyagMozgasQuery::pIdopontig, "2024. 03. 05. 14:07:08");
    ok(*w);
    EXPECT_EQ(w->Results().rowCount(), 1);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('\n').toStdString();

    // The exports carry the same texts.
    setTicked(*w, TfrmAnyagMozgasQuery::pIdopontig, "2024. 03. 05. 14:07:09");
    ok(*w);
    QTemporaryDir dir;
    rec.file(dir.filePath("mozgas.html"));
    w->ExcelButton()->click();
    const QString page = fileText(dir.filePath("mozgas.html"));
    // One cell per movement row, plus one for the until value in the parameter table.
    EXPECT_EQ(page.count("<td>2024. 03. 05. 14:07:09</td>"), all + 1);   // and the "Időpontig" value
    EXPECT_TRUE(page.contains("Zelvico:2024. 03. 05. 14:07:09")) << page.right(200).toStdString();
}

// Movements are recorded with milliseconds and shown to the second: a time
// filter given the second the grid shows finds the movement from either end,
// and the neighbouring seconds leave it out.
TEST_F(Queries, TimeFiltersTakeTheWholeSecondTheGridShows)
{
    const QDateTime stored(QDate(2024, 3, 5), QTime(2, 23, 6, 907));
    // T-4 is given 907 milliseconds. The scope guard puts back 14:07:09 so the other tests still
    // see every movement at kNow.
    exec(QStringLiteral("UPDATE TANYAGMOZGAS SET FIDO = '2024-03-05 02:23:06.9070' WHERE FBIZONYLATSZAM = 'T-4'"));
    const auto restore = qScopeGuard([] {
        exec(QStringLiteral("UPDATE TANYAGMOZGAS SET FIDO = '2024-03-05 14:07:09' WHERE FBIZONYLATSZAM = 'T-4'"));
    });
    const auto shown = [](int second) {
        return applocale::dateTimeText(QDateTime(QDate(2024, 3, 5), QTime(2, 23, second)));
    };
    DialogRecorder rec;
    Window w(new TfrmAnyagMozgasQuery(nullptr));
    setTicked(*w, TfrmAnyagMozgasQuery::pBizonylatszam, "T-4");
    ok(*w);
    ASSERT_EQ(w->Results().rowCount(), 2);
    // The stored 02:23:06.907 is shown as 02:23:06.
    EXPECT_EQ(w->Results().cell(0, 1), shown(6));   // the milliseconds are not shown
    EXPECT_EQ(w->Results().cell(0, 1), applocale::dateTimeText(stored));

    const struct {
        int param;
        int second;
        bool found;
    } cases[] = {
        {TfrmAnyagMozgasQuery::pIdopontig, 6, true},   {TfrmAnyagMozgasQuery::pIdoponttol, 6, true},
        {TfrmAnyagMozgasQuery::pIdopontig, 5, false},  {TfrmAnyagMozgasQuery::pIdoponttol, 7, false},
        {TfrmAnyagMozgasQuery::pIdopontig, 7, true},   {TfrmAnyagMozgasQuery::pIdoponttol, 5, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(w->ParamCaption(c.param), shown(c.second)).toStdString());
        // Both ends are unticked before each case, so only that case's end applies.
        w->SetParamChecked(TfrmAnyagMozgasQuery::pIdoponttol, false);
        w->SetParamChecked(TfrmAnyagMozgasQuery::pIdopontig, false);
        setTicked(*w, c.param, shown(c.second));
        ok(*w);
        // Found means the header plus T-4's row. Not found means the header alone.
        EXPECT_EQ(w->Results().rowCount(), c.found ? 2 : 1);
    }
    // Both ends at the same second: that second's movements.
    setTicked(*w, TfrmAnyagMozgasQuery::pIdoponttol, shown(6));
    setTicked(*w, TfrmAnyagMozgasQuery::pIdopontig, shown(6));
    ok(*w);
    EXPECT_EQ(w->Results().rowCount(), 2);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('\n').toStdString();
}

// A stock query window that counts its queries.
class CountingStockQuery : public TfrmKeszletQuery {
public:
    using TfrmKeszletQuery::TfrmKeszletQuery;
    // Counts every press that reaches btnOKClick, including any ignored repeats.
    int runs = 0;
    std::function<void()> duringQuery;
    void btnOKClick() override
    {
        ++runs;
        // Taken out before it is called, so the presses are posted only once, during the first
        // query.
        if (duringQuery)
            std::exchange(duringQuery, nullptr)();
        TfrmKeszletQuery::btnOKClick();
    }
};

// Input the user gives while a query runs waits in the event queue, as the
// window cannot answer meanwhile; another "&OK" among it must not run the
// query again. Afterwards "&OK" works as before.
TEST_F(Queries, OkPressedAgainWhileTheQueryRunsIsIgnored)
{
    DialogRecorder rec;
    auto *counting = new CountingStockQuery(nullptr);
    Window w(counting);
    w->show();
    QApplication::processEvents();
    QPushButton *button = w->OkButton();
    const QPoint centre = button->rect().center();
    // Posts a mouse press and release at the button's centre, and Ctrl+O as a shortcut override
    // and a key press. They wait in the queue until the running query returns.
    const auto pressAgain = [&] {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(button, new QMouseEvent(type, QPointF(centre), QPointF(button->mapToGlobal(centre)),
                                                                Qt::LeftButton,
                                                                type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                                 : Qt::NoButton,
                                                                Qt::NoModifier));
        QCoreApplication::postEvent(w.get(), new QKeyEvent(QEvent::ShortcutOverride, Qt::Key_O, Qt::ControlModifier));
        QCoreApplication::postEvent(w.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier));
    };
    counting->duringQuery = pressAgain;
    ok(*w);
    QApplication::processEvents();
    // The queued presses are handled only after the query has ended, yet the count stays 1.
    EXPECT_EQ(counting->runs, 1);
    EXPECT_TRUE(w->ResultOpen());
    // The header plus the seven rows of the first stock test.
    EXPECT_EQ(rows(*w).size(), 8);

    // The same press after the query has ended is a new query.
    pressAgain();
    QApplication::processEvents();
    // At least 2, as either the mouse click or the key may run the query.
    EXPECT_GE(counting->runs, 2);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('\n').toStdString();
}

// A small result exported onto an existing file of a full disk (or beyond
// the file-size limit): the former file stays byte for byte, and the message
// gives the system's reason.
TEST_F(Queries, ExportOntoAFullDiskKeepsTheFormerFile)
{
    DialogRecorder rec;
    Window w(new TfrmKeszletQuery(nullptr));
    ok(*w);
    ASSERT_TRUE(w->ExcelButton()->isEnabled());
    const QByteArray former = "régi tartalom, amit meg kell tartani\n";
    for (const char *name : {"old.xls", "old.html"}) {
        for (bool fullFileSystem : {true, false}) {
            SCOPED_TRACE(std::string(name) + (fullFileSystem ? " on a full file system" : " beyond the file-size limit"));
            FullFileSystem disk;
            QTemporaryDir plain;
            // Without a mountable full file system, the case is reported as skipped and passes
            // over, and the size-limit case still runs.
            if (fullFileSystem && !disk.mounted()) {
                std::printf("skipped on a full file system: %s\n", qPrintable(disk.whyNot()));
                continue;
            }
            // The file already holds the former content before the export.
            const QString path = QDir(fullFileSystem ? disk.path() : plain.path()).filePath(QLatin1String(name));
            {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(former);
            }
            rec.clear();
            // Each case starts with an empty recorder and its own save path.
            rec.file(path);
            if (fullFileSystem) {
                ASSERT_TRUE(disk.fill());
                w->ExcelButton()->click();
            } else {
                // The limit lasts only until this block ends, so it applies to this export alone.
                FileSizeLimit limit(200);
                ASSERT_TRUE(limit.ok());
                w->ExcelButton()->click();
            }
            ASSERT_EQ(rec.texts().size(), 1);
            // The message includes the system text for ENOSPC on a full file system, or for EFBIG
            // past the size limit.
            EXPECT_TRUE(rec.texts().first().contains(SystemReason(fullFileSystem ? ENOSPC : EFBIG)))
                << rec.texts().first().toStdString();
            // The file's bytes must still be exactly the former content.
            EXPECT_EQ(FileBytes(path), std::optional<QByteArray>(former));
        }
    }
    // The result itself was small: far below the write buffer.
    EXPECT_LT(w->Results().grid().textLength(), 1000);
}

} // namespace

int main(int argc, char **argv)
{
    // The QApplication must exist before any widget is built. It also takes Qt's own arguments
    // before gtest reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
