// The six master-data list windows with their editors against a fresh database.

#include "core/masterdatalock.h"
#include "core/masterdataobjects.h"
#include "masterdata/frmeditafatipus.h"
#include "masterdata/frmeditafatipuslist.h"
#include "masterdata/frmeditcsoport.h"
#include "masterdata/frmeditcsoportlist.h"
#include "masterdata/frmeditktgh.h"
#include "masterdata/frmeditktghlist.h"
#include "masterdata/frmeditpartner.h"
#include "masterdata/frmeditpartnerlist.h"
#include "masterdata/frmedittipus.h"
#include "masterdata/frmedittipuslist.h"
#include "masterdata/frmedittulajdonsag.h"
#include "masterdata/frmedittulajdonsaglist.h"
#include "masterdata/gridcellcombo.h"
#include "masterdata_support.h"
#include "platform/clock.h"
#include "platform/latin2.h"
#include "support/recordingdialogs.h"
#include "widgets/idlistadapters.h"
#include "widgets/readstate.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QValidator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QPushButton>
#include <QTableWidget>

#include <utility>

namespace {

using ListPtr = std::unique_ptr<TfrmEditAbstractItemList>;

// Chooses entry index of a grid combo the way the user does: open, pick, leave.
void choose(GridCellCombo *combo, int index)
{
    // The index is set on the inner QComboBox between open() and leave(), the same steps a user's
    // pick goes through, so the editor receives it as a chosen value and not just as a changed
    // index.
    combo->open();
    combo->combo()->setCurrentIndex(index);
    // leave() closes the drop-down over the cell; callers read the cell right after this, so the
    // choice is expected to be in the cell once leave() returns.
    combo->leave();
}

// Selects a grid row as a click does (also the row that is already current).
void select(TfrmEditAbstractItemList &w, int row)
{
    // Clearing the current cell first makes the row a real change even when it is already current,
    // so the window's row-change handling runs and sets its current item from that row.
    w.grid()->setCurrentCell(-1, -1);
    w.cells().setCurrentRow(row);
}

// "Ment" pressed: its errors are shown, not thrown.
void ment(TfrmEditAbstractItem &ed)
{
    ed.findChild<QPushButton *>("btn_Ment")->click();
}

// Searches column 0 from row 1 on, row 0 being the header. Gives the first row with that name, or
// -1 when no row has it.
int rowOfName(TfrmEditAbstractItemList &w, const QString &name)
{
    for (int r = 1; r < w.cells().rowCount(); ++r)
        if (w.cells().cell(0, r) == name)
            return r;
    return -1;
}

// A master-data list read whole, its names offered in the combo.
template <class L> std::shared_ptr<L> listInCombo(const char *statement, QComboBox &combo)
{
    // The list is returned shared so the caller can hand it to OpenList. The adapter goes out of
    // scope here, but each combo entry keeps its own item.
    auto list = std::make_shared<L>();
    list->LoadFromDB(DM->stmt(statement));
    ComboIdAdapter adapter(&combo);
    list->FillCombo(adapter);
    return list;
}

// One master-data kind for the round-trip test: how to open its list window, its table, and how to
// fill and then find the fields only that kind has.
struct Kind {
    const char *label;
    std::function<TfrmEditAbstractItemList *()> open;
    QString table;
    std::function<void(TfrmEditAbstractItem &)> fill;   // the kind's own rows of a new item
    QString check;                                     // a select that must count 1 row after the save
};

class MasterDataWindows : public MasterDataWindowsDb {
protected:
    static void SetUpTestSuite()
    {
        MasterDataWindowsDb::SetUpTestSuite();
        // One group exists for the whole suite. The type editor, the in-use data and several
        // refusal cases look it up by the name 'Csavarok'.
        exec("INSERT INTO TCSOPORTOK (FAZONOSITO, FNEV, FLEIRAS, FFUNKCIO) VALUES (0, 'Csavarok', '', 0)");
    }
};

// Runs new, edit and delete for each of the six kinds, one window per kind. Every step is checked
// in three places: the grid, the window's list and the database.
TEST_F(MasterDataWindows, NewEditDeleteRoundTripsForEveryKind)
{
    // Each kind's fill runs inside the editor after the name is typed. Its check is a select that
    // counts the saved row by those kind-specific values, so the count must be exactly 1.
    const std::vector<Kind> kinds{
        {"partner", [] { return NewListWindow<TfrmEditPartnerList>(nullptr); }, "TPARTNEREK",
         [](TfrmEditAbstractItem &ed) {
             auto &p = dynamic_cast<TfrmEditPartner &>(ed);
             // A new partner's editor opens with these defaults already in its cells, before
             // anything is typed.
             EXPECT_EQ(p.cells().cell(1, 2), "Mindkettő");
             EXPECT_EQ(p.cells().cell(1, 3), "Magyarország");
             choose(p.tipusCombo(), 2);
             p.cells().setCell(1, 5, "Győr");
             // The discount is typed in the program's rate format and must be stored as the number
             // 12.5, as the check's WHERE clause asks.
             p.cells().setCell(1, 13, FormatRate(12.5));
         },
         "SELECT COUNT(*) FROM TPARTNEREK WHERE FTIPUS = 2 AND FTELEPULES = 'Győr' AND FKEDVEZMENY = 12.5"},
        {"csoport", [] { return NewListWindow<TfrmEditCsoportList>(nullptr); }, "TCSOPORTOK",
         [](TfrmEditAbstractItem &ed) {
             auto &c = dynamic_cast<TfrmEditCsoport &>(ed);
             c.cells().setCell(1, 2, "fém");
             choose(c.funkcioCombo(), 2);
             // Choosing entry 2 of the function drop-down writes that entry's text into row 3 of
             // the editor.
             EXPECT_EQ(c.cells().cell(1, 3), "Egység / gyüjtő");
         },
         "SELECT COUNT(*) FROM TCSOPORTOK WHERE FFUNKCIO = 2 AND FLEIRAS = 'fém'"},
        {"tipus", [] { return NewListWindow<TfrmEditTipusList>(nullptr); }, "TTIPUSOK",
         [](TfrmEditAbstractItem &ed) {
             auto &t = dynamic_cast<TfrmEditTipus &>(ed);
             // The group is found by its name, since its place in the combo depends on which other
             // groups are in the database. A failed ASSERT here returns only from this lambda.
             const int index = t.cbo_Csoportok()->findText("Csavarok");
             ASSERT_GE(index, 0);
             choose(t.csoportCombo(), index);
             EXPECT_EQ(t.cells().cell(1, 2), "Csavarok");
         },
         "SELECT COUNT(*) FROM TTIPUSOK t JOIN TCSOPORTOK c ON c.FAZONOSITO = t.FCSOPORT WHERE c.FNEV = 'Csavarok'"},
        {"afa", [] { return NewListWindow<TfrmEditAfaTipusList>(nullptr); }, "TAFATIPUSOK",
         [](TfrmEditAbstractItem &ed) { ed.cells().setCell(1, 2, "27"); },
         "SELECT COUNT(*) FROM TAFATIPUSOK WHERE FAFA = 27"},
        {"ktgh", [] { return NewListWindow<TfrmEditKtghList>(nullptr); }, "TKOLTSEGHELYEK",
         [](TfrmEditAbstractItem &ed) { choose(dynamic_cast<TfrmEditKtgh &>(ed).tipusCombo(), 1); },
         "SELECT COUNT(*) FROM TKOLTSEGHELYEK WHERE FTIPUS = 1"},
        {"tulajdonsag", [] { return NewListWindow<TfrmEditTulajdonsagList>(nullptr); }, "TTULAJDONSAGOK",
         [](TfrmEditAbstractItem &ed) {
             choose(dynamic_cast<TfrmEditTulajdonsag &>(ed).tipusCombo(), 3);
             // The spaces around the description are to be trimmed before saving, since the check
             // compares the stored value with 'szín'.
             ed.cells().setCell(1, 3, "  szín  ");
         },
         "SELECT COUNT(*) FROM TTULAJDONSAGOK WHERE FTIPUS = 3 AND FLEIRAS = 'szín'"},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.label);
        // The names carry ő and ű, so both the save and the read-back must keep these accented
        // characters intact.
        const QString name = QStringLiteral("Új őű ") + QString::fromLatin1(k.label);
        const QString renamed = QStringLiteral("Átírt ű ") + QString::fromLatin1(k.label);
        const auto countNamed = [&](const QString &n) {
            return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FNEV = '%2'").arg(k.table, n));
        };
        DialogRecorder rec;
        ListPtr w(k.open());
        const int before = w->List()->Count();
        // With no items the grid holds the header and a blank row (2). After the first save it
        // still holds 2 rows, which is before + 2 with before = 0.
        if (before == 0) {   // an empty list shows one blank row, which the first item takes
            EXPECT_EQ(w->cells().rowCount(), 2);
        }

        // The answer is queued before the click because the save question comes up while the modal
        // editor is running.
        rec.answer(dialogs::Yes);
        // onEditor must be armed right before btn_UjClick: the editor runs modally inside the
        // click, and the zero-time timer fires in its event loop.
        onEditor<TfrmEditAbstractItem>([&](TfrmEditAbstractItem &ed) {
            ed.cells().setCell(1, 1, name);
            k.fill(ed);
            ment(ed);
        });
        w->btn_UjClick();
        ASSERT_EQ(w->List()->Count(), before + 1);
        EXPECT_EQ(w->cells().rowCount(), before + 2);
        ASSERT_TRUE(w->CurrentItem());
        EXPECT_EQ(w->CurrentItem()->Name, name);
        // A new item keeps id "0" until a save succeeds (the failed-save test relies on this), so
        // a different id shows that the database assigned one.
        EXPECT_NE(w->CurrentItem()->Id, "0");
        EXPECT_EQ(countNamed(name), 1);
        EXPECT_EQ(count(k.check), 1);
        ASSERT_FALSE(rec.messages().empty());
        // A new item's save question has the caption "Ment"; an update's question, below, has
        // "Frissít".
        EXPECT_EQ(rec.messages().back().caption, "Ment");
        const int row = rowOfName(*w, name);
        ASSERT_GE(row, 1);

        // The same row number still serves, because the update above renamed the item in place on
        // that row.
        select(*w, row);
        rec.answer(dialogs::Yes);
        onEditor<TfrmEditAbstractItem>([&](TfrmEditAbstractItem &ed) {
            EXPECT_EQ(ed.cells().cell(1, 1), name);
            ed.cells().setCell(1, 1, renamed);
            ment(ed);
        });
        w->btn_SzerkClick();
        EXPECT_EQ(w->cells().cell(0, row), renamed);
        EXPECT_EQ(rec.messages().back().caption, "Frissít");
        EXPECT_EQ(countNamed(renamed), 1);
        EXPECT_EQ(count(k.check), 1);   // the kind's own fields survive the update

        select(*w, row);
        rec.answer(dialogs::Yes);
        w->btn_TorolClick();
        EXPECT_EQ(rec.messages().back().text, QStringLiteral("Törli a kijelölt elemet \"%1\"?").arg(renamed));
        // The delete question's default button is No; only the queued Yes lets this delete go
        // through.
        EXPECT_EQ(rec.messages().back().defaultButton, dialogs::No);
        EXPECT_EQ(countNamed(renamed), 0);
        // The item count and the grid both return to their state before the new item, and the
        // renamed name appears on no row.
        EXPECT_EQ(w->List()->Count(), before);
        EXPECT_EQ(rowOfName(*w, renamed), -1);
    }
}

