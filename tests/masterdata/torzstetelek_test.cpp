// The master item window: editing, pictures, components, search and picking.

#include "core/formmessage.h"
#include "core/masterdatalock.h"
#include "core/torzskep.h"
#include "masterdata/frmtorzstetelek.h"
#include "masterdata/itempicker.h"
#include "masterdata/tablegridview.h"
#include "masterdata_support.h"
#include "platform/clock.h"
#include "support/endconnection.h"
#include "support/filemode.h"
#include "support/modaldialogs.h"
#include "support/recordingdialogs.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

namespace {

class TorzsTetelek : public ItemWindowDb {
protected:
    static void SetUpTestSuite()
    {
        ItemWindowDb::SetUpTestSuite();
        // Ids come from the generators: 1, 2 in insertion order.
        exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Szállító Kft', 1)");
        exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Gyártó Zrt', 0)");
        exec("INSERT INTO TCSOPORTOK (FNEV, FLEIRAS, FFUNKCIO) VALUES ('Csavarok', '', 0)");
        exec("INSERT INTO TCSOPORTOK (FNEV, FLEIRAS, FFUNKCIO) VALUES ('Készletek', '', 2)");
        exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT, FLEIRAS) VALUES ('M6', 1, '')");
        exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT, FLEIRAS) VALUES ('Doboz', 2, '')");
        exec("INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('27%', 27)");
        exec("INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS, FLEIRAS) VALUES ('Szín', 1, '')");
        exec("INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS, FLEIRAS) VALUES ('Hossz', 3, '')");
        exec("INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS, FLEIRAS) VALUES ('Darab', 2, '')");
    }

    static void insertItem(const char *code, const char *name)
    {
        exec(QStringLiteral("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS, "
                            "FDEFBESZAR, FDEFELADAR, FMINKESZLET, FBESZIDO, FEGYSEG) VALUES ('%1', '%1', '%2', 1, 2, "
                            "1, 1, 10, 12, 5, 0, 'DB')")
                 .arg(QString::fromUtf8(code), QString::fromUtf8(name).replace("'", "''")));
    }
    static void insertValue(const char *code, int tulaj, const char *str, double dbl)
    {
        exec(QStringLiteral("INSERT INTO TTULAJERTEK (FRAKTKOD, FTULAJDONSAG, FSTRING, FDOUBLE) VALUES ('%1', %2, '%3', %4)")
                 .arg(QString::fromUtf8(code))
                 .arg(tulaj)
                 .arg(QString::fromUtf8(str))
                 .arg(dbl));
    }

};

template <class W> W *child(QWidget &w, const char *name)
{
    auto *c = w.findChild<W *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void choose(QWidget &w, const char *combo, const QString &text)
{
    auto *c = child<QComboBox>(w, combo);
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << combo << " " << text.toStdString();
    c->setCurrentIndex(i);
}

// The edit page filled with a stock item of group "Csavarok" (or a collector).
void fillItem(TfrmTorzsTetelek &w, const QString &code, bool collector)
{
    child<QLineEdit>(w, "ed_Raktkod")->setText(code);
    child<QLineEdit>(w, "ed_Beszkod")->setText(code + "-R");
    child<QComboBox>(w, "cbo_Nev")->setEditText(collector ? "Doboz csavarral" : "Csavar");
    choose(w, "cbo_Beszallito", "Szállító Kft");
    choose(w, "cbo_Gyarto", "Gyártó Zrt");
    choose(w, "cbo_Csoport", collector ? "Készletek" : "Csavarok");
    w.cbo_CsoportChange();
    choose(w, "cbo_Tipus", collector ? "Doboz" : "M6");
    child<QLineEdit>(w, "ed_BeszAr")->setText("12.5");
    child<QLineEdit>(w, "ed_EladAr")->setText("20");
    child<QLineEdit>(w, "ed_BeszIdo")->setText("3");
    child<QLineEdit>(w, "ed_MinKeszlet")->setText("2");
}

QStringList codesOf(QWidget &w)
{
    auto *grid = child<QTableView>(w, "DBGrid");
    QStringList codes;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        codes << grid->model()->index(r, 0).data().toString();
    return codes;
}

// The grid row of a property, by name.
int row(TableGridView &grid, const char *name)
{
    for (int r = 1; r < grid.rowCount(); ++r)
        if (grid.cell(0, r) == QString::fromUtf8(name))
            return r;
    ADD_FAILURE() << name;
    return 1;
}

// Each key goes to the widget that has the focus at that moment.
void typeKeys(const char *keys)
{
    for (const char *k = keys; *k; ++k) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, *k);
    }
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A value typed into the property, the property deleted by another
// connection, and "Ment" answered "Igen": the connection ends while the
// left-out value is told. Returns what was told.
QString saveWithItsPropertyDeletedMeanwhile(TfrmTorzsTetelek &w, const TestDatabase &database, db::Connection &other,
                                            DialogRecorder &rec, const QString &property)
{
    w.propCells().setCell(1, row(w.propCells(), property.toUtf8().constData()), "kék");
    other.executeImmediate(QStringLiteral("DELETE FROM TTULAJDONSAGOK WHERE FNEV = '%1'").arg(property));
    const QString told = QStringLiteral("Ezeket a tulajdonságokat időközben törölték, ezért az értéküket nem "
                                        "mentette a program: ") + property;
    EndConnectionWhileShown(rec, database, DM->conDB, told);
    rec.answer(dialogs::Yes);
    w.btn_MentClick();
    rec.whileShown({});
    return told;
}

