// What every stock window shares, against a real database: the size each
// window opens with, Enter at the end of the field chain pressing OK, the look
// of display and position fields, text fields held to their column's length,
// and no message shown under the busy cursor.

#include "stockwindow_fixture.h"

#include "support/modaldialogs.h"
#include "stock/frmarubeerkezes.h"
#include "stock/frmarubeerkkonyvel.h"
#include "stock/frmathelyezesrakthelykozott.h"
#include "stock/frmkiadasmunkalapra.h"
#include "stock/frmleltarhiany.h"
#include "stock/frmleltarinyito.h"
#include "stock/frmleltartobblet.h"
#include "stock/frmnyitokonyvel.h"
#include "stock/frmselejtezes.h"
#include "stock/frmvisszavetmunkalaprol.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString P1 = QStringLiteral("0001000100010001");

class StockWindowsTest : public StockWindowTest {};

template <class Window> std::unique_ptr<QWidget> make()
{
    auto window = std::make_unique<Window>(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    return window;
}

struct WindowCase {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> create;
    QSize size;   // an empty size: the size its layout asks for
};

const WindowCase kWindows[] = {
    {"TfrmAruBeerkKonyvel", make<TfrmAruBeerkKonyvel>, QSize(697, 369)},
    {"TfrmNyitoKonyvel", make<TfrmNyitoKonyvel>, QSize(647, 394)},
    {"TfrmAruBeerkezes", make<TfrmAruBeerkezes>, QSize()},
    {"TfrmAthelyezesRaktHelyKozott", make<TfrmAthelyezesRaktHelyKozott>, QSize()},
    {"TfrmKiadasMunkalapra", make<TfrmKiadasMunkalapra>, QSize()},
    {"TfrmVisszavetMunkalaprol", make<TfrmVisszavetMunkalaprol>, QSize()},
    {"TfrmSelejtezes", make<TfrmSelejtezes>, QSize()},
    {"TfrmLeltarHiany", make<TfrmLeltarHiany>, QSize()},
    {"TfrmLeltarTobblet", make<TfrmLeltarTobblet>, QSize()},
    {"TfrmLeltariNyito", make<TfrmLeltariNyito>, QSize()},
};

TEST_F(StockWindowsTest, EachWindowHasItsOwnSizeWhenBuilt)
{
    DialogRecorder rec;
    for (const WindowCase &c : kWindows) {
        const std::unique_ptr<QWidget> window = c.create();
        const QSize expected = c.size.isValid() ? c.size : window->sizeHint();
        EXPECT_EQ(window->size(), expected) << c.name;
        EXPECT_GE(window->width(), window->minimumSizeHint().width()) << c.name;
        EXPECT_GE(window->height(), window->minimumSizeHint().height()) << c.name;
    }
    const std::unique_ptr<QWidget> scrapping = make<TfrmSelejtezes>();
    EXPECT_EQ(scrapping->minimumSize(), scrapping->size());   // its frame cannot be resized
    EXPECT_EQ(scrapping->maximumSize(), scrapping->size());
    EXPECT_TRUE(rec.texts().isEmpty());
}

TEST_F(StockWindowsTest, ScrappingGridKeepsEveryColumnInViewWhenItScrolls)
{
    for (int sor = 1; sor <= 30; ++sor)
        w().addLot("A1", w().position(1, QString::number(sor)).GetCode(), 1, 10);
    DialogRecorder rec;
    auto window = openWindow<TfrmSelejtezes>();
    edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("A1"));
    window->ed_RaktKodExit();
    auto *grid = window->findChild<QTableWidget *>("grid_Poziciok");
    ASSERT_EQ(grid->rowCount(), 30);
    grid->doItemsLayout();   // the layout the next paint would do
    QApplication::processEvents();

    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    EXPECT_GE(grid->viewport()->width(), grid->horizontalHeader()->length());   // the quantity column whole
}