TEST_F(MasterDataWindows, DeclinedSaveAndCancelledEditChangeNothing)
{
    DialogRecorder rec;
    ListPtr w(NewListWindow<TfrmEditAfaTipusList>(nullptr));
    const int before = w->List()->Count();
    const int rows = w->cells().rowCount();

    // The save question is answered No. The editor closes rejected, and neither the list, the grid
    // nor the database changes.
    rec.answer(dialogs::No);
    onEditor<TfrmEditAbstractItem>([](TfrmEditAbstractItem &ed) {
        ed.cells().setCell(1, 1, "Nem mentett");
        ed.cells().setCell(1, 2, "5");
        ment(ed);
        EXPECT_EQ(ed.result(), QDialog::Rejected);
    });
    w->btn_UjClick();
    EXPECT_EQ(w->List()->Count(), before);
    EXPECT_EQ(w->cells().rowCount(), rows);
    // A declined new item leaves no current item behind.
    EXPECT_FALSE(w->CurrentItem());
    EXPECT_EQ(count("SELECT COUNT(*) FROM TAFATIPUSOK WHERE FNEV = 'Nem mentett'"), 0);

    // An item to edit, then an edit closed with "Bezár" shows the old name again.
    rec.answer(dialogs::Yes);
    // With Yes queued, this save goes through and gives the edit below an item to work on.
    onEditor<TfrmEditAbstractItem>([](TfrmEditAbstractItem &ed) {
        ed.cells().setCell(1, 1, "Kedvezményes");
        ed.cells().setCell(1, 2, "5");
        ment(ed);
    });
    w->btn_UjClick();
    const int row = rowOfName(*w, "Kedvezményes");
    ASSERT_GE(row, 1);
    // Column 1 shows the rate in the program's rate format, the same format the partner discount
    // used.
    EXPECT_EQ(w->cells().cell(1, row), FormatRate(5));
    select(*w, row);
    onEditor<TfrmEditAbstractItem>([](TfrmEditAbstractItem &ed) {
        ed.cells().setCell(1, 1, "Másik név");
        // The grid's exit handler runs on the typed name before Bezár. Even so, neither the row
        // text nor the item's Name changes once the edit is cancelled.
        ed.grid_TulajdonsagokExit();
        ed.btn_BezarClick();
    });
    w->btn_SzerkClick();
    EXPECT_EQ(w->cells().cell(0, row), "Kedvezményes");
    EXPECT_EQ(w->cells().rowItem(row)->Name, "Kedvezményes");
}

TEST_F(MasterDataWindows, BadInputKeepsTheEditorOpenWithItsMessage)
{
    DialogRecorder rec;
    ListPtr afa(NewListWindow<TfrmEditAfaTipusList>(nullptr));
    // Three bad saves in one editor. Each shows the check message and leaves the editor open, with
    // the wrong value kept where it was typed.
    onEditor<TfrmEditAbstractItem>([&](TfrmEditAbstractItem &ed) {
        ment(ed);   // empty name
        EXPECT_TRUE(ed.isVisible());
        EXPECT_EQ(rec.texts().last(), "Hibás a beállított érték!");
        EXPECT_EQ(rec.messages().back().caption, "Ellenőrzés");
        ed.cells().setCell(1, 1, "Rossz");
        ed.cells().setCell(1, 2, "abc");
        ment(ed);   // the rate does not convert
        EXPECT_TRUE(ed.isVisible());
        EXPECT_EQ(rec.texts().last(), "Hibás a beállított érték!");
        // cells() rows are one higher than grid() rows, so + 1 compares with cells row 2, the rate
        // row the cursor is moved to.
        EXPECT_EQ(ed.grid()->currentRow() + 1, 2);
        ed.cells().setCell(1, 2, "");
        ment(ed);
        EXPECT_TRUE(ed.isVisible());
        EXPECT_EQ(rec.texts().last(), "Hibás a beállított érték!");
        EXPECT_EQ(ed.grid()->currentRow() + 1, 2);
    });
    afa->btn_UjClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TAFATIPUSOK WHERE FNEV = 'Rossz'"), 0);

    ListPtr partner(NewListWindow<TfrmEditPartnerList>(nullptr));
    onEditor<TfrmEditAbstractItem>([&](TfrmEditAbstractItem &ed) {
        ed.cells().setCell(1, 1, "Rossz kedvezmény");
        ed.cells().setCell(1, 13, "sok");
        ment(ed);
        EXPECT_TRUE(ed.isVisible());
        // The discount that does not convert is reported with the conversion's own message, in the
        // words shown.
        EXPECT_EQ(rec.texts().last(), "'sok' is not a valid floating point value");
    });
    partner->btn_UjClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TPARTNEREK WHERE FNEV = 'Rossz kedvezmény'"), 0);

    // Cleared so that texts() and messages() below hold only the type editor's messages.
    rec.clear();
    ListPtr tipus(NewListWindow<TfrmEditTipusList>(nullptr));
    onEditor<TfrmEditTipus>([&](TfrmEditTipus &ed) {
        ed.cells().setCell(1, 1, "Csoport nélkül");
        ment(ed);
        EXPECT_TRUE(ed.isVisible());
        EXPECT_EQ(rec.texts().last(), "Nem választott csoportot a típusnak!");
        EXPECT_EQ(rec.messages().back().caption, "Hiba");
        EXPECT_TRUE(ed.cbo_Csoportok()->isVisibleTo(&ed));
        // Leaving the group drop-down with nothing chosen keeps it shown, so a group can still be
        // picked in the open editor.
        ed.csoportCombo()->leave();   // nothing chosen: the combo stays
        EXPECT_TRUE(ed.cbo_Csoportok()->isVisibleTo(&ed));
    });
    tipus->btn_UjClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTIPUSOK WHERE FNEV = 'Csoport nélkül'"), 0);
}

TEST_F(MasterDataWindows, PropertyValueTypeIsKeptOnceSet)
{
    // An existing property of type 3, so the type drop-down is tried on an item that already has a
    // type.
    exec("INSERT INTO TTULAJDONSAGOK (FAZONOSITO, FNEV, FTIPUS, FLEIRAS) VALUES (0, 'Hossz', 3, '')");
    DialogRecorder rec;
    ListPtr w(NewListWindow<TfrmEditTulajdonsagList>(nullptr));
    const int row = rowOfName(*w, "Hossz");
    ASSERT_GE(row, 1);
    select(*w, row);
    onEditor<TfrmEditTulajdonsag>([](TfrmEditTulajdonsag &ed) {
        choose(ed.tipusCombo(), 1);
        // Entry 1 must put "Valós szám" into row 2 and hide the drop-down afterwards; Bezár then
        // leaves without saving.
        EXPECT_EQ(ed.cells().cell(1, 2), "Valós szám");
        EXPECT_FALSE(ed.cbo_TujadTipusok()->isVisibleTo(&ed));
        ed.btn_BezarClick();
    });
    w->btn_SzerkClick();
}

TEST_F(MasterDataWindows, DeleteRefusedByTheServerWarnsAndKeepsTheList)
{
    exec("INSERT INTO TCSOPORTOK (FAZONOSITO, FNEV, FLEIRAS, FFUNKCIO) VALUES (0, 'Használt', '', 0)");
    // A type placed in the new group makes the server refuse the group's delete.
    exec("INSERT INTO TTIPUSOK (FAZONOSITO, FNEV, FLEIRAS, FCSOPORT) "
         "SELECT 0, 'M8', '', FAZONOSITO FROM TCSOPORTOK WHERE FNEV = 'Használt'");
    DialogRecorder rec;
    ListPtr w(NewListWindow<TfrmEditCsoportList>(nullptr));
    const int rows = w->cells().rowCount();
    const int row = rowOfName(*w, "Használt");
    ASSERT_GE(row, 1);
    select(*w, row);
    rec.answer(dialogs::Yes);
    w->btn_TorolClick();
    // Two messages: the delete question, then the warning that explains the refusal.
    ASSERT_EQ(rec.messages().size(), 2u);
    const auto &warning = rec.messages().back();
    EXPECT_EQ(warning.caption, "Figyelem");
    // The server's refusal (its ON DELETE SET NULL would empty the types' group) in Hungarian.
    EXPECT_EQ(warning.text, "A(z) \"Használt\" nem törölhető, mert használatban van: csoporttípusok csoportja.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM TCSOPORTOK WHERE FNEV = 'Használt'"), 1);
    // rows counts the header too, so an item count of rows - 1 shows that nothing was removed from
    // the list.
    EXPECT_EQ(w->List()->Count(), rows - 1);
    EXPECT_EQ(w->cells().rowCount(), rows);
    EXPECT_EQ(w->cells().cell(0, row), "Használt");
    // The row still carries the very object the list holds under that id, and not a copy of it.
    EXPECT_EQ(w->cells().rowItem(row), w->List()->FindById(w->cells().rowItem(row)->Id));

    // A blank row carries no item.
    auto *types = new TfrmEditTipusList(nullptr);
    // typesOwner frees the window at the end of the test, while types is kept for direct calls on
    // the concrete class.
    ListPtr typesOwner(types);
    // With an empty group list set, the refresh must leave only the header and one blank row,
    // whose row item is null.
    types->SetCsoportList(std::make_shared<TCsoportList>());
    types->btn_FrissitClick();
    ASSERT_EQ(types->cells().rowCount(), 2);
    select(*types, 1);
    // Clicked through the button, so the error is shown to the user instead of being thrown.
    types->findChild<QPushButton *>("btn_Szerk")->click();
    EXPECT_EQ(rec.texts().last(), "Helytelen grid lista tartalom (null object)!");

    // Without a current item.
    ListPtr fresh(NewListWindow<TfrmEditCsoportList>(nullptr));
    // A freshly opened list has no current item, so Töröl only reports that nothing is selected
    // and asks nothing.
    fresh->btn_TorolClick();
    EXPECT_EQ(rec.texts().last(), "Nem jelölt ki elemet!");
}