TEST_F(TorzsTetelek, ItemWithValuesPictureAndComponentsIsSavedLoadedAndDeleted)
{
    DialogRecorder rec;
    const QString bmp = s_temp->path() + "/kep.bmp";
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(bmp, "BMP"));
    {
        TfrmTorzsTetelek w(nullptr);
        fillItem(w, "CSAVAR1", false);
        w.propCells().setCell(1, row(w.propCells(), "Szín"), "piros");
        w.propCells().setCell(1, row(w.propCells(), "Hossz"), "12.5");
        child<QPlainTextEdit>(w, "memo_Leiras")->setPlainText("hatlapfejű");
        rec.file(bmp);
        w.bnt_KepBetoltClick();
        rec.answer(dialogs::Yes);
        w.btn_MentClick();
        ASSERT_EQ(rec.messages().size(), 1u) << rec.texts().join("|").toStdString();
        EXPECT_EQ(rec.messages()[0].caption, "Ment") << rec.texts().join("|").toStdString();

        fillItem(w, "DOBOZ1", true);
        for (int r = 1; r < w.propCells().rowCount(); ++r)
            w.propCells().setCell(1, r, "");
        w.btn_KepTorolClick();
        rec.answer(dialogs::Yes);
        w.btn_MentClick();
        child<QLineEdit>(w, "ed_GyujtoRaktkod")->setText("CSAVAR1");
        child<QLineEdit>(w, "ed_GyujtoMennyiseg")->setText("3");
        w.btn_GyujtoAddClick();
        EXPECT_EQ(child<QTableWidget>(w, "DBGridGyujto")->rowCount(), 1);
        child<QLineEdit>(w, "ed_GyujtoRaktkod")->setText("DOBOZ1");   // a collector is refused
        child<QLineEdit>(w, "ed_GyujtoMennyiseg")->setText("1");      // the field is empty after an add
        w.btn_GyujtoAddClick();
        EXPECT_TRUE(rec.texts().last().startsWith("A tétel nem lehet önmaga is \"Gyüjtő/Egység\""));
        EXPECT_TRUE(w.Kep().isEmpty());   // the picture area keeps the collector's (empty) picture
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTORZS WHERE FRAKTKOD = 'CSAVAR1' AND FLEIRAS = 'hatlapfejű' AND "
                    "FDEFBESZAR = 12.5 AND FIMAGE IS NOT NULL AND FUSER = 'tellam'"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTULAJERTEK WHERE FRAKTKOD = 'CSAVAR1' AND "
                    "((FTULAJDONSAG = 1 AND FSTRING = 'piros') OR (FTULAJDONSAG = 2 AND FDOUBLE = 12.5))"),
              2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTULAJERTEK WHERE FRAKTKOD = 'DOBOZ1' AND FSTRING = '#NULL#'"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRAKTGYUJTO WHERE FGYUJTOKOD = 'DOBOZ1' AND FTETELKOD = 'CSAVAR1' AND "
                    "FMENNYISEG = 3"),
              1);

    {   // the stored item and its picture come back
        TfrmTorzsTetelek w(nullptr);
        child<QLineEdit>(w, "ed_Raktkod")->setText("CSAVAR1");
        w.ed_RaktkodExit();
        EXPECT_EQ(w.Kep().image().size(), QSize(4, 3));
        EXPECT_EQ(child<QLineEdit>(w, "ed_Beszkod")->text(), "CSAVAR1-R");
        EXPECT_EQ(child<QComboBox>(w, "cbo_Tipus")->currentText(), "M6");
        EXPECT_EQ(w.propCells().cell(1, row(w.propCells(), "Szín")), "piros");
        EXPECT_EQ(w.propCells().cell(1, row(w.propCells(), "Hossz")), "12.50");

        rec.clear();
        for (const char *code : {"DOBOZ1", "CSAVAR1", "NINCS"}) {
            child<QLineEdit>(w, "ed_Raktkod")->setText(code);
            rec.answer(dialogs::Yes);
            w.btn_TorolClick();
        }
        EXPECT_EQ(rec.texts().filter("A törtlés sikerült!").size(), 2) << rec.texts().join("|").toStdString();
        EXPECT_EQ(rec.texts().last(), "Nem lézetik a megadott elem!");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTORZS"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTULAJERTEK"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRAKTGYUJTO"), 0);
}

TEST_F(TorzsTetelek, FieldChecksStopAtTheFirstFailureAndFocusIt)
{
    DialogRecorder rec;
    struct Case {
        const char *field;
        QString text;
        const char *message;   // nullptr: passes
    };
    const Case cases[] = {
        {"ed_Raktkod", " ", "A raktári kód nem lehet üres..."},
        {"ed_Beszkod", "", "A rendelési kód nem lehet üres..."},
        {"ed_BeszAr", "0", "Helytelen számformátum..."},
        {"ed_EladAr", "-1", "Helytelen számformátum..."},
        {"ed_BeszIdo", "1.5", "Helytelen számformátum..."},
        {"ed_BeszIdo", "-1", "Helytelen számformátum..."},
        {"ed_Egyseg", " ", "Az egység nem lehet üres..."},
        {"ed_MinKeszlet", "x", "Helytelen számformátum..."},
        {"ed_MinKeszlet", "$10", nullptr},   // a whole number in hexadecimal is stored as its value
    };
    TfrmTorzsTetelek w(nullptr);
    w.show();
    QApplication::setActiveWindow(&w);
    for (const Case &c : cases) {
        rec.clear();
        fillItem(w, "CHECK1", false);
        child<QLineEdit>(w, "ed_Egyseg")->setText("DB");
        child<QLineEdit>(w, c.field)->setText(c.text);
        rec.answer(dialogs::Yes);
        w.btn_MentClick();
        if (c.message) {
            EXPECT_EQ(rec.texts(), QStringList{QString::fromUtf8(c.message)}) << c.field;
            EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, c.field)) << c.field;
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTORZS WHERE FRAKTKOD = 'CHECK1' AND FMINKESZLET = 16"), 1);

    rec.clear();   // an unchosen drop-down list is checked in its turn
    child<QComboBox>(w, "cbo_Gyarto")->setCurrentIndex(-1);
    child<QLineEdit>(w, "ed_BeszAr")->setText("0");
    w.btn_MentClick();
    EXPECT_EQ(rec.texts(), QStringList{"Válasszon gyártót..."});

    rec.clear();   // 640 x 480 pixels is the most a picture may have
    fillItem(w, "CHECK1", false);
    for (const QSize size : {QSize(641, 480), QSize(640, 480)}) {
        const QString file = s_temp->path() + "/nagy.bmp";
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(file, "BMP"));
        rec.file(file);
        w.bnt_KepBetoltClick();
        rec.answer(dialogs::Yes);
        w.btn_MentClick();
    }
    ASSERT_GE(rec.texts().size(), 1);
    EXPECT_TRUE(rec.texts().first().startsWith("A kép mérete túl nagy")) << rec.texts().join("|").toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTORZS WHERE FRAKTKOD = 'CHECK1' AND FIMAGE IS NOT NULL"), 1);
    exec("DELETE FROM TTULAJERTEK");
    exec("DELETE FROM TTORZS");
}

// Texts that reach their columns from the description and the property grid
// are checked before anything is written, naming the place on the screen.
TEST_F(TorzsTetelek, TextsThatCannotBeStoredStopTheSave)
{
    DialogRecorder rec;
    struct Case {
        const char *leiras;
        const char *szin;
        QString message;
    };
    const Case cases[] = {
        {"ár: 5 €", "", "A(z) „Leírás” mező olyan karaktert tartalmaz, amely nem tárolható: „€”."},
        {"", "zöld ✓", "A(z) „Szín” mező olyan karaktert tartalmaz, amely nem tárolható: „✓”."},
    };
    TfrmTorzsTetelek w(nullptr);
    for (const Case &c : cases) {
        rec.clear();
        fillItem(w, "SZOVEG1", false);
        {   // past the field's own check (which refuses it where it is typed): the save checks again
            auto *memo = child<QPlainTextEdit>(w, "memo_Leiras");
            const QSignalBlocker quiet(memo);
            memo->setPlainText(QString::fromUtf8(c.leiras));
        }
        w.propCells().setCell(1, row(w.propCells(), "Szín"), QString::fromUtf8(c.szin));
        w.btn_MentClick();
        EXPECT_EQ(rec.texts(), QStringList{c.message});
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTORZS WHERE FRAKTKOD = 'SZOVEG1'"), 0);
}

TEST_F(TorzsTetelek, ActivationRefillsTheCombosAndKeepsTheFocusedField)
{
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    w.show();
    QApplication::setActiveWindow(&w);
    fillItem(w, "FOKUSZ1", false);
    choose(w, "cbo_KCsoport", "Csavarok");
    w.cbo_KCsoportChange();
    choose(w, "cbo_KTipus", "M6");
    auto *field = child<QLineEdit>(w, "ed_BeszAr");
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    w.FormActivate();
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->text(), "12.5");
    EXPECT_EQ(child<QComboBox>(w, "cbo_Tipus")->currentText(), "M6");
    EXPECT_EQ(child<QComboBox>(w, "cbo_KTipus")->currentText(), "M6");
    EXPECT_EQ(child<QComboBox>(w, "cbo_KGyarto")->currentText(), "-- Üres --");
    EXPECT_TRUE(rec.messages().empty());
}