TEST_F(StockWindowsTest, EnterAtTheEndOfTheChainPressesOk)
{
    w().addLot("A1", P1, 5, 10);
    ModalDialogRecorder rec;
    auto window = openWindow<TfrmSelejtezes>();
    auto *grid = window->findChild<QTableWidget *>("grid_Poziciok");
    auto *ok = window->findChild<QPushButton *>("btn_Ok");

    QTest::keyClicks(edit(window.get(), "ed_RaktKod"), QStringLiteral("A1"));
    QTest::keyClick(edit(window.get(), "ed_RaktKod"), Qt::Key_Return);
    QTest::keyClicks(edit(window.get(), "ed_Mennyiseg"), QStringLiteral("2"));
    QTest::keyClick(edit(window.get(), "ed_Mennyiseg"), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);   // the warehouse: on to the grid
    ASSERT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(StockWindowTest::gridRows(grid), QStringList{"0001|0001|0001||5,00"});

    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), ok);
    EXPECT_TRUE(ok->isDefault());   // the focused button is drawn as the default one
    EXPECT_TRUE(rec.texts().isEmpty());

    QTest::keyClick(ok, Qt::Key_Return);

    EXPECT_EQ(rec.texts(), QStringList{"A selejtezés megtörtént..."});
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 3);
    EXPECT_EQ(window->focusWidget(), edit(window.get(), "ed_RaktKod"));
    EXPECT_FALSE(ok->isDefault());
}

TEST_F(StockWindowsTest, NoMessageIsShownUnderTheBusyCursor)
{
    w().addLot("A1", P1, 5, 10);
    ModalDialogRecorder rec;
    auto window = openWindow<TfrmSelejtezes>();
    for (const char *qty : {"2", "100"}) {   // a success, then the engine's refusal
        edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("A1"));
        window->ed_RaktKodExit();
        edit(window.get(), "ed_Mennyiseg")->setText(QString::fromLatin1(qty));
        window->btn_OkClick();
    }
    ASSERT_EQ(rec.shown().size(), 2u);
    EXPECT_EQ(rec.texts()[0], QStringLiteral("A selejtezés megtörtént..."));
    EXPECT_FALSE(rec.anyUnderWaitCursor());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(StockWindowsTest, DisplayFieldsInTheButtonColourAndLockedPositionFieldsLookLocked)
{
    DialogRecorder rec;
    auto window = openWindow<TfrmLeltarTobblet>();
    for (const char *name : {"ed_Nev", "ed_Csopor", "ed_Tipus", "ed_MinAr", "ed_MaxAr", "ed_AtlagAr"}) {
        QLineEdit *field = edit(window.get(), name);
        EXPECT_TRUE(field->isReadOnly()) << name;
        EXPECT_EQ(field->focusPolicy(), Qt::NoFocus) << name;
        EXPECT_EQ(field->palette().color(QPalette::Active, QPalette::Base),
                  field->palette().color(QPalette::Active, QPalette::Button))
            << name;
    }
    edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("GY"));   // a collector locks the box
    window->ed_RaktKodExit();
    QLineEdit *box = edit(window.get(), "ed_Doboz");
    ASSERT_FALSE(box->isEnabled());
    EXPECT_EQ(box->text(), QStringLiteral("GY"));
    EXPECT_NE(box->palette().color(QPalette::Disabled, QPalette::Base),
              edit(window.get(), "ed_Sor")->palette().color(QPalette::Active, QPalette::Base));

    // The rows of the position grid can be made taller by their grips.
    auto *grid = window->findChild<QTableWidget *>("grid_Poziciok");
    EXPECT_TRUE(grid->verticalHeader()->isVisible());
    EXPECT_EQ(grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
}

TEST_F(StockWindowsTest, TextFieldsTakeNoMoreThanTheirColumnHolds)
{
    struct Case {
        const char *field;
        int length;
        QString label;
    };
    const Case cases[] = {
        {"ed_Bizonylat", 70, QStringLiteral("Bizonylatszám")},
        {"ed_RendKod", 70, QStringLiteral("Rendelési kód")},
        {"ed_RaktKod", 70, QStringLiteral("Raktári kód")},
    };
    auto window = openWindow<TfrmAruBeerkezes>();
    for (const Case &c : cases) {
        DialogRecorder rec;
        QLineEdit *field = edit(window.get(), c.field);
        field->setFocus();
        QTest::keyClicks(field, QString(c.length, QLatin1Char('X')));
        QTest::keyClick(field, Qt::Key_Y);
        QApplication::processEvents();
        EXPECT_EQ(field->text(), QString(c.length, QLatin1Char('X'))) << c.field;
        ASSERT_EQ(rec.texts().size(), 1) << c.field;
        EXPECT_TRUE(rec.texts()[0].contains(c.label)) << rec.texts()[0].toStdString();
    }

    // The parts of a typed position: 4 characters for row, column and shelf, 20 for the box.
    auto surplus = openWindow<TfrmLeltarTobblet>();
    for (const auto &[name, length] : {std::pair{"ed_Sor", 4}, {"ed_Oszlop", 4}, {"ed_Polc", 4}, {"ed_Doboz", 20}}) {
        DialogRecorder rec;
        QLineEdit *field = edit(surplus.get(), name);
        field->setFocus();
        QTest::keyClicks(field, QString(length + 1, QLatin1Char('1')));
        QApplication::processEvents();
        EXPECT_EQ(field->text(), QString(length, QLatin1Char('1'))) << name;
        EXPECT_EQ(rec.texts().size(), 1) << name;
    }
}