// A warehouse holding stock, a partner named by a movement (and the item the
// movement moves, with its own supplier).
void addDataInUse()
{
    // The rows go into the suite's shared database, so the static flag adds them once per run;
    // tests that call this later find them already there.
    static bool added = false;
    if (added)
        return;
    added = true;
    const auto exec = [](const QString &sql) { DM->conDB.executeImmediate(sql); };
    exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Teli raktár', 1)");
    exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Gyártó Zrt.', 1)");
    exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Mozgó Bt.', 2)");
    exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT) SELECT 'Használt típus', FAZONOSITO FROM TCSOPORTOK "
         "WHERE FNEV = 'Csavarok'");
    exec("INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('Használt áfa', 27)");
    // The item names 'Gyártó Zrt.' as both supplier and maker, with the used type and the used VAT
    // key.
    exec("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS) "
         "SELECT 'MOZGO-1', 'R1', 'Anyacsavar', p.FAZONOSITO, p.FAZONOSITO, t.FAZONOSITO, a.FAZONOSITO "
         "FROM TPARTNEREK p, TTIPUSOK t, TAFATIPUSOK a WHERE p.FNEV = 'Gyártó Zrt.' "
         "AND t.FNEV = 'Használt típus' AND a.FNEV = 'Használt áfa'");
    // FKTGH is the place's id padded to four digits, followed by a fixed suffix: an id of 7 gives
    // '0007000100010001'.
    exec("INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG) SELECT LPAD(FAZONOSITO, 4, '0') || '000100010001', "
         "'MOZGO-1', 5 FROM TKOLTSEGHELYEK WHERE FNEV = 'Teli raktár'");
    // The movement names 'Mozgó Bt.' as its partner and moves the item inserted above.
    exec("INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FNETTOAR, FMENNYISEG, FCEG, FELOZMENY, "
         "FKONYVELVE) SELECT '2024-05-06', 1, 'MOZGO-1', 10, 2, FAZONOSITO, 0, 0 FROM TPARTNEREK "
         "WHERE FNEV = 'Mozgó Bt.'");
}

TEST_F(MasterDataWindows, DeletingWhatIsInUseIsRefusedNamingTheUse)
{
    addDataInUse();
    const struct {
        const char *label;
        std::function<TfrmEditAbstractItemList *()> open;
        QString name;
        QString table;
        QString use;
    } cases[] = {
        {"warehouse with stock", [] { return NewListWindow<TfrmEditKtghList>(nullptr); }, "Teli raktár",
         "TKOLTSEGHELYEK", "1 készletsor"},
        {"partner of a movement", [] { return NewListWindow<TfrmEditPartnerList>(nullptr); }, "Mozgó Bt.",
         "TPARTNEREK", "1 anyagmozgás"},
    };
    // Each case answers Yes to the question. The server then refuses, and the warning says how
    // many rows use the item.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        DialogRecorder rec;
        ListPtr w(c.open());
        const int items = w->List()->Count();
        const int row = rowOfName(*w, c.name);
        ASSERT_GE(row, 1);
        select(*w, row);
        rec.answer(dialogs::Yes);
        w->btn_TorolClick();
        ASSERT_EQ(rec.messages().size(), 2u);
        EXPECT_EQ(rec.messages()[1].caption, "Figyelem");
        EXPECT_EQ(rec.messages()[1].text,
                  QStringLiteral("A(z) \"%1\" nem törölhető, mert használatban van: %2.").arg(c.name, c.use));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FNEV = '%2'").arg(c.table, c.name)), 1);
        // The refused delete leaves the item both in the list and on the same grid row.
        EXPECT_EQ(w->List()->Count(), items);
        EXPECT_EQ(rowOfName(*w, c.name), row);
    }
}