// The code fields keep their text in capitals, and what is typed after a
// letter whose capitals are longer ("ß" is "SS") goes after them; the length
// refused is counted in capitals.
TEST_F(TorzsTetelek, CodeFieldsKeepTheTypedOrderInCapitals)
{
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    w.show();
    fillItem(w, "GYUJTO", true);   // a collector: its components' code field is open
    ASSERT_TRUE(child<QLineEdit>(w, "ed_GyujtoRaktkod")->isEnabled());
    for (const char *name : {"ed_Raktkod", "ed_Beszkod", "ed_GyujtoRaktkod"}) {
        SCOPED_TRACE(name);
        auto *field = child<QLineEdit>(w, name);
        field->clear();
        QTest::keyClicks(field, QStringLiteral("a\u00DFb\u00DFc"));
        EXPECT_EQ(field->text(), "ASSBSSC");
        EXPECT_EQ(field->cursorPosition(), 7);
        field->setCursorPosition(1);   // typed in the middle
        QTest::keyClicks(field, QStringLiteral("\u00DFd"));
        EXPECT_EQ(field->text(), "ASSDSSBSSC");
        EXPECT_EQ(field->cursorPosition(), 4);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(rec.messages().empty());

    auto *code = child<QLineEdit>(w, "ed_Raktkod");   // 70 characters at most
    code->setText(QString(69, QLatin1Char('A')));
    code->end(false);
    QTest::keyClicks(code, QStringLiteral("\u00DF"));
    EXPECT_EQ(code->text(), QString(69, QLatin1Char('A')));
    QCoreApplication::processEvents();
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_TRUE(rec.messages()[0].text.contains("(a szöveg 71 karakteres)")) << rec.messages()[0].text.toStdString();
}

TEST_F(TorzsTetelek, DescriptionRefusesAnEditPastItsLimitAndKeepsItsText)
{
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    auto *memo = child<QPlainTextEdit>(w, "memo_Leiras");
    const QString full = QString(254, QLatin1Char('a')) + QLatin1Char('z');
    memo->setPlainText(full);
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(10);
    memo->setTextCursor(cursor);
    QTest::keyClicks(memo, "xy");
    EXPECT_EQ(memo->toPlainText(), full);
    EXPECT_EQ(memo->textCursor().position(), 10);
    QCoreApplication::processEvents();   // one warning for the refused keystrokes, naming the field
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].text, "A(z) „Leírás” mező legfeljebb 255 karakter hosszú lehet (a szöveg 256 "
                                      "karakteres).");
    memo->setPlainText("rövid");
    QTest::keyClicks(memo, "!");
    EXPECT_EQ(memo->toPlainText().length(), 6);
    rec.clear();   // a character the column cannot hold is refused where it is typed
    const QString before = memo->toPlainText();
    memo->insertPlainText(QStringLiteral(" 5 €"));
    EXPECT_EQ(memo->toPlainText(), before);
    QCoreApplication::processEvents();
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].text, "A(z) „Leírás” mező olyan karaktert tartalmaz, amely nem tárolható: „€”.");
}

TEST_F(TorzsTetelek, SearchByFieldsAndPropertiesBindsEveryValue)
{
    insertItem("AB1", "Alma");
    insertItem("AB2", "Körte");
    insertItem("CD3", "O'Brien");
    insertValue("AB1", 1, "piros", 0);
    insertValue("AB2", 2, "7", 7);
    DialogRecorder rec;
    struct Case {
        const char *label;
        QString nev, rendKod, minKeszlet;
        QStringList szin, hossz;   // Egyenlő, Nagyobb, Kisebb
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"all", "", "", "", {"", "", ""}, {"", "", ""}, {"AB1", "AB2", "CD3"}},
        {"order code prefix", "", "AB", "", {"", "", ""}, {"", "", ""}, {"AB1", "AB2"}},
        {"quote in name", "O'Br", "", "", {"", "", ""}, {"", "", ""}, {"CD3"}},
        {"injection attempt", "x' OR '1'='1", "", "", {"", "", ""}, {"", "", ""}, {}},
        {"min stock", "", "", "5", {"", "", ""}, {"", "", ""}, {"AB1", "AB2", "CD3"}},
        {"text property", "", "", "", {"piros", "", ""}, {"", "", ""}, {"AB1"}},
        {"range", "", "", "", {"", "", ""}, {"", "5", "10"}, {"AB2"}},
        {"equality wins", "", "", "", {"", "", ""}, {"8", "5", "10"}, {}},
        {"either property", "", "", "", {"piros", "", ""}, {"", "5", "10"}, {"AB1", "AB2"}},
    };
    TfrmTorzsTetelek w(nullptr);
    for (const Case &c : cases) {
        child<QComboBox>(w, "cbo_KNev")->setEditText(c.nev);
        child<QLineEdit>(w, "ed_KRendKod")->setText(c.rendKod);
        child<QLineEdit>(w, "ed_KMinKeszlet")->setText(c.minKeszlet);
        for (int col = 1; col <= 3; ++col) {
            w.searchPropCells().setCell(col, row(w.searchPropCells(), "Szín"), c.szin[col - 1]);
            w.searchPropCells().setCell(col, row(w.searchPropCells(), "Hossz"), c.hossz[col - 1]);
        }
        w.btn_KeresesClick();
        EXPECT_TRUE(rec.messages().empty()) << c.label << ": " << rec.texts().join("|").toStdString();
        EXPECT_EQ(codesOf(w), c.expected) << c.label;
    }
    QFile file(TempPath + "torzs_query.sql");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString sql = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(sql.contains("( (te.FTULAJDONSAG = :"));
    EXPECT_FALSE(sql.section("\n-- ", 0, 0).contains("piros"));
    // It lists the search values: the user's alone, also over a file open to others.
    EXPECT_EQ(FileMode(TempPath + "torzs_query.sql"), 0600);
    WriteFileOpenToOthers(TempPath + "torzs_query.sql");
    w.btn_KeresesClick();
    EXPECT_EQ(FileMode(TempPath + "torzs_query.sql"), 0600);

    child<QLineEdit>(w, "ed_KMinKeszlet")->setText("sok");
    w.btn_KeresesClick();
    ASSERT_EQ(rec.texts(), QStringList{"Helytelen számformátum"});
    EXPECT_TRUE(codesOf(w).isEmpty());
    exec("DELETE FROM TTULAJERTEK");
    exec("DELETE FROM TTORZS");
}