// Capitals can be longer than the letters typed ("ß" is "SS"): the field's
// length is checked again after upper-casing, and a paste that would not fit
// is refused whole with the field's warning.
TEST_F(StockWindowsTest, UpperCasedTextIsCheckedForLengthAgain)
{
    auto window = openWindow<TfrmAruBeerkezes>();
    QLineEdit *field = edit(window.get(), "ed_Bizonylat");
    field->setFocus();
    struct Case {
        QString pasted;
        QString kept;
        int warnings;
    };
    const Case cases[] = {
        {QString(35, QChar(0xDF)), QString(70, QLatin1Char('S')), 0},
        {QString(40, QChar(0xDF)), QString(), 1},
        {QStringLiteral("ab") + QString(35, QChar(0xDF)), QStringLiteral("AB"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        DialogRecorder rec;
        field->clear();
        if (c.pasted.startsWith(QLatin1String("ab"))) {   // typed first, then the rest pasted
            QTest::keyClicks(field, QStringLiteral("ab"));
            field->insert(c.pasted.mid(2));
        } else {
            field->insert(c.pasted);
        }
        QApplication::processEvents();
        EXPECT_EQ(field->text(), c.kept);
        ASSERT_EQ(rec.texts().size(), c.warnings);
        if (c.warnings)
            EXPECT_TRUE(rec.texts()[0].contains(QStringLiteral("Bizonylatszám"))) << rec.texts()[0].toStdString();
    }
}

// Capitals can be longer than the letters typed: what is typed next goes
// after them, in every capitals field of the stock windows.
TEST_F(StockWindowsTest, LettersTypedAfterLongerCapitalsKeepTheirOrder)
{
    const std::pair<WindowCase, const char *> fields[] = {
        {{"TfrmAruBeerkezes", make<TfrmAruBeerkezes>}, "ed_Bizonylat"},
        {{"TfrmAruBeerkezes", make<TfrmAruBeerkezes>}, "ed_RendKod"},
        {{"TfrmSelejtezes", make<TfrmSelejtezes>}, "ed_RaktKod"},
        {{"TfrmKiadasMunkalapra", make<TfrmKiadasMunkalapra>}, "ed_Munkalap"},
        {{"TfrmLeltarTobblet", make<TfrmLeltarTobblet>}, "ed_Doboz"},
    };
    for (const auto &[window, name] : fields) {
        SCOPED_TRACE(std::string(window.name) + " " + name);
        DialogRecorder rec;
        const std::unique_ptr<QWidget> shown = window.create();
        shown->show();
        QLineEdit *field = edit(shown.get(), name);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("a\u00DFb\u00DFc"));
        EXPECT_EQ(field->text(), QStringLiteral("ASSBSSC"));
        EXPECT_EQ(field->cursorPosition(), 7);
        EXPECT_TRUE(rec.texts().isEmpty());
    }
}

// Letters typed one by one into the field until it is full: the refused one
// is named with the length the text would have had in capitals.
TEST_F(StockWindowsTest, RefusedLengthIsCountedInCapitals)
{
    auto window = openWindow<TfrmAruBeerkezes>();
    QLineEdit *field = edit(window.get(), "ed_Bizonylat");
    field->setFocus();
    DialogRecorder rec;
    for (int i = 0; i < 36; ++i)
        field->insert(QString(QChar(0xDF)));
    QApplication::processEvents();
    EXPECT_EQ(field->text(), QString(70, QLatin1Char('S')));
    ASSERT_EQ(rec.texts().size(), 1);
    EXPECT_TRUE(rec.texts()[0].contains(QStringLiteral("(a szöveg 72 karakteres)"))) << rec.texts()[0].toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