// The connection ends right after a delete has committed, as the list is
// about to be read again, in every kind of list and in both modes. The row is
// gone; the message says the deletion is done and only the list could not be
// read; the list shows the rows it had without the deleted one, and the next
// action ("Frissít") shows the list as it stands, another user's new row too.
TEST_F(MasterDataWindows, ADeleteWhoseConnectionEndsAfterItsCommitIsReportedDone)
{
    // Windows are built with new and opened by OpenList, so the same factory serves both the plain
    // list and the picker.
    const struct {
        const char *label;
        std::function<TfrmEditAbstractItemList *()> create;
        QString table;
        QString insert;   // %1: the name
    } kinds[] = {
        {"partner", [] { return new TfrmEditPartnerList(nullptr); }, "TPARTNEREK",
         "INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('%1', 0)"},
        {"csoport", [] { return new TfrmEditCsoportList(nullptr); }, "TCSOPORTOK",
         "INSERT INTO TCSOPORTOK (FNEV, FLEIRAS, FFUNKCIO) VALUES ('%1', '', 0)"},
        {"tipus", [] { return new TfrmEditTipusList(nullptr); }, "TTIPUSOK",
         "INSERT INTO TTIPUSOK (FNEV, FCSOPORT) SELECT '%1', FAZONOSITO FROM TCSOPORTOK WHERE FNEV = 'Csavarok'"},
        {"afa", [] { return new TfrmEditAfaTipusList(nullptr); }, "TAFATIPUSOK",
         "INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('%1', 5)"},
        {"ktgh", [] { return new TfrmEditKtghList(nullptr); }, "TKOLTSEGHELYEK",
         "INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('%1', 0)"},
        {"tulajdonsag", [] { return new TfrmEditTulajdonsagList(nullptr); }, "TTULAJDONSAGOK",
         "INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS) VALUES ('%1', 1)"},
    };
    // A second connection counts rows and inserts the other user's row, because the program's own
    // connection is cut in the middle of each case.
    db::Connection other;
    s_db->connect(other);
    for (const auto &k : kinds)
        for (const bool selectionMode : {false, true}) {
            const QString suffix = QString::fromLatin1(k.label) + (selectionMode ? QStringLiteral(" v") : QString());
            SCOPED_TRACE(suffix.toStdString());
            const QString gone = QStringLiteral("Törlendő ") + suffix;
            const QString kept = QStringLiteral("Marad ") + suffix;
            const QString meanwhile = QStringLiteral("Közben ") + suffix;
            const auto countNamed = [&](const QString &name) {
                db::Statement q(other, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FNEV = '%2'").arg(k.table, name));
                q.open();
                const int n = q.field(0).asInteger();
                q.close();
                return n;
            };
            // Both rows are inserted again for each kind and mode. The names carry the kind, plus
            // ' v' in selection mode, so no two cases share a name.
            exec(k.insert.arg(gone));
            exec(k.insert.arg(kept));

            DialogRecorder rec;
            ListPtr source(k.create());
            // With no list and no combo, the window reads a list of its own; in selection mode the
            // picker below shares it.
            source->OpenList(nullptr, nullptr);
            QComboBox combo;
            ListPtr picker;
            TfrmEditAbstractItemList *w = source.get();
            // In selection mode the picker opens over the source's list and a combo filled from
            // it, and the rest of the case acts on the picker.
            if (selectionMode) {
                ComboIdAdapter adapter(&combo);
                source->List()->FillCombo(adapter);
                picker.reset(k.create());
                picker->OpenList(source->List(), &combo);
                w = picker.get();
            }
            const int before = w->List()->Count();
            select(*w, rowOfName(*w, gone));
            ASSERT_TRUE(w->CurrentItem());
            const QString goneId = w->CurrentItem()->GetId();

            // The grid is first touched when the list is read again, after the commit.
            bool ended = false;
            // headerDataChanged is the first sign that the grid is being filled again. The handler
            // checks through the other connection that the row is already gone, then ends the
            // program's attachment.
            QMetaObject::Connection cut = QObject::connect(
                w->grid()->model(), &QAbstractItemModel::headerDataChanged, w, [&] {
                    // std::exchange makes the handler act only on the first emission during the
                    // refill.
                    if (std::exchange(ended, true))
                        return;
                    EXPECT_EQ(countNamed(gone), 0) << "not yet committed";
                    s_db->killAttachment(TestDatabase::attachmentId(DM->conDB));
                });
            rec.answer(dialogs::Yes);
            w->btn_TorolClick();
            // Disconnected at once, so later refills, such as the one Frissít makes, do not cut
            // the connection again.
            QObject::disconnect(cut);

            ASSERT_TRUE(ended);
            // Exactly two texts: the delete question, and the message that the delete is done but
            // the list could not be read again.
            ASSERT_EQ(rec.texts().size(), 2) << rec.texts().join(" / ").toStdString();
            EXPECT_EQ(rec.texts()[1], QStringLiteral("A művelet megtörtént és az adatbázisba került, de a lista "
                                                     "frissítése nem sikerült: megszakadt a kapcsolat az "
                                                     "adatbázissal. A következő művelet újra kapcsolódik."));
            EXPECT_FALSE(rec.texts()[1].contains(QStringLiteral("nem történt meg")));
            EXPECT_EQ(countNamed(gone), 0);
            // The deleted item is dropped from the list even though the list could not be read:
            // one item fewer, and no current item.
            EXPECT_EQ(w->List()->Count(), before - 1);
            EXPECT_FALSE(w->List()->FindById(goneId));
            EXPECT_EQ(rowOfName(*w, gone), -1);
            EXPECT_GE(rowOfName(*w, kept), 1);
            EXPECT_FALSE(w->CurrentItem());

            other.executeImmediate(k.insert.arg(meanwhile));
            // Frissít works on a fresh attachment and shows no new message. The count is back to
            // before: one row deleted, one added by the other connection.
            w->btn_FrissitClick();   // the next action attaches again
            EXPECT_EQ(rec.texts().size(), 2) << rec.texts().join(" / ").toStdString();
            EXPECT_EQ(rowOfName(*w, gone), -1);
            EXPECT_GE(rowOfName(*w, kept), 1);
            EXPECT_GE(rowOfName(*w, meanwhile), 1);
            EXPECT_EQ(w->List()->Count(), before);
            if (selectionMode)
                EXPECT_EQ(source->List()->Count(), before);   // the caller's list is the same
        }
}

// A picker whose delete is refused must leave the caller's combo with the same entries and the
// same choice.
TEST_F(MasterDataWindows, ARefusedDeleteInAPickerLeavesTheCallersComboAsItWas)
{
    addDataInUse();
    DialogRecorder rec;
    QComboBox combo;
    // 'Mozgó Bt.' is the partner that a movement names, so deleting it will be refused.
    const auto list = listInCombo<TPartnerList>("tPartnerek", combo);
    combo.setCurrentIndex(combo.findText("Mozgó Bt."));
    const int entries = combo.count();
    ASSERT_GT(entries, 1);

    // A QPointer is used because closing makes the window delete itself later; the DeferredDelete
    // events are sent below so that the delete happens.
    QPointer<TfrmEditAbstractItemList> w = new TfrmEditPartnerList(nullptr);
    w->OpenList(list, &combo);
    select(*w, rowOfName(*w, "Mozgó Bt."));
    rec.answer(dialogs::Yes);
    w->btn_TorolClick();
    EXPECT_TRUE(rec.texts().last().contains("nem törölhető")) << rec.texts().last().toStdString();
    w->btn_BezarClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(combo.count(), entries);
    EXPECT_EQ(combo.currentText(), "Mozgó Bt.");
}

TEST_F(MasterDataWindows, AStaleSaveFromASecondWindowIsRefusedAndReloaded)
{
    // One partner that both windows load before either of them saves.
    exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS, FTELEPULES) VALUES ('Közös partner', 0, 'Pécs')");
    DialogRecorder rec;
    ListPtr first(NewListWindow<TfrmEditPartnerList>(nullptr));
    ListPtr second(NewListWindow<TfrmEditPartnerList>(nullptr));
    // row is the cells row to change: 1 is the name, 5 the town.
    const auto edit = [&rec](TfrmEditAbstractItemList &w, const QString &name, int row, const QString &value) {
        select(w, rowOfName(w, name));
        rec.answer(dialogs::Yes);
        onEditor<TfrmEditAbstractItem>([row, value](TfrmEditAbstractItem &ed) {
            ed.cells().setCell(1, row, value);
            ment(ed);
        });
        w.btn_SzerkClick();
    };

    // The second window renames the partner, twice: its own saves follow each other.
    edit(*second, "Közös partner", 1, "Átnevezett partner");
    // The second save finds the row under its new name. The window's own earlier save does not
    // count as a change made by someone else.
    edit(*second, "Átnevezett partner", 5, "Pécs-Újmecsekalja");
    EXPECT_EQ(count("SELECT COUNT(*) FROM TPARTNEREK WHERE FNEV = 'Átnevezett partner'"), 1);

    // The first window, loaded before, saves the town: refused, told, reloaded.
    rec.clear();
    // The first window still holds the row as it read it, so its save after the question is
    // refused and the window reads the list again.
    edit(*first, "Közös partner", 5, "Győr");
    ASSERT_EQ(rec.messages().size(), 2u);
    EXPECT_EQ(rec.messages()[0].caption, "Frissít");
    EXPECT_EQ(rec.messages()[1].caption, "Hiba");
    EXPECT_TRUE(rec.messages()[1].text.contains("módosította")) << rec.texts().join('|').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TPARTNEREK WHERE FNEV = 'Átnevezett partner' "
                    "AND FTELEPULES = 'Pécs-Újmecsekalja'"),
              1);
    // After the reload the old name is gone from the first window's grid, and the new name shows
    // instead.
    EXPECT_EQ(rowOfName(*first, "Közös partner"), -1);
    EXPECT_GE(rowOfName(*first, "Átnevezett partner"), 1);

    // Deleted in the second window, saved in the first: refused, gone from its list.
    select(*second, rowOfName(*second, "Átnevezett partner"));
    rec.answer(dialogs::Yes);
    second->btn_TorolClick();
    rec.clear();
    // Saving a row that the second window deleted is refused too, and the row drops out of the
    // first window.
    edit(*first, "Átnevezett partner", 5, "Eger");
    ASSERT_EQ(rec.messages().size(), 2u);
    EXPECT_TRUE(rec.messages()[1].text.contains("törölte")) << rec.messages()[1].text.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TPARTNEREK WHERE FNEV = 'Átnevezett partner'"), 0);
    EXPECT_EQ(rowOfName(*first, "Átnevezett partner"), -1);
}

// The server's unique-key and foreign-key refusals reach every kind's editor
// and list in Hungarian, naming the field and the value, never in its own words.
TEST_F(MasterDataWindows, ServerRefusalsAreToldInHungarianInEveryKind)
{
    // Each kind gets a taken name. The partner, the type and the VAT key are named by an item, and
    // the group holds a type, so their deletes are refused.
    exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Foglalt partner', 1)");
    exec("INSERT INTO TCSOPORTOK (FNEV, FLEIRAS, FFUNKCIO) VALUES ('Foglalt csoport', '', 0)");
    exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT) SELECT 'Foglalt típus', FAZONOSITO FROM TCSOPORTOK "
         "WHERE FNEV = 'Csavarok'");
    exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT) SELECT 'Csoporté', FAZONOSITO FROM TCSOPORTOK "
         "WHERE FNEV = 'Foglalt csoport'");
    exec("INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('Foglalt áfa', 5)");
    exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Foglalt hely', 0)");
    exec("INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS) VALUES ('Foglalt tulajdonság', 1)");
    exec("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS) "
         "SELECT 'FOGLALT-1', 'R1', 'Foglaló', p.FAZONOSITO, p.FAZONOSITO, t.FAZONOSITO, a.FAZONOSITO "
         "FROM TPARTNEREK p, TTIPUSOK t, TAFATIPUSOK a WHERE p.FNEV = 'Foglalt partner' "
         "AND t.FNEV = 'Foglalt típus' AND a.FNEV = 'Foglalt áfa'");
    const struct {
        const char *label;
        std::function<TfrmEditAbstractItemList *()> open;
        QString name;                                        // a name that is taken
        std::function<void(TfrmEditAbstractItem &)> fill;    // the kind's required rows
        QString unique;                                      // the refusal of a second item of that name
        QString inUse;                                       // the refusal of its delete ("": deleted)
    } kinds[] = {
        {"partner", [] { return NewListWindow<TfrmEditPartnerList>(nullptr); }, "Foglalt partner",
         [](TfrmEditAbstractItem &) {}, "Már van ilyen nevű partner: Foglalt partner",
         "A(z) \"Foglalt partner\" nem törölhető, mert használatban van: 1 törzstétel szállítóként vagy gyártóként."},
        {"group", [] { return NewListWindow<TfrmEditCsoportList>(nullptr); }, "Foglalt csoport",
         [](TfrmEditAbstractItem &) {}, "Már van ilyen nevű csoport: Foglalt csoport",
         "A(z) \"Foglalt csoport\" nem törölhető, mert használatban van: csoporttípusok csoportja."},
        {"type", [] { return NewListWindow<TfrmEditTipusList>(nullptr); }, "Foglalt típus",
         [](TfrmEditAbstractItem &ed) {
             auto &t = dynamic_cast<TfrmEditTipus &>(ed);
             choose(t.csoportCombo(), t.cbo_Csoportok()->findText("Csavarok"));
         },
         "Ebben a csoportban már van ilyen nevű típus: Foglalt típus",
         "A(z) \"Foglalt típus\" nem törölhető, mert használatban van: törzstételek típusa."},
        {"VAT key", [] { return NewListWindow<TfrmEditAfaTipusList>(nullptr); }, "Foglalt áfa",
         [](TfrmEditAbstractItem &ed) { ed.cells().setCell(1, 2, "5"); }, "Már van ilyen nevű ÁFA-típus: Foglalt áfa",
         "A(z) \"Foglalt áfa\" nem törölhető, mert használatban van: törzstételek ÁFA-típusa."},
        {"cost centre", [] { return NewListWindow<TfrmEditKtghList>(nullptr); }, "Foglalt hely",
         [](TfrmEditAbstractItem &) {}, "Már van ilyen nevű költséghely vagy raktár: Foglalt hely", ""},
        {"property", [] { return NewListWindow<TfrmEditTulajdonsagList>(nullptr); }, "Foglalt tulajdonság",
         [](TfrmEditAbstractItem &ed) { choose(dynamic_cast<TfrmEditTulajdonsag &>(ed).tipusCombo(), 1); },
         "Már van ilyen nevű tulajdonság: Foglalt tulajdonság", ""},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.label);
        DialogRecorder rec;
        ListPtr w(k.open());
        const int items = w->List()->Count();
        rec.answer(dialogs::Yes);
        onEditor<TfrmEditAbstractItem>([&](TfrmEditAbstractItem &ed) {
            ed.cells().setCell(1, 1, k.name);
            k.fill(ed);
            ment(ed);
            EXPECT_TRUE(ed.isVisible());   // the editor keeps what was typed
            ASSERT_FALSE(rec.messages().empty());
            EXPECT_EQ(rec.messages().back().caption, "Hiba");
            // The text is compared whole, so none of the server's own wording may remain in it.
            EXPECT_EQ(rec.messages().back().text, k.unique);
            ed.btn_BezarClick();
        });
        w->btn_UjClick();
        // Bezár after the refused save adds nothing to the list.
        EXPECT_EQ(w->List()->Count(), items);

        rec.clear();
        select(*w, rowOfName(*w, k.name));
        rec.answer(dialogs::Yes);
        w->btn_TorolClick();
        // One message when the delete goes through (only the question), two when it is refused.
        ASSERT_EQ(rec.messages().size(), k.inUse.isEmpty() ? 1u : 2u) << rec.texts().join('|').toStdString();
        if (!k.inUse.isEmpty()) {
            EXPECT_EQ(rec.messages()[1].caption, "Figyelem");
            EXPECT_EQ(rec.messages()[1].text, k.inUse);
            EXPECT_GE(rowOfName(*w, k.name), 1);
        } else {
            EXPECT_EQ(rowOfName(*w, k.name), -1);
        }
        // Neither the refused save nor the delete leaves a transaction open on the program's
        // connection.
        EXPECT_FALSE(DM->conDB.inTransaction());
    }
}