// A value that does not fit its property's type, typed into a cell as a user
// types: the warning comes in a box that takes the focus and runs its own
// event loop; the window survives it, the cell keeps the text and its editor
// opens again so that typing can go on.
TEST_F(TorzsTetelek, TypedValueThatDoesNotFitIsReportedAndKept)
{
    struct Case {
        const char *grid;
        const char *property;
        int col;
        const char *typed;   // each character a key press
        const char *then;    // typed after the box
        QString expected;    // the cell at the end
        int warnings;
    };
    const Case cases[] = {
        {"grid_Tulajdonsagok", "Darab", 1, "a", "", "a", 1},
        {"grid_Tulajdonsagok", "Hossz", 1, "-", "1.5", "-1.5", 1},
        {"grid_Tulajdonsagok", "Darab", 1, "12", "", "12", 0},
        {"grid_TulajdKeres", "Darab", 1, "x", "", "x", 1},
        {"grid_TulajdKeres", "Hossz", 2, "-", "2", "-2", 1},
    };
    for (const Case &c : cases) {
        ModalDialogRecorder rec;
        QString shownWithCell;
        auto w = std::make_unique<TfrmTorzsTetelek>(nullptr);
        w->show();
        QApplication::setActiveWindow(w.get());
        const bool search = QByteArray(c.grid) == "grid_TulajdKeres";
        if (search)
            w->ShowSearchPage();
        TableGridView &cells = search ? w->searchPropCells() : w->propCells();
        if (search)
            child<QTabWidget>(*w, "pc_Kereses")->setCurrentIndex(1);
        auto *grid = child<QTableWidget>(*w, c.grid);
        const int r = row(cells, c.property);
        rec.whileShown([&] { shownWithCell = cells.cell(c.col, r); });
        grid->setFocus();
        grid->setCurrentCell(r - 1, c.col);
        typeKeys(c.typed);
        rec.settle();
        typeKeys(c.then);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        rec.settle();
        EXPECT_EQ(cells.cell(c.col, r), c.expected) << c.grid << " " << c.property;
        ASSERT_EQ(int(rec.messages().size()), c.warnings) << c.grid << " " << c.property << ": "
                                                          << rec.texts().join("|").toStdString();
        if (c.warnings) {
            EXPECT_EQ(rec.messages()[0].caption, "Figyelem");
            EXPECT_TRUE(rec.texts()[0].startsWith("Helytelen formátum: ")) << rec.texts()[0].toStdString();
            EXPECT_EQ(shownWithCell, QString::fromUtf8(c.typed)) << "the text stays while the box is shown";
        }
    }
}

// Loading and saving an item writes back what was stored, although the cells
// show the values rounded; an edited cell is written as typed.
TEST_F(TorzsTetelek, LoadAndSaveKeepsStoredPropertyValues)
{
    insertItem("KEREK1", "Kerék");
    insertValue("KEREK1", 2, "3.14159", 3.14159);   // Hossz, real number
    DialogRecorder rec;
    struct Case {
        const char *label;
        const char *hossz;    // typed into the cell; nullptr: left as loaded
        const char *shown;
        const char *stored;   // condition on the Hossz row after the save
    };
    const Case cases[] = {
        {"unchanged", nullptr, "3.14", "FSTRING = '3.14159' AND FDOUBLE = 3.14159"},
        {"edited", "2.75", "3.14", "FSTRING = '2.75' AND FDOUBLE = 2.75"},
    };
    for (const Case &c : cases) {
        TfrmTorzsTetelek w(nullptr);
        child<QLineEdit>(w, "ed_Raktkod")->setText("KEREK1");
        w.ed_RaktkodExit();
        const int hossz = row(w.propCells(), "Hossz");
        EXPECT_EQ(w.propCells().cell(1, hossz), c.shown) << c.label;
        if (c.hossz)
            w.propCells().setCell(1, hossz, c.hossz);
        rec.clear();
        rec.answer(dialogs::Yes);
        w.btn_MentClick();
        EXPECT_EQ(rec.texts(), QStringList{"A raktári kód már létezik! Felülírja?"}) << c.label;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TTULAJERTEK WHERE FRAKTKOD = 'KEREK1' AND "
                                       "FTULAJDONSAG = 2 AND %1").arg(c.stored)),
                  1)
            << c.label;
    }
    exec("DELETE FROM TTULAJERTEK");
    exec("DELETE FROM TTORZS");
}