// A type change is refused while it breaks a use: a warehouse's stock would
// no longer be reached, the settings' default would name the wrong kind, items
// would name a customer as their supplier. A change that breaks nothing (a
// cost centre's stock reached as a warehouse's) is saved.
TEST_F(MasterDataWindows, ATypeChangeOfWhatIsInUseIsRefused)
{
    addDataInUse();
    // TBEALLIT is emptied and given a single row that names 'Alapraktár' as the default warehouse;
    // FDEFKTGH is set later on that same row.
    exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Alapraktár', 1)");
    exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Üres raktár', 1)");
    exec("DELETE FROM TBEALLIT");
    exec("INSERT INTO TBEALLIT (FDEFRAKTAR) SELECT FAZONOSITO FROM TKOLTSEGHELYEK WHERE FNEV = 'Alapraktár'");
    exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Szabad szállító', 1)");
    // A cost centre holding stock, and one named as the default cost centre.
    exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Teli műhely', 0)");
    exec("INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG) SELECT LPAD(FAZONOSITO, 4, '0') || '000100010001', "
         "'MOZGO-1', 3 FROM TKOLTSEGHELYEK WHERE FNEV = 'Teli műhely'");
    exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Alapműhely', 0)");
    exec("UPDATE TBEALLIT SET FDEFKTGH = (SELECT FAZONOSITO FROM TKOLTSEGHELYEK WHERE FNEV = 'Alapműhely')");
    // from and to are the stored type codes before and after the change. to is also the index
    // chosen in the type drop-down.
    const struct {
        const char *label;
        std::function<TfrmEditAbstractItemList *()> open;
        QString name;
        QString table;
        int from, to;
        QString refusal;   // "": the change is saved
    } cases[] = {
        {"warehouse with stock", [] { return NewListWindow<TfrmEditKtghList>(nullptr); }, "Teli raktár",
         "TKOLTSEGHELYEK", 1, 0,
         "A(z) \"Teli raktár\" típusa nem változtatható meg, mert használatban van: 1 készletsor."},
        {"default warehouse", [] { return NewListWindow<TfrmEditKtghList>(nullptr); }, "Alapraktár",
         "TKOLTSEGHELYEK", 1, 0,
         "A(z) \"Alapraktár\" típusa nem változtatható meg, mert használatban van: a beállítások "
         "alapértelmezett raktára."},
        {"unused warehouse", [] { return NewListWindow<TfrmEditKtghList>(nullptr); }, "Üres raktár",
         "TKOLTSEGHELYEK", 1, 0, ""},
        {"cost centre with stock to warehouse", [] { return NewListWindow<TfrmEditKtghList>(nullptr); },
         "Teli műhely", "TKOLTSEGHELYEK", 0, 1, ""},
        {"default cost centre to warehouse", [] { return NewListWindow<TfrmEditKtghList>(nullptr); }, "Alapműhely",
         "TKOLTSEGHELYEK", 0, 1,
         "A(z) \"Alapműhely\" típusa nem változtatható meg, mert használatban van: a beállítások "
         "alapértelmezett költséghelye."},
        {"supplier of an item to customer", [] { return NewListWindow<TfrmEditPartnerList>(nullptr); },
         "Gyártó Zrt.", "TPARTNEREK", 1, 2,
         "A(z) \"Gyártó Zrt.\" típusa nem változtatható meg, mert használatban van: 1 törzstétel szállítóként "
         "vagy gyártóként."},
        {"supplier of an item to both", [] { return NewListWindow<TfrmEditPartnerList>(nullptr); }, "Gyártó Zrt.",
         "TPARTNEREK", 1, 0, ""},
        {"unused supplier to customer", [] { return NewListWindow<TfrmEditPartnerList>(nullptr); },
         "Szabad szállító", "TPARTNEREK", 1, 2, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QString typeOf = QStringLiteral("SELECT FTIPUS FROM %1 WHERE FNEV = '%2'").arg(c.table, c.name);
        // count reads the integer FTIPUS here, so it also serves to check the stored type code.
        ASSERT_EQ(count(typeOf), c.from);
        DialogRecorder rec;
        ListPtr w(c.open());
        select(*w, rowOfName(*w, c.name));
        rec.answer(dialogs::Yes);
        onEditor<TfrmEditAbstractItem>([&](TfrmEditAbstractItem &ed) {
            // The editor's first grid drop-down is taken as its type drop-down. value(0) gives
            // nullptr when there is none, and the ASSERT catches that.
            GridCellCombo *tipus = ed.findChildren<GridCellCombo *>().value(0);
            ASSERT_NE(tipus, nullptr);
            choose(tipus, c.to);
            ment(ed);
            // A change that is to be saved needs no further check inside the editor.
            if (c.refusal.isEmpty())
                return;
            EXPECT_TRUE(ed.isVisible());
            ASSERT_FALSE(rec.messages().empty());
            EXPECT_EQ(rec.messages().back().caption, "Hiba");
            EXPECT_EQ(rec.messages().back().text, c.refusal);
            ed.btn_BezarClick();
        });
        w->btn_SzerkClick();
        // The database holds the new type only when no refusal was expected; otherwise the old one
        // stays.
        EXPECT_EQ(count(typeOf), c.refusal.isEmpty() ? c.to : c.from);
        EXPECT_FALSE(DM->conDB.inTransaction());
    }
    // TBEALLIT is emptied again so its defaults do not reach later tests.
    exec("DELETE FROM TBEALLIT");
}

// The type change is asked ("Frissít") holding no transaction; meanwhile
// another program's work starts to rely on the old type and commits. The
// check runs again after the question, in the transaction that writes: the
// change is refused naming the new use, the type stays.
TEST_F(MasterDataWindows, ATypeChangeAskedWhileAUseBeginsIsRefusedAfterTheQuestion)
{
    addDataInUse();
    exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Kérdezett raktár', 1)");
    exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Kérdezett szállító', 1)");
    // Subquery text giving the asked warehouse's id, used in the settings update below.
    const QString place = QStringLiteral("(SELECT FAZONOSITO FROM TKOLTSEGHELYEK WHERE FNEV = 'Kérdezett raktár')");
    db::Connection other;
    s_db->connect(other);
    const struct {
        const char *label;
        std::function<TfrmEditAbstractItemList *()> open;
        QString name;
        QString table;
        QString use;       // what the other program commits while the question shows
        QString undo;
        QString refusal;
    } cases[] = {
        {"a warehouse that gets stock", [] { return NewListWindow<TfrmEditKtghList>(nullptr); }, "Kérdezett raktár",
         "TKOLTSEGHELYEK",
         "INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG) SELECT LPAD(FAZONOSITO, 4, '0') || '000100010001', "
         "'MOZGO-1', 2 FROM TKOLTSEGHELYEK WHERE FNEV = 'Kérdezett raktár'",
         "DELETE FROM TKESZLET WHERE FKTGH STARTING WITH (SELECT LPAD(FAZONOSITO, 4, '0') FROM TKOLTSEGHELYEK "
         "WHERE FNEV = 'Kérdezett raktár')",
         "A(z) \"Kérdezett raktár\" típusa nem változtatható meg, mert használatban van: 1 készletsor."},
        {"a warehouse that becomes the settings' default", [] { return NewListWindow<TfrmEditKtghList>(nullptr); },
         "Kérdezett raktár", "TKOLTSEGHELYEK", "UPDATE TBEALLIT SET FDEFRAKTAR = " + place,
         "UPDATE TBEALLIT SET FDEFRAKTAR = NULL",
         "A(z) \"Kérdezett raktár\" típusa nem változtatható meg, mert használatban van: a beállítások "
         "alapértelmezett raktára."},
        {"a supplier an item comes to name", [] { return NewListWindow<TfrmEditPartnerList>(nullptr); },
         "Kérdezett szállító", "TPARTNEREK",
         "UPDATE TTORZS SET FBESZALLITO = (SELECT FAZONOSITO FROM TPARTNEREK WHERE FNEV = 'Kérdezett szállító') "
         "WHERE FRAKTKOD = 'MOZGO-1'",
         "UPDATE TTORZS SET FBESZALLITO = (SELECT FAZONOSITO FROM TPARTNEREK WHERE FNEV = 'Gyártó Zrt.') "
         "WHERE FRAKTKOD = 'MOZGO-1'",
         "A(z) \"Kérdezett szállító\" típusa nem változtatható meg, mert használatban van: 1 törzstétel "
         "szállítóként vagy gyártóként."},
    };
    // A single settings row with no defaults, so each UPDATE of TBEALLIT sets exactly one row.
    exec("DELETE FROM TBEALLIT");
    exec("INSERT INTO TBEALLIT (FCEGNEV) VALUES ('Cég')");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QString typeOf = QStringLiteral("SELECT FTIPUS FROM %1 WHERE FNEV = '%2'").arg(c.table, c.name);
        ASSERT_EQ(count(typeOf), 1);
        DialogRecorder rec;
        // Runs while the "Frissít" question is shown: the program holds no transaction then, and
        // the other connection commits the new use.
        rec.whileShown([&](const dialogs::MessageRequest &m) {
            if (m.caption != "Frissít")
                return;
            EXPECT_FALSE(DM->conDB.inTransaction());   // the question holds nothing
            other.executeImmediate(c.use);
        });
        ListPtr w(c.open());
        select(*w, rowOfName(*w, c.name));
        rec.answer(dialogs::Yes);
        onEditor<TfrmEditAbstractItem>([&](TfrmEditAbstractItem &ed) {
            // Partners are moved to type 2 and places to type 0, and each move is a change the
            // committed use forbids.
            choose(ed.findChildren<GridCellCombo *>().value(0), c.table == "TPARTNEREK" ? 2 : 0);
            ment(ed);
            EXPECT_TRUE(ed.isVisible());
            // Two messages: the question, then the refusal found by the check that runs again
            // after it.
            ASSERT_EQ(rec.messages().size(), 2u) << rec.texts().join("|").toStdString();
            EXPECT_EQ(rec.messages()[0].caption, "Frissít");
            EXPECT_EQ(rec.messages()[1].caption, "Hiba");
            EXPECT_EQ(rec.messages()[1].text, c.refusal);
            ed.btn_BezarClick();
        });
        w->btn_SzerkClick();
        EXPECT_EQ(count(typeOf), 1);
        EXPECT_FALSE(DM->conDB.inTransaction());
        // Undoes the use so the next case starts from the same data.
        exec(c.undo);
    }
    exec("DELETE FROM TBEALLIT");
}