// Another program changes or deletes the loaded item before "Ment": nothing
// is written over its work, the user is told, a changed item is loaded again
// and a deleted one is not inserted again.
TEST_F(TorzsTetelek, AnItemChangedOrDeletedByAnotherConnectionIsNotOverwritten)
{
    insertItem("KOZOS1", "Közös csavar");
    insertValue("KOZOS1", 1, "fekete", 0);   // Szín
    db::Connection other;
    s_db->connect(other);
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    child<QLineEdit>(w, "ed_Raktkod")->setText("KOZOS1");
    w.ed_RaktkodExit();
    ASSERT_EQ(child<QComboBox>(w, "cbo_Nev")->currentText(), "Közös csavar");

    // Changed meanwhile: a new name and catalogue price.
    other.executeImmediate("UPDATE TTORZS SET FNEV = 'Átnevezett csavar', FDEFELADAR = 99, "
                           "FIDO = CURRENT_TIMESTAMP WHERE FRAKTKOD = 'KOZOS1'");
    child<QLineEdit>(w, "ed_BeszAr")->setText("11");
    w.propCells().setCell(1, row(w.propCells(), "Szín"), "piros");
    rec.answer(dialogs::Yes);
    w.btn_MentClick();
    ASSERT_EQ(rec.messages().size(), 2u) << rec.texts().join("|").toStdString();
    EXPECT_EQ(rec.messages()[0].text, "A raktári kód már létezik! Felülírja?");
    EXPECT_EQ(rec.messages()[1].caption, "Hiba");
    EXPECT_TRUE(rec.messages()[1].text.contains("módosította")) << rec.messages()[1].text.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTORZS WHERE FRAKTKOD = 'KOZOS1' AND FNEV = 'Átnevezett csavar' AND "
                    "FDEFELADAR = 99 AND FDEFBESZAR = 10"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTULAJERTEK WHERE FRAKTKOD = 'KOZOS1' AND FSTRING = 'fekete'"), 1);
    // The window shows the other program's work now; saving that goes through.
    EXPECT_EQ(child<QComboBox>(w, "cbo_Nev")->currentText(), "Átnevezett csavar");
    EXPECT_EQ(child<QLineEdit>(w, "ed_EladAr")->text(), "99");
    EXPECT_EQ(child<QLineEdit>(w, "ed_BeszAr")->text(), "10");
    rec.clear();
    child<QLineEdit>(w, "ed_BeszAr")->setText("11");
    rec.answer(dialogs::Yes);
    w.btn_MentClick();
    EXPECT_EQ(rec.texts(), QStringList{"A raktári kód már létezik! Felülírja?"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTORZS WHERE FRAKTKOD = 'KOZOS1' AND FNEV = 'Átnevezett csavar' AND "
                    "FDEFBESZAR = 11"),
              1);

    // Deleted meanwhile: not inserted again, with or without its values, however often "Ment" is pressed.
    other.executeImmediate("DELETE FROM TTULAJERTEK WHERE FRAKTKOD = 'KOZOS1'");
    other.executeImmediate("DELETE FROM TTORZS WHERE FRAKTKOD = 'KOZOS1'");
    for (int attempt = 0; attempt < 2; ++attempt) {
        rec.clear();
        rec.answer(dialogs::Yes);
        w.btn_MentClick();
        ASSERT_EQ(rec.messages().size(), 1u) << rec.texts().join("|").toStdString();
        EXPECT_EQ(rec.messages()[0].caption, "Hiba");
        EXPECT_TRUE(rec.messages()[0].text.contains("törölte")) << rec.messages()[0].text.toStdString();
        EXPECT_EQ(count("SELECT COUNT(*) FROM TTORZS WHERE FRAKTKOD = 'KOZOS1'"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM TTULAJERTEK WHERE FRAKTKOD = 'KOZOS1'"), 0);
        EXPECT_EQ(child<QComboBox>(w, "cbo_Nev")->currentText(), "Átnevezett csavar");   // the fields stay
    }
    // "Új" starts a new item: that one is saved.
    w.btn_UjClick();
    fillItem(w, "KOZOS1", false);
    rec.clear();
    rec.answer(dialogs::Yes);
    w.btn_MentClick();
    EXPECT_EQ(rec.texts(), QStringList{"Menti a következőt: Csavar"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTORZS WHERE FRAKTKOD = 'KOZOS1'"), 1);
    EXPECT_FALSE(DM->conDB.inTransaction());

    // Deleted in this window: "Ment" stores it anew, as it always did.
    rec.clear();
    rec.answer(dialogs::Yes);
    w.btn_TorolClick();
    rec.answer(dialogs::Yes);
    w.btn_MentClick();
    EXPECT_EQ(rec.texts(), (QStringList{"Törli a kijelölt törzselemet \"Csavar\"?", "A törtlés sikerült!",
                                        "Menti a következőt: Csavar"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTORZS WHERE FRAKTKOD = 'KOZOS1'"), 1);
    exec("DELETE FROM TTULAJERTEK");
    exec("DELETE FROM TTORZS");
}

// A property definition deleted by another program while the window is open:
// its value is left out, the rest is saved, the user is told, and the grid
// drops its row. No foreign-key text, no "#NULL#" row for it.
TEST_F(TorzsTetelek, AValueOfADeletedPropertyDefinitionIsLeftOutAndTold)
{
    const struct {
        const char *label;
        const char *value;   // typed into the deleted definition's cell
    } cases[] = {{"with a value", "kék"}, {"empty cell", ""}};
    db::Connection other;
    s_db->connect(other);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        exec("INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS, FLEIRAS) VALUES ('Törlendő', 1, '')");
        const int torlendo = count("SELECT FAZONOSITO FROM TTULAJDONSAGOK WHERE FNEV = 'Törlendő'");
        insertItem("TULAJ1", "Tulajdonságos");
        DialogRecorder rec;
        TfrmTorzsTetelek w(nullptr);
        child<QLineEdit>(w, "ed_Raktkod")->setText("TULAJ1");
        w.ed_RaktkodExit();
        w.propCells().setCell(1, row(w.propCells(), "Törlendő"), QString::fromUtf8(c.value));
        w.propCells().setCell(1, row(w.propCells(), "Szín"), "zöld");

        other.executeImmediate(QStringLiteral("DELETE FROM TTULAJDONSAGOK WHERE FAZONOSITO = %1").arg(torlendo));
        rec.answer(dialogs::Yes);
        w.btn_MentClick();
        ASSERT_EQ(rec.messages().size(), 2u) << rec.texts().join("|").toStdString();
        EXPECT_EQ(rec.messages()[0].caption, "Frissít");
        EXPECT_EQ(rec.messages()[1].caption, "Figyelem");
        EXPECT_EQ(rec.messages()[1].text, "Ezeket a tulajdonságokat időközben törölték, ezért az értéküket nem "
                                          "mentette a program: Törlendő");
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TTULAJERTEK WHERE FTULAJDONSAG = %1").arg(torlendo)), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM TTULAJERTEK WHERE FRAKTKOD = 'TULAJ1' AND FSTRING = 'zöld'"), 1);
        for (int r = 1; r < w.propCells().rowCount(); ++r)
            EXPECT_NE(w.propCells().cell(0, r), "Törlendő");
        EXPECT_EQ(w.propCells().cell(1, row(w.propCells(), "Szín")), "zöld");

        // The next save is an ordinary one.
        rec.clear();
        rec.answer(dialogs::Yes);
        w.btn_MentClick();
        EXPECT_EQ(rec.texts(), QStringList{"A raktári kód már létezik! Felülírja?"});
        exec("DELETE FROM TTULAJERTEK");
        exec("DELETE FROM TTORZS");
    }
}

// The item window's writes whose connection ends right after their commit: a
// save that left out a deleted property's value (the window reads the item
// again), a component added to a collector and one taken out of it (the
// components are read again). The work is saved, and the message after it
// says so and names what could not be read.
TEST_F(TorzsTetelek, AConnectionEndingAfterACommitNeverReportsTheWorkAsNotDone)
{
    const QString lost = QStringLiteral(" nem sikerült: megszakadt a kapcsolat az adatbázissal. A következő művelet "
                                        "újra kapcsolódik.");
    const QString saved = QStringLiteral("A művelet megtörtént és az adatbázisba került, de ");
    const auto endConnection = [] { s_db->killAttachment(TestDatabase::attachmentId(DM->conDB)); };
    db::Connection other;
    s_db->connect(other);
    exec("INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS, FLEIRAS) VALUES ('Törlendő 2', 1, '')");
    insertItem("CSAVAR2", "Csavar");
    exec("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS, FDEFBESZAR, "
         "FDEFELADAR, FMINKESZLET, FBESZIDO, FEGYSEG) VALUES ('DOBOZ2', 'DOBOZ2', 'Doboz', 1, 2, 2, 1, 10, 12, 5, 0, "
         "'DB')");
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    const auto load = [&w](const char *code) {
        child<QLineEdit>(w, "ed_Raktkod")->setText(QString::fromLatin1(code));
        w.ed_RaktkodExit();
    };

    {   // the save: the connection ends while the left-out value is told
        load("CSAVAR2");
        w.propCells().setCell(1, row(w.propCells(), "Szín"), "zöld");
        const QString told = saveWithItsPropertyDeletedMeanwhile(w, *s_db, other, rec, QStringLiteral("Törlendő 2"));
        EXPECT_EQ(rec.texts(), (QStringList{"A raktári kód már létezik! Felülírja?", told,
                                            saved + QStringLiteral("a tétel újraolvasása") + lost}));
        EXPECT_EQ(count("SELECT COUNT(*) FROM TTULAJERTEK WHERE FRAKTKOD = 'CSAVAR2' AND FSTRING = 'zöld'"), 1);
        rec.clear();
    }
    {   // a component added: the connection ends as its fields are emptied
        load("DOBOZ2");
        auto *code = child<QLineEdit>(w, "ed_GyujtoRaktkod");
        code->setText("CSAVAR2");
        child<QLineEdit>(w, "ed_GyujtoMennyiseg")->setText("3");
        const QMetaObject::Connection cut = QObject::connect(code, &QLineEdit::textChanged, endConnection);
        w.btn_GyujtoAddClick();
        QObject::disconnect(cut);
        EXPECT_EQ(rec.texts(), QStringList{saved + QStringLiteral("a gyűjtő tételeinek frissítése") + lost});
        EXPECT_EQ(count("SELECT COUNT(*) FROM TRAKTGYUJTO WHERE FGYUJTOKOD = 'DOBOZ2' AND FTETELKOD = 'CSAVAR2'"), 1);
        rec.clear();
    }
    {   // a component taken out: the connection ends as the list is emptied
        load("DOBOZ2");
        auto *grid = child<QTableWidget>(w, "DBGridGyujto");
        ASSERT_EQ(grid->rowCount(), 1);
        grid->setCurrentCell(0, 0);
        bool ended = false;
        const QMetaObject::Connection cut =
            QObject::connect(grid->model(), &QAbstractItemModel::rowsAboutToBeRemoved, [&] {
                if (!std::exchange(ended, true))
                    endConnection();
            });
        rec.answer(dialogs::Yes);
        w.DBGridGyujtoDblClick();
        QObject::disconnect(cut);
        ASSERT_TRUE(ended);
        ASSERT_EQ(rec.texts().size(), 2) << rec.texts().join("|").toStdString();
        EXPECT_EQ(rec.texts()[1], saved + QStringLiteral("a gyűjtő tételeinek frissítése") + lost);
        EXPECT_EQ(count("SELECT COUNT(*) FROM TRAKTGYUJTO WHERE FGYUJTOKOD = 'DOBOZ2'"), 0);
    }
    for (const QString &text : rec.texts())
        EXPECT_FALSE(text.contains(QStringLiteral("nem történt meg"))) << text.toStdString();
    exec("DELETE FROM TTULAJERTEK");
    exec("DELETE FROM TTORZS");
}

// The item read again after a save fails (the connection ended while the
// left-out value was told): the window keeps its property definitions, marked
// as not current, and the next item loaded and saved keeps its stored values.
TEST_F(TorzsTetelek, AReReadThatFailsAfterASaveLeavesTheNextItemsValuesAsStored)
{
    db::Connection other;
    s_db->connect(other);
    exec("INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS, FLEIRAS) VALUES ('Törlendő 3', 1, '')");
    insertItem("TORL3", "Csavar");
    insertItem("CSM640", "Csavar M6");
    insertValue("CSM640", 1, "acél", 0);   // Szín
    insertValue("CSM640", 2, "40", 40);    // Hossz
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    const auto load = [&w](const char *code) {
        child<QLineEdit>(w, "ed_Raktkod")->setText(QString::fromLatin1(code));
        w.ed_RaktkodExit();
    };

    load("TORL3");
    saveWithItsPropertyDeletedMeanwhile(w, *s_db, other, rec, QStringLiteral("Törlendő 3"));
    ASSERT_EQ(rec.texts().size(), 3) << rec.texts().join("|").toStdString();
    EXPECT_TRUE(rec.texts()[2].contains(QStringLiteral("a tétel újraolvasása nem sikerült")));
    EXPECT_FALSE(w.PropertiesCurrent());

    rec.clear();
    load("CSM640");
    EXPECT_TRUE(w.PropertiesCurrent());
    EXPECT_EQ(w.propCells().cell(1, row(w.propCells(), "Szín")), "acél");
    for (int r = 1; r < w.propCells().rowCount(); ++r)
        EXPECT_NE(w.propCells().cell(0, r), "Törlendő 3");
    rec.answer(dialogs::Yes);
    w.btn_MentClick();
    EXPECT_EQ(rec.texts(), QStringList{"A raktári kód már létezik! Felülírja?"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTULAJERTEK WHERE FRAKTKOD = 'CSM640' AND FTULAJDONSAG = 1 AND "
                    "FSTRING = 'acél'"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTULAJERTEK WHERE FRAKTKOD = 'CSM640' AND FTULAJDONSAG = 2 AND "
                    "FDOUBLE = 40"),
              1);
    exec("DELETE FROM TTULAJERTEK");
    exec("DELETE FROM TTORZS");
}

// Reading a collector's components again fails after a change of them: the
// grid keeps the collector's components, without the one taken out, and says
// that it is not current; the next read brings it up to date.
TEST_F(TorzsTetelek, AComponentsReadThatFailsKeepsTheCollectorsGrid)
{
    insertItem("ELEM1", "Csavar");
    insertItem("ELEM2", "Anya");
    exec("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS, FDEFBESZAR, "
         "FDEFELADAR, FMINKESZLET, FBESZIDO, FEGYSEG) VALUES ('DOBOZ3', 'DOBOZ3', 'Doboz', 1, 2, 2, 1, 10, 12, 5, 0, "
         "'DB')");
    exec("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('DOBOZ3', 'ELEM1', 2)");
    exec("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('DOBOZ3', 'ELEM2', 4)");
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    child<QLineEdit>(w, "ed_Raktkod")->setText("DOBOZ3");
    w.ed_RaktkodExit();
    auto *grid = child<QTableWidget>(w, "DBGridGyujto");
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_TRUE(w.ComponentsCurrent());

    s_db->killAttachment(TestDatabase::attachmentId(DM->conDB));
    child<QPushButton>(w, "btn_GyujtoFrissit")->click();
    EXPECT_EQ(rec.texts().size(), 1);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_FALSE(w.ComponentsCurrent());

    child<QPushButton>(w, "btn_GyujtoFrissit")->click();
    EXPECT_EQ(rec.texts().size(), 1);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_TRUE(w.ComponentsCurrent());
    exec("DELETE FROM TRAKTGYUJTO");
    exec("DELETE FROM TTORZS");
}

// A partner or VAT key chosen in the window that another program made a
// customer or deleted before "Ment": nothing is written, the message names the
// choice as the user saw it, and a retyped partner is no longer offered.
TEST_F(TorzsTetelek, AChoiceChangedByAnotherConnectionBeforeTheSaveIsRefused)
{
    exec("INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('18%', 18)");
    const struct {
        const char *label;
        const char *change;    // what the other program commits
        const char *combo;     // the choice it hits, no longer offered afterwards ("": stays)
        const char *message;
    } cases[] = {
        {"supplier made a customer", "UPDATE TPARTNEREK SET FTIPUS = 2 WHERE FNEV = 'Szállító Kft'", "cbo_Beszallito",
         "A(z) „Beszállító” mező: A(z) \"Szállító Kft\" partnert időközben valaki más vevővé változtatta, ezért nem "
         "lehet beszállító vagy gyártó. A törzstétel nem lett mentve; a partnerek listája újratöltődik."},
        {"manufacturer made a customer", "UPDATE TPARTNEREK SET FTIPUS = 2 WHERE FNEV = 'Gyártó Zrt'", "cbo_Gyarto",
         "A(z) „Gyártó” mező: A(z) \"Gyártó Zrt\" partnert időközben valaki más vevővé változtatta, ezért nem "
         "lehet beszállító vagy gyártó. A törzstétel nem lett mentve; a partnerek listája újratöltődik."},
        {"VAT key deleted", "DELETE FROM TAFATIPUSOK WHERE FNEV = '18%'", "",
         "A(z) „ÁFA” mezőben megadott ÁFA-típus már nem létezik (időközben törölhették): 18%"},
    };
    db::Connection other;
    s_db->connect(other);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        DialogRecorder rec;
        TfrmTorzsTetelek w(nullptr);
        fillItem(w, "VALASZTOTT", false);
        choose(w, "cbo_AfaTipusok", "18%");
        other.executeImmediate(QString::fromUtf8(c.change));

        rec.answer(dialogs::Yes);
        w.btn_MentClick();

        ASSERT_EQ(rec.messages().size(), 2u) << rec.texts().join("|").toStdString();
        EXPECT_EQ(rec.messages()[0].text, "Menti a következőt: Csavar");
        EXPECT_EQ(rec.messages()[1].caption, "Hiba");
        EXPECT_EQ(rec.messages()[1].text, QString::fromUtf8(c.message));
        EXPECT_EQ(count("SELECT COUNT(*) FROM TTORZS WHERE FRAKTKOD = 'VALASZTOTT'"), 0);
        EXPECT_FALSE(DM->conDB.inTransaction());
        if (*c.combo) {
            auto *combo = child<QComboBox>(w, c.combo);
            EXPECT_EQ(combo->currentIndex(), -1);
            EXPECT_EQ(combo->findText(rec.messages()[1].text.section('"', 1, 1)), -1);
        }
        exec("UPDATE TPARTNEREK SET FTIPUS = 1 WHERE FNEV = 'Szállító Kft'");
        exec("UPDATE TPARTNEREK SET FTIPUS = 0 WHERE FNEV = 'Gyártó Zrt'");
    }
}

// A save that meets the item's row held by another program's transaction
// gives up at the lock timeout with the message; nothing is written.
TEST_F(TorzsTetelek, ASaveMeetingAHeldItemEndsAtTheTimeoutWithTheMessage)
{
    insertItem("ZAROLT1", "Zárolt csavar");
    SetMasterDataLockTimeout(1);
    db::Connection other;
    s_db->connect(other);
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    child<QLineEdit>(w, "ed_Raktkod")->setText("ZAROLT1");
    w.ed_RaktkodExit();
    {
        db::Transaction holder(other);
        other.executeImmediate("UPDATE TTORZS SET FITJ = 'más' WHERE FRAKTKOD = 'ZAROLT1'");
        child<QLineEdit>(w, "ed_ItjSzj")->setText("enyém");
        rec.answer(dialogs::Yes);
        w.btn_MentClick();
        ASSERT_EQ(rec.messages().size(), 2u) << rec.texts().join("|").toStdString();
        EXPECT_EQ(rec.messages()[1].caption, "Hiba");
        EXPECT_EQ(rec.messages()[1].text, "A(z) \"Zárolt csavar\" tételt éppen más felhasználó módosítja, ezért "
                                          "most nem menthető. Próbálja újra később.");
        EXPECT_FALSE(DM->conDB.inTransaction());

        rec.clear();   // deleting meets the same
        rec.answer(dialogs::Yes);
        w.btn_TorolClick();
        ASSERT_EQ(rec.messages().size(), 2u) << rec.texts().join("|").toStdString();
        EXPECT_EQ(rec.messages()[1].text, "A(z) \"Zárolt csavar\" tételt éppen más felhasználó módosítja, ezért "
                                          "most nem törölhető. Próbálja újra később.");
        holder.rollback();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTORZS WHERE FRAKTKOD = 'ZAROLT1' AND FITJ IS NULL"), 1);
    SetMasterDataLockTimeout(10);
    exec("DELETE FROM TTORZS");
}

// A picture file larger than any picture the window may save is refused
// before it is read, with a message; the picture shown stays.
TEST_F(TorzsTetelek, APictureFileOverTheSizeLimitIsRefusedBeforeDecoding)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString small = s_temp->path() + "/kicsi.jpg";
    ASSERT_TRUE(image.save(small, "JPG"));
    const QString padded = s_temp->path() + "/kitomott.jpg";
    {
        QFile::copy(small, padded);
        QFile f(padded);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(20 * 1024 * 1024, '\0'));   // a JPEG reader ignores what follows the picture
    }
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    rec.file(small);
    w.bnt_KepBetoltClick();
    EXPECT_TRUE(rec.messages().empty());
    EXPECT_EQ(w.Kep().image().size(), QSize(640, 480));
    const QByteArray shown = w.Kep().fileBytes();

    rec.file(padded);
    w.bnt_KepBetoltClick();
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].text,
              "A képfájl túl nagy (20,0 MB), legfeljebb 2 MB-os kép tölthető be: " + padded);
    EXPECT_EQ(w.Kep().fileBytes(), shown);
    TKep direct;   // the picture holder refuses it too
    EXPECT_FALSE(direct.loadFromFile(padded));
    EXPECT_TRUE(direct.isEmpty());
}

// Names with accented capitals sort where a Hungarian reader looks for them,
// not after Z; "-- Üres --" heads the search combos; "Új" takes the last VAT
// key of that order.
TEST_F(TorzsTetelek, CombosAreInHungarianOrder)
{
    for (const char *name : {"Zár", "Élvédő", "Ablak"})
        exec(QStringLiteral("INSERT INTO TCSOPORTOK (FNEV, FLEIRAS, FFUNKCIO) VALUES ('%1', '', 0)")
                 .arg(QString::fromUtf8(name)));
    for (const char *name : {"Zéró", "Ártalan"})
        exec(QStringLiteral("INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('%1', 0)").arg(QString::fromUtf8(name)));
    insertItem("N1", "Ötvös");
    insertItem("N2", "Zsák");
    insertItem("N3", "Olló");
    {
        DialogRecorder rec;
        TfrmTorzsTetelek w(nullptr);
        const auto entries = [&](const char *name) {
            QStringList texts;
            auto *combo = child<QComboBox>(w, name);
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
            return texts;
        };
        const QStringList csoportok{"Ablak", "Csavarok", "Élvédő", "Készletek", "Zár"};
        EXPECT_EQ(entries("cbo_Csoport"), csoportok);
        EXPECT_EQ(entries("cbo_KCsoport"), QStringList{"-- Üres --"} + csoportok);
        EXPECT_EQ(entries("cbo_KGyarto"), (QStringList{"-- Üres --", "Gyártó Zrt", "Szállító Kft"}));
        EXPECT_EQ(entries("cbo_AfaTipusok"), (QStringList{"27%", "Ártalan", "Zéró"}));
        EXPECT_EQ(entries("cbo_Nev"), (QStringList{"Olló", "Ötvös", "Zsák"}));
        child<QComboBox>(w, "cbo_AfaTipusok")->setCurrentIndex(0);
        w.btn_UjClick();
        EXPECT_EQ(child<QComboBox>(w, "cbo_AfaTipusok")->currentText(), "Zéró");
        EXPECT_TRUE(rec.messages().empty());
    }
    exec("DELETE FROM TTORZS");
    exec("DELETE FROM TCSOPORTOK WHERE FNEV IN ('Zár', 'Élvédő', 'Ablak')");
    exec("DELETE FROM TAFATIPUSOK WHERE FNEV IN ('Zéró', 'Ártalan')");
}