// While a group's or a type's "Frissít" question shows (its box runs an event
// loop), another program books stock: nothing is held for the question, so
// its write goes through at once; the save then goes on.
TEST_F(MasterDataWindows, StockWrittenWhileAGroupOrTypeQuestionShowsGoesThroughAtOnce)
{
    exec("INSERT INTO TCSOPORTOK (FNEV, FLEIRAS, FFUNKCIO) VALUES ('Kérdezett csoport', '', 0)");
    exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT, FLEIRAS) SELECT 'Kérdezett típus', FAZONOSITO, '' FROM TCSOPORTOK "
         "WHERE FNEV = 'Kérdezett csoport'");
    db::Connection other;
    s_db->connect(other);
    const struct {
        const char *label;
        std::function<TfrmEditAbstractItemList *()> open;
        QString name;
    } cases[] = {
        {"group", [] { return NewListWindow<TfrmEditCsoportList>(nullptr); }, "Kérdezett csoport"},
        {"type", [] { return NewListWindow<TfrmEditTipusList>(nullptr); }, "Kérdezett típus"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QString writeError = QStringLiteral("not written");
        DialogRecorder rec;
        // The hook runs a nested event loop as a real box would, then books stock on the other
        // connection in its own transaction. writeError ends up empty only when that commit
        // succeeds.
        rec.whileShown([&](const dialogs::MessageRequest &m) {
            if (m.caption != "Frissít")
                return;
            QEventLoop loop;   // as a message box does
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
            loop.exec();
            try {
                db::Transaction booking(other, 1);
                other.executeImmediate("INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG, FERTEK) VALUES "
                                       "('0001000100010001', 'KERDES', 2, 20)");
                booking.commit();
                writeError.clear();
            } catch (const db::Error &e) {
                writeError = e.message();
            }
        });
        ListPtr w(c.open());
        ASSERT_GT(rowOfName(*w, c.name), 0);
        select(*w, rowOfName(*w, c.name));
        rec.answer(dialogs::Yes);
        onEditor<TfrmEditAbstractItem>([&](TfrmEditAbstractItem &ed) {
            ASSERT_TRUE(ed.findChild<QPushButton *>("btn_Ment")->isEnabled());
            ment(ed);
            // The save goes on after the question and closes the editor, with the question as its
            // only message.
            EXPECT_FALSE(ed.isVisible());
            EXPECT_EQ(rec.texts().size(), 1) << rec.texts().join("|").toStdString();
        });
        w->btn_SzerkClick();
        EXPECT_EQ(writeError, QString());
        EXPECT_EQ(count("SELECT COUNT(*) FROM TKESZLET WHERE FANYAGKOD = 'KERDES'"), 1);
        // The booked row is removed so the next case can insert it again.
        exec("DELETE FROM TKESZLET WHERE FANYAGKOD = 'KERDES'");
    }
}