// The "..." buttons stay as high as their combos when the look chosen
// later (a theme, a font) gives the combos another height.
TEST_F(TorzsTetelek, LookupButtonsAreAsHighAsTheirCombos)
{
    TfrmTorzsTetelek w(nullptr);
    w.setStyleSheet("QComboBox { min-height: 40px; }");
    w.show();
    ModalDialogRecorder::settle();
    for (const auto &[button, combo] : {std::pair{"btn_SzerkBeszallito", "cbo_Beszallito"},
                                        std::pair{"btn_SzerkGyarto", "cbo_Gyarto"},
                                        std::pair{"btn_SzerkCsoport", "cbo_Csoport"},
                                        std::pair{"btn_SzerkTipus", "cbo_Tipus"},
                                        std::pair{"btn_SzerkAfaTipus", "cbo_AfaTipusok"}})
        EXPECT_EQ(child<QPushButton>(w, button)->height(), child<QComboBox>(w, combo)->height()) << button;
}

// A failed search has emptied the previous hits before its message is shown.
TEST_F(TorzsTetelek, FailedSearchShowsItsMessageOverAnEmptyList)
{
    insertItem("AB1", "Alma");
    ModalDialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    w.show();
    QApplication::setActiveWindow(&w);
    w.ShowSearchPage();
    w.btn_KeresesClick();
    ASSERT_EQ(codesOf(w), QStringList{"AB1"});
    auto *grid = child<QTableView>(w, "DBGrid");
    int rowsWhileShown = -1;
    bool drawnWhileShown = false;
    rec.whileShown([&] {
        rowsWhileShown = grid->model()->rowCount();
        drawnWhileShown = grid->updatesEnabled();
    });
    child<QLineEdit>(w, "ed_KMinKeszlet")->setText("sok");
    w.btn_KeresesClick();
    EXPECT_EQ(rec.texts(), QStringList{"Helytelen számformátum"});
    EXPECT_EQ(rowsWhileShown, 0);
    EXPECT_TRUE(drawnWhileShown);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    exec("DELETE FROM TTORZS");
}

// A text property takes only an equality value: a key typed into "Nagyobb"
// or "Kisebb" opens no editor there, the cursor goes to "Egyenlő" and the
// equality value already there stays.
TEST_F(TorzsTetelek, TextPropertyTakesNoRange)
{
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    w.show();
    QApplication::setActiveWindow(&w);
    w.ShowSearchPage();
    child<QTabWidget>(w, "pc_Kereses")->setCurrentIndex(1);
    TableGridView &cells = w.searchPropCells();
    const int szin = row(cells, "Szín");
    cells.setCell(1, szin, "piros");
    auto *grid = child<QTableWidget>(w, "grid_TulajdKeres");
    grid->setFocus();
    grid->setCurrentCell(szin - 1, 2);
    typeKeys("k");
    ModalDialogRecorder::settle();
    EXPECT_EQ(cells.cell(2, szin), "");
    EXPECT_EQ(cells.cell(1, szin), "piros");
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_TRUE(rec.messages().empty());
}

// The search fields take no more than their columns, so the longest name
// that can be stored is found, and no message names a statement parameter.
TEST_F(TorzsTetelek, SearchFieldsTakeTheirColumnsLength)
{
    const QString longName = QString(99, QLatin1Char('h')) + QLatin1Char('z');
    insertItem("HOSSZU", longName.toUtf8().constData());
    ModalDialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    w.show();
    QApplication::setActiveWindow(&w);
    w.ShowSearchPage();
    QLineEdit *name = child<QComboBox>(w, "cbo_KNev")->lineEdit();
    name->setFocus();
    QTest::keyClicks(name, longName + QStringLiteral("x"));
    rec.settle();
    EXPECT_EQ(name->text(), longName);
    ASSERT_EQ(rec.texts().size(), 1);
    EXPECT_TRUE(rec.texts()[0].startsWith("A(z) „Név” mező legfeljebb 100 karakter")) << rec.texts()[0].toStdString();
    rec.clear();
    w.btn_KeresesClick();
    EXPECT_TRUE(rec.messages().empty()) << rec.texts().join("|").toStdString();
    EXPECT_EQ(codesOf(w), QStringList{"HOSSZU"});

    QLineEdit *code = child<QLineEdit>(w, "ed_Raktkod");   // the edit page's code: upper case, no blank
    code->setText(QString());
    code->setFocus();
    QTest::keyClicks(code, "ab c");
    EXPECT_EQ(code->text(), "ABC");
    exec("DELETE FROM TTORZS");
}

class Requester : public QWidget {
public:
    QStringList received;
protected:
    void customEvent(QEvent *event) override
    {
        if (event->type() == TFormMessage::MessageType) {
            auto *m = static_cast<TFormMessage *>(event);
            received << QString::number(m->Param()) + ":" + m->Text();
        }
    }
};

TEST_F(TorzsTetelek, PickerSendsTheChosenCodeToALiveRequesterOnly)
{
    exec("DELETE FROM TTULAJERTEK");
    exec("DELETE FROM TTORZS");
    insertItem("AB1", "Alma");
    insertItem("AB2", "Körte");
    DialogRecorder rec;
    Requester requester;
    requester.setWindowTitle("Áru beérkezés");
    QPointer<TfrmTorzsTetelek> picker = OpenItemPicker(&requester);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->windowTitle(), "Törzs : Keresés ->Áru beérkezés");
    EXPECT_EQ(codesOf(*picker), (QStringList{"AB1", "AB2"}));
    auto *hits = child<QTableView>(*picker, "DBGrid");
    hits->setCurrentIndex(hits->model()->index(1, 0));
    picker->DBGridDblClick();
    flushDeletes();
    EXPECT_FALSE(picker);
    EXPECT_EQ(requester.received, QStringList{"101:AB2"});

    auto gone = std::make_unique<Requester>();
    picker = OpenItemPicker(gone.get());
    gone.reset();
    child<QLineEdit>(*picker, "ed_Raktkod")->setText("AB1");
    picker->btn_KivalasztClick();
    flushDeletes();
    EXPECT_FALSE(picker);
    EXPECT_TRUE(rec.messages().empty());
    exec("DELETE FROM TTORZS");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