// A place nobody uses is renamed while another program's movement into
// another place is in flight: the rename waits for nothing and is saved.
TEST_F(MasterDataWindows, APlaceNobodyUsesIsRenamedWhileAMovementElsewhereIsInFlight)
{
    exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Csendes raktár', 1)");
    exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Forgalmas raktár', 1)");
    // A short master-data lock timeout, so a save that did wait would fail quickly. It is set back
    // to 10 at the end.
    SetMasterDataLockTimeout(1);
    db::Connection other;
    s_db->connect(other);
    // The other connection's transaction stays open across the rename and is rolled back
    // afterwards.
    db::Transaction movement(other);
    // Its stock row taken and booked into, not committed.
    other.executeImmediate("INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG, FERTEK) SELECT LPAD(FAZONOSITO, 4, "
                           "'0') || '000100010001', 'MOZGO', 2, 20 FROM TKOLTSEGHELYEK WHERE FNEV = 'Forgalmas raktár'");

    DialogRecorder rec;
    ListPtr w(NewListWindow<TfrmEditKtghList>(nullptr));
    select(*w, rowOfName(*w, "Csendes raktár"));
    rec.answer(dialogs::Yes);
    onEditor<TfrmEditAbstractItem>([&](TfrmEditAbstractItem &ed) {
        ed.cells().setCell(1, 1, "Csendes raktár 2");
        ment(ed);
        EXPECT_FALSE(ed.isVisible());
        // Only the save question was shown, so no lock wait ended in an error.
        EXPECT_EQ(rec.texts().size(), 1) << rec.texts().join("|").toStdString();
    });
    w->btn_SzerkClick();
    movement.rollback();
    SetMasterDataLockTimeout(10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TKOLTSEGHELYEK WHERE FNEV = 'Csendes raktár 2'"), 1);
}

// A save that meets a row another user's transaction holds gives up at the
// lock timeout with a message; nothing is written and the editor stays open.
TEST_F(MasterDataWindows, ASaveMeetingAHeldRowEndsAtTheTimeoutWithTheMessage)
{
    exec("INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('Zárolt áfa', 18)");
    // The short timeout makes the wait on the held row end quickly.
    SetMasterDataLockTimeout(1);
    db::Connection other;
    s_db->connect(other);
    db::Transaction holder(other);
    // The uncommitted update keeps the row held by the other transaction until its rollback.
    other.executeImmediate("UPDATE TAFATIPUSOK SET FAFA = 19 WHERE FNEV = 'Zárolt áfa'");

    DialogRecorder rec;
    ListPtr w(NewListWindow<TfrmEditAfaTipusList>(nullptr));
    select(*w, rowOfName(*w, "Zárolt áfa"));
    rec.answer(dialogs::Yes);
    onEditor<TfrmEditAbstractItem>([&](TfrmEditAbstractItem &ed) {
        ed.cells().setCell(1, 2, "20");
        ment(ed);
        EXPECT_TRUE(ed.isVisible());
        ASSERT_EQ(rec.messages().size(), 2u);
        EXPECT_EQ(rec.messages()[0].caption, "Frissít");
        EXPECT_EQ(rec.messages()[1].caption, "Hiba");
        EXPECT_EQ(rec.messages()[1].text, "A(z) \"Zárolt áfa\" tételt éppen más felhasználó módosítja, ezért most "
                                          "nem menthető. Próbálja újra később.");
        ed.btn_BezarClick();
    });
    w->btn_SzerkClick();
    // The timed-out save leaves no transaction open.
    EXPECT_FALSE(DM->conDB.inTransaction());

    // A delete meets the same.
    rec.clear();
    select(*w, rowOfName(*w, "Zárolt áfa"));
    rec.answer(dialogs::Yes);
    w->btn_TorolClick();
    ASSERT_EQ(rec.messages().size(), 2u);
    EXPECT_EQ(rec.messages()[1].text, "A(z) \"Zárolt áfa\" tételt éppen más felhasználó módosítja, ezért most "
                                      "nem törölhető. Próbálja újra később.");
    holder.rollback();
    // After the rollback the rate is still 18, so neither the save nor the delete wrote anything.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TAFATIPUSOK WHERE FNEV = 'Zárolt áfa' AND FAFA = 18"), 1);
    SetMasterDataLockTimeout(10);
}

TEST_F(MasterDataWindows, AFailedSaveKeepsTheEditorOpenWithItsValues)
{
    exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Foglalt név', 0)");
    DialogRecorder rec;
    ListPtr w(NewListWindow<TfrmEditPartnerList>(nullptr));
    const int before = w->List()->Count();
    rec.answer(dialogs::Yes);   // the first save, of a name that is taken
    rec.answer(dialogs::Yes);   // the second
    onEditor<TfrmEditPartner>([&rec](TfrmEditPartner &ed) {
        // The name cell's editor takes no more than its column holds.
        std::unique_ptr<QWidget> cellEditor(ed.grid()->itemDelegate()->createEditor(
            ed.grid()->viewport(), QStyleOptionViewItem(), ed.grid()->model()->index(0, 1)));
        // The delegate's editor for model row 0, column 1 (the name's value cell) must be a
        // QLineEdit with a validator.
        auto *line = qobject_cast<QLineEdit *>(cellEditor.get());
        ASSERT_TRUE(line && line->validator());
        QString tooLong(101, QLatin1Char('x'));
        int pos = 0;
        // 101 characters are refused while typing, in line with the 100-character limit that Ment
        // reports below.
        EXPECT_EQ(line->validator()->validate(tooLong, pos), QValidator::Invalid);

        // A longer text that reached the cell another way is refused by "Ment".
        ed.cells().setCell(1, 1, QString(300, QLatin1Char('x')));
        ed.cells().setCell(1, 5, "Szeged");
        ment(ed);
        // The length check comes before the save question, so neither queued Yes is used here.
        EXPECT_TRUE(ed.isVisible());
        EXPECT_EQ(rec.messages().back().caption, "Ellenőrzés");
        EXPECT_TRUE(rec.texts().last().contains("legfeljebb 100 karakter")) << rec.texts().last().toStdString();

        // The server refuses a name that is taken: its message, the editor keeps what was typed.
        ed.cells().setCell(1, 1, "Foglalt név");
        ment(ed);
        EXPECT_TRUE(ed.isVisible());
        EXPECT_EQ(rec.messages().back().caption, "Hiba");
        EXPECT_EQ(rec.messages().back().text, "Már van ilyen nevű partner: Foglalt név");
        EXPECT_EQ(ed.cells().cell(1, 1), "Foglalt név");
        EXPECT_EQ(ed.cells().cell(1, 5), "Szeged");
        // The item stays unsaved with id "0", so the next save still inserts a new row.
        EXPECT_EQ(ed.Item()->Id, "0");

        ed.cells().setCell(1, 1, "Szabad név");
        ment(ed);
        // The second queued Yes lets this save through, and the editor closes accepted.
        EXPECT_EQ(ed.result(), QDialog::Accepted);
    });
    w->btn_UjClick();
    EXPECT_EQ(w->List()->Count(), before + 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TPARTNEREK WHERE FNEV = 'Szabad név' AND FTELEPULES = 'Szeged'"), 1);
    EXPECT_FALSE(DM->conDB.inTransaction());
}

TEST_F(MasterDataWindows, AnOpenDropDownsChoiceIsSavedByMent)
{
    DialogRecorder rec;
    ListPtr w(NewListWindow<TfrmEditKtghList>(nullptr));
    rec.answer(dialogs::Yes);
    onEditor<TfrmEditKtgh>([](TfrmEditKtgh &ed) {
        ed.cells().setCell(1, 1, "Legördülős raktár");
        // The drop-down is opened and its index changed without leaving it, so Ment has to take
        // the choice from the open drop-down.
        ed.tipusCombo()->open();
        ed.cbo_KtghTipus()->setCurrentIndex(1);   // still open when "Ment" is pressed
        ment(ed);
    });
    w->btn_UjClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TKOLTSEGHELYEK WHERE FNEV = 'Legördülős raktár' AND FTIPUS = 1"), 1);
}

// The editors that lay a drop-down over a value cell.
const std::vector<std::pair<const char *, std::function<TfrmEditAbstractItemList *()>>> &listsWithCellDropDowns()
{
    // Five list windows whose editors lay a drop-down over a cell; the tests below assert that
    // each editor has at least one.
    static const std::vector<std::pair<const char *, std::function<TfrmEditAbstractItemList *()>>> lists{
        {"partner", [] { return NewListWindow<TfrmEditPartnerList>(nullptr); }},
        {"csoport", [] { return NewListWindow<TfrmEditCsoportList>(nullptr); }},
        {"tipus", [] { return NewListWindow<TfrmEditTipusList>(nullptr); }},
        {"ktgh", [] { return NewListWindow<TfrmEditKtghList>(nullptr); }},
        {"tulajdonsag", [] { return NewListWindow<TfrmEditTulajdonsagList>(nullptr); }},
    };
    return lists;
}

// Moves onto a drop-down's value cell by keyboard: the drop-down opens there.
QComboBox *enterCellDropDown(TfrmEditAbstractItem &ed, GridCellCombo *cell)
{
    // The grid gets the focus, and its current cell is set to the drop-down's row in column 0;
    // grid rows are one lower than gridRow(), hence the - 1. Right then moves into the value
    // column.
    ed.grid()->setFocus();
    ed.grid()->setCurrentCell(cell->gridRow() - 1, 0);
    QTest::keyClick(ed.grid(), Qt::Key_Right);
    return cell->combo();
}

// The drop-down laid over a cell is left by one Tab or Shift+Tab for the
// control after or before the grid, its choice handed over as from a cell
// editor, in every editor that has one; from its dropped-down list, too, the
// entry highlighted there being the choice.
TEST_F(MasterDataWindows, OneTabLeavesACellDropDownWithItsChoice)
{
    // Every list, both with and without the popup dropped down, and both Tab and Shift+Tab, each
    // paired with the widget that must get the focus.
    for (const auto &[label, open] : listsWithCellDropDowns())
    for (const bool dropped : {false, true})
    for (const auto &[key, next] : {std::pair{Qt::Key_Tab, "btn_Ment"}, {Qt::Key_Backtab, "btn_Bezar"}}) {
        SCOPED_TRACE(std::string(label) + " " + next + (dropped ? " from the list" : ""));
        DialogRecorder rec;
        ListPtr w(open());
        bool walked = false;
        // key and next are copied into the capture by name, because structured bindings cannot be
        // captured directly before C++20.
        onEditor<TfrmEditAbstractItem>([&walked, dropped, key = key, next = next](TfrmEditAbstractItem &ed) {
            QApplication::setActiveWindow(&ed);
            const QList<GridCellCombo *> cells = ed.findChildren<GridCellCombo *>();
            ASSERT_FALSE(cells.isEmpty());
            for (GridCellCombo *cell : cells) {
                SCOPED_TRACE(cell->combo()->objectName().toStdString());
                QComboBox *combo = enterCellDropDown(ed, cell);
                ASSERT_EQ(QApplication::focusWidget(), combo);
                // Steps down unless the last entry is current, then up, so with two or more
                // entries the choice always differs from the current one.
                const Qt::Key step = combo->currentIndex() + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up;
                QString chosen;
                if (dropped) {
                    const int before = combo->currentIndex();
                    // Alt+Down drops the list down. A key pressed in the list only moves the
                    // highlight, which is then read as the choice.
                    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
                    ASSERT_TRUE(combo->view()->isVisible());
                    QTest::keyClick(combo->view(), step);
                    chosen = combo->view()->currentIndex().data().toString();
                    ASSERT_EQ(combo->currentIndex(), before);   // only highlighted so far
                    // Shift goes with Backtab, as a real keyboard sends it.
                    QTest::keyClick(combo->view(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                    EXPECT_FALSE(combo->view()->isVisible());
                } else {
                    QTest::keyClick(combo, step);
                    chosen = combo->currentText();
                    QTest::keyClick(combo, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                }
                EXPECT_EQ(QApplication::focusWidget(), ed.findChild<QWidget *>(next));
                EXPECT_TRUE(combo->isHidden());
                // Compared trimmed, so only the chosen text counts and not any padding around it.
                EXPECT_EQ(ed.cells().cell(1, cell->gridRow()).trimmed(), chosen.trimmed());
            }
            walked = true;
            ed.btn_BezarClick();
        });
        w->btn_UjClick();
        EXPECT_TRUE(walked);
        // No message at all: Tab moved on without any save question or error.
        EXPECT_TRUE(rec.messages().empty());
    }
}

// Escape in a drop-down laid over a cell gives up that cell's edit only, as
// in a text cell: the editor stays open, the cell keeps its value and the
// other cells what was typed in them; a second Escape closes the editor.
TEST_F(MasterDataWindows, EscapeInACellDropDownCancelsOnlyThatCell)
{
    for (const auto &[label, open] : listsWithCellDropDowns()) {
        SCOPED_TRACE(label);
        DialogRecorder rec;
        ListPtr w(open());
        bool walked = false;
        onEditor<TfrmEditAbstractItem>([&walked](TfrmEditAbstractItem &ed) {
            QApplication::setActiveWindow(&ed);
            const QString typed = QStringLiteral("Gépelt, nem mentett");   // the name, not yet saved
            ed.cells().setCell(1, 1, typed);
            const QList<GridCellCombo *> cells = ed.findChildren<GridCellCombo *>();
            ASSERT_FALSE(cells.isEmpty());
            for (GridCellCombo *cell : cells) {
                SCOPED_TRACE(cell->combo()->objectName().toStdString());
                const QString before = ed.cells().cell(1, cell->gridRow());
                QComboBox *combo = enterCellDropDown(ed, cell);
                ASSERT_EQ(QApplication::focusWidget(), combo);
                // Changes the drop-down's choice first, so that Escape has an edit to give up.
                QTest::keyClick(combo, combo->currentIndex() + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
                QTest::keyClick(combo, Qt::Key_Escape);
                ASSERT_TRUE(ed.isVisible());
                EXPECT_TRUE(combo->isHidden());
                EXPECT_EQ(QApplication::focusWidget(), ed.grid());
                EXPECT_EQ(ed.cells().cell(1, cell->gridRow()), before);
                EXPECT_EQ(ed.cells().cell(1, 1), typed);
            }
            // With no edit open, Escape on the grid closes the editor without asking anything.
            QTest::keyClick(ed.grid(), Qt::Key_Escape);
            EXPECT_FALSE(ed.isVisible());
            walked = true;
        });
        w->btn_UjClick();
        EXPECT_TRUE(walked);
        EXPECT_TRUE(rec.messages().empty());
    }
}

TEST_F(MasterDataWindows, AListOpensWithoutACurrentRowAndItsCaptionsFit)
{
    exec("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Első csoport', 0)");
    DialogRecorder rec;
    ListPtr w(NewListWindow<TfrmEditCsoportList>(nullptr));
    w->show();
    ASSERT_GT(w->List()->Count(), 0);
    // Sent by hand because the window is not made active. The grid's first focus must leave the
    // current row at 0, the header row, so no item is current.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);   // the grid has the focus when the window opens
    QApplication::sendEvent(w->grid(), &focusIn);
    EXPECT_EQ(w->cells().currentRow(), 0);
    w->btn_TorolClick();
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.texts().last(), "Nem jelölt ki elemet!");

    // Each button is at least as wide as its size hint, so no caption is cut.
    for (const QPushButton *b : w->findChildren<QPushButton *>())
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
}

TEST_F(MasterDataWindows, SelectionModeHandsTheChoiceBackThroughTheCombo)
{
    exec("INSERT INTO TAFATIPUSOK (FAZONOSITO, FNEV, FAFA) VALUES (0, 'Alap', 27)");
    exec("INSERT INTO TAFATIPUSOK (FAZONOSITO, FNEV, FAFA) VALUES (0, 'Kedvezményes 5', 5)");
    const QString alap = text("SELECT FAZONOSITO FROM TAFATIPUSOK WHERE FNEV = 'Alap'");
    const QString kedv = text("SELECT FAZONOSITO FROM TAFATIPUSOK WHERE FNEV = 'Kedvezményes 5'");
    DialogRecorder rec;
    auto list = std::make_shared<TAfaTipusokList>();
    list->LoadFromDB(DM->stmt("tAfaTipusok"));
    QComboBox combo;
    ComboIdAdapter adapter(&combo);
    list->FillCombo(adapter);
    // The combo starts on 'Alap', and the picker is expected to show that item as its current row.
    list->SelectById(adapter, alap);

    // "Kiválaszt" takes the clicked row.
    {
        QPointer<TfrmEditAbstractItemList> w = new TfrmEditAfaTipusList(nullptr);
        // Selection mode needs a combo: opening with none throws ECoreError, and the same window
        // is then opened properly.
        EXPECT_THROW(w->OpenList(list, nullptr), ECoreError);
        w->OpenList(list, &combo);
        EXPECT_TRUE(w->SharedList());
        ASSERT_TRUE(w->cells().rowItem(w->cells().currentRow()));
        EXPECT_EQ(w->cells().rowItem(w->cells().currentRow())->Id, alap);
        select(*w, rowOfName(*w, "Kedvezményes 5"));
        // Kiválaszt writes the chosen row into the combo and makes the window free itself.
        w->btn_KivalasztClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());   // the window freed itself
        ASSERT_GE(combo.currentIndex(), 0);
        EXPECT_EQ(ComboItem(&combo, combo.currentIndex())->Id, kedv);
    }
    // "Bezár" brings back the choice the combo had when the window opened;
    // an item created meanwhile reaches the caller's list and the combo.
    {
        QPointer<TfrmEditAbstractItemList> w = new TfrmEditAfaTipusList(nullptr);
        w->OpenList(list, &combo);
        const int before = list->Count();
        rec.answer(dialogs::Yes);
        onEditor<TfrmEditAbstractItem>([](TfrmEditAbstractItem &ed) {
            ed.cells().setCell(1, 1, "Nulla");
            ed.cells().setCell(1, 2, "0");
            ment(ed);
        });
        w->btn_UjClick();
        // The new item is added to the caller's own list, the one the picker shares.
        EXPECT_EQ(list->Count(), before + 1);
        w->btn_BezarClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());   // the window freed itself
        EXPECT_EQ(combo.count(), before + 1);
        ASSERT_GE(combo.currentIndex(), 0);
        // The combo's choice is 'Kedvezményes 5', the one it held when this window opened, and not
        // the new item.
        EXPECT_EQ(ComboItem(&combo, combo.currentIndex())->Id, kedv);
        EXPECT_GE(combo.findText("Nulla"), 0);
    }
    // "Kiválaszt" without a current item keeps the window open.
    {
        // With no combo choice, the picker opens without a current item.
        combo.setCurrentIndex(-1);
        QPointer<TfrmEditAbstractItemList> w = new TfrmEditAfaTipusList(nullptr);
        w->OpenList(list, &combo);
        w->btn_KivalasztClick();
        EXPECT_EQ(rec.texts().last(), "Nem jelölt ki a listából elemet!");
        ASSERT_FALSE(w.isNull());
        w->close();
        // Closing the window with close() keeps the combo's empty choice.
        EXPECT_EQ(combo.currentIndex(), -1);
    }
}

// "Frissít" whose read fails (the connection ended) keeps the list it had,
// says that it is not current and leaves no row chosen: "Töröl" then deletes
// nothing, and "Bezár" hands the caller's combo its entries back. A row chosen
// from that list is deleted only after the list has been read again.
TEST_F(MasterDataWindows, ARefreshThatFailsKeepsTheListAndDeletesNothing)
{
    exec("INSERT INTO TCSOPORTOK (FNEV, FLEIRAS, FFUNKCIO) VALUES ('DELCS1', '', 0)");
    exec("INSERT INTO TCSOPORTOK (FNEV, FLEIRAS, FFUNKCIO) VALUES ('DELCS2', '', 0)");
    const auto groups = [] { return count("SELECT COUNT(*) FROM TCSOPORTOK WHERE FNEV STARTING WITH 'DELCS'"); };
    // Ends the program's connection from the server side, so its next statement fails.
    const auto endConnection = [] { s_db->killAttachment(TestDatabase::attachmentId(DM->conDB)); };
    DialogRecorder rec;
    QComboBox combo;
    const auto list = listInCombo<TCsoportList>("tCsoportok", combo);
    const int entries = combo.count();
    // At least 'Csavarok' and the two DELCS groups.
    ASSERT_GE(entries, 3);

    QPointer<TfrmEditAbstractItemList> w = new TfrmEditCsoportList(nullptr);
    w->OpenList(list, &combo);
    // The label that says the list is not current; it stays hidden while the list is current.
    auto *note = w->findChild<QLabel *>("lbl_NemFriss");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isHidden());
    select(*w, rowOfName(*w, "DELCS2"));
    ASSERT_TRUE(w->CurrentItem());

    endConnection();
    w->findChild<QPushButton *>("btn_Frissit")->click();
    ASSERT_EQ(rec.texts().size(), 1);
    // The list still has one item per combo entry, because the failed read kept what it had.
    EXPECT_EQ(list->Count(), entries);
    EXPECT_GE(rowOfName(*w, "DELCS2"), 1);
    EXPECT_FALSE(w->ListCurrent());
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), ReadState::NoteText());

    rec.clear();
    rec.answer(dialogs::Yes);
    w->btn_TorolClick();
    // The row chosen before the failed refresh is no longer current, so Töröl asks nothing and
    // deletes nothing.
    EXPECT_EQ(rec.texts(), QStringList{"Nem jelölt ki elemet!"});
    EXPECT_EQ(groups(), 2);

    // Chosen again in the list that is not current: read first, then deleted.
    select(*w, rowOfName(*w, "DELCS1"));
    rec.clear();
    rec.answer(dialogs::Yes);
    // Choosing a row again makes Töröl read the list first and then delete. The only message is
    // the question.
    w->btn_TorolClick();
    EXPECT_EQ(rec.texts(), QStringList{"Törli a kijelölt elemet \"DELCS1\"?"});
    EXPECT_EQ(groups(), 1);
    EXPECT_TRUE(w->ListCurrent());
    EXPECT_TRUE(note->isHidden());
    EXPECT_EQ(rowOfName(*w, "DELCS1"), -1);

    // A deleted row is not offered again.
    rec.clear();
    // The deleted row is no longer current, so nothing is offered for deleting.
    w->btn_TorolClick();
    EXPECT_EQ(rec.texts(), QStringList{"Nem jelölt ki elemet!"});

    w->btn_BezarClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    // Bezár hands the combo the list as it now stands: DELCS1 is gone and the other entries are
    // kept.
    EXPECT_EQ(combo.count(), entries - 1);
    EXPECT_GE(combo.findText("DELCS2"), 0);
    EXPECT_GE(combo.findText("Csavarok"), 0);
    // Both test groups are removed so later tests do not meet them.
    exec("DELETE FROM TCSOPORTOK WHERE FNEV STARTING WITH 'DELCS'");
}

TEST_F(MasterDataWindows, ExportChoosesTheFileKindByItsExtension)
{
    exec("INSERT INTO TKOLTSEGHELYEK (FAZONOSITO, FNEV, FTIPUS) VALUES (0, 'Főraktár', 1)");
    QTemporaryDir dir;
    DialogRecorder rec;
    ListPtr w(NewListWindow<TfrmEditKtghList>(nullptr));
    const QString xls = dir.filePath("lista.XLS");
    const QString htm = dir.filePath("lista.htm");
    const QString html = dir.filePath("lista.html");
    // Three file names are queued for three save dialogs, one for each Ment click.
    rec.file(xls);
    rec.file(htm);
    rec.file(html);
    w->btn_MentClick();
    w->btn_MentClick();
    w->btn_MentClick();
    ASSERT_EQ(rec.fileRequests().size(), 3u);
    EXPECT_EQ(rec.fileRequests().front().caption, "Mentés mint...");

    QFile sheet(xls);
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    const QByteArray bytes = sheet.readAll();
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("0908")));
    // latin2::encode gives an optional; the caption and the name must be found in the sheet in
    // that encoding.
    EXPECT_TRUE(bytes.contains(*latin2::encode("Költséghely lista")));
    EXPECT_TRUE(bytes.contains(*latin2::encode("Főraktár")));

    // The .htm name writes nothing and shows the message about an unknown file kind.
    EXPECT_FALSE(QFile::exists(htm));
    EXPECT_TRUE(rec.texts().last().startsWith("Ismeretlen fájltípus"));

    QFile page(html);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray pageBytes = page.readAll();
    EXPECT_TRUE(pageBytes.contains("<h1>" + *latin2::encode("Költséghely lista") + "</h1>"));
    EXPECT_TRUE(pageBytes.contains("<td>" + *latin2::encode("Főraktár") + "</td>"));
    // Type 1 of the inserted place appears as 'Raktár' in the page.
    EXPECT_TRUE(pageBytes.contains("<td>" + *latin2::encode("Raktár") + "</td>"));
}

} // namespace

// QApplication is built first, because the windows need it. It also takes Qt's own options out of
// argv before gtest parses the rest.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
