// The demo database as a newcomer meets it in the master item window: the
// property values of the demo items are shown and kept by a save, and a value
// typed for a property that has no value type yet is refused with a message
// instead of being stored as the empty value.

#include "masterdata/frmtorzstetelek.h"
#include "masterdata/tablegridview.h"
#include "masterdata_support.h"
#include "platform/sqlscript.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>

#include <ostream>

// Readable failure output.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class DemoData : public ItemWindowDb {
protected:
    static void SetUpTestSuite()
    {
        ItemWindowDb::SetUpTestSuite();
        sqlscript::runFile(DM->conDB, QStringLiteral(KORVEL_SOURCE_DIR "/sql/demo.sql"));
    }

    // The item loaded by its stock code, as a user types it and leaves the field.
    static void load(TfrmTorzsTetelek &w, const QString &code)
    {
        auto *field = w.findChild<QLineEdit *>(QStringLiteral("ed_Raktkod"));
        ASSERT_NE(field, nullptr);
        field->setText(code);
        if (field->hasFocus())   // the field the window opens in: left, as the user leaves it
            field->clearFocus();
        else
            w.ed_RaktkodExit();
    }

    // The grid row of a property, by name (0 when there is none).
    static int row(TableGridView &grid, const QString &name)
    {
        for (int r = 1; r < grid.rowCount(); ++r)
            if (grid.cell(0, r) == name)
                return r;
        return 0;
    }

    static QString stored(const QString &code, const QString &property)
    {
        return text(QStringLiteral("SELECT E.FSTRING FROM TTULAJERTEK E JOIN TTULAJDONSAGOK T ON T.FAZONOSITO = "
                                   "E.FTULAJDONSAG WHERE E.FRAKTKOD = '%1' AND T.FNEV = '%2'")
                        .arg(code, property));
    }
};

TEST_F(DemoData, EveryDemoValueIsShownAndKeptBySavingTheItemUnchanged)
{
    // Every value of the demo data belongs to a property that can hold it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTULAJERTEK E JOIN TTULAJDONSAGOK T ON T.FAZONOSITO = E.FTULAJDONSAG "
                    "WHERE T.FTIPUS = 0 AND E.FSTRING <> '#NULL#'"),
              0);
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    load(w, QStringLiteral("CS-M6-40"));
    const struct {
        QString property, shown;
    } values[] = {{QStringLiteral("Hossz (mm)"), QStringLiteral("40")}, {QStringLiteral("Anyag"), QStringLiteral("acél")}};
    for (const auto &v : values) {
        const int r = row(w.propCells(), v.property);
        ASSERT_GT(r, 0) << v.property.toStdString();
        EXPECT_EQ(w.propCells().cell(1, r), v.shown) << v.property.toStdString();
    }
    rec.answer(dialogs::Yes);   // "A raktári kód már létezik! Felülírja?"
    w.btn_MentClick();
    EXPECT_EQ(rec.texts(), QStringList{"A raktári kód már létezik! Felülírja?"});
    for (const auto &v : values)
        EXPECT_EQ(stored(QStringLiteral("CS-M6-40"), v.property), v.shown) << v.property.toStdString();
}

// A property defined without a value type ("Üres") keeps no value: a typed
// text stops the save with a message, stays in its focused cell, and nothing
// of the item is written. Left empty, the save goes on.
TEST_F(DemoData, AValueTypedForAPropertyWithoutAValueTypeStopsTheSave)
{
    exec("INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS, FLEIRAS) VALUES ('Megjegyzés', 0, '')");
    DialogRecorder rec;
    TfrmTorzsTetelek w(nullptr);
    w.show();
    QApplication::setActiveWindow(&w);
    load(w, QStringLiteral("AN-M6"));
    const int r = row(w.propCells(), QStringLiteral("Megjegyzés"));
    ASSERT_GT(r, 0);
    const QString before = text("SELECT FIDO FROM TTORZS WHERE FRAKTKOD = 'AN-M6'");
    w.propCells().setCell(1, r, QStringLiteral("rozsdamentes"));
    w.btn_MentClick();
    EXPECT_EQ(rec.texts(), QStringList{"A(z) „Megjegyzés” tulajdonságnak nincs értéktípusa („Üres”), ezért nem kaphat "
                                       "értéket. Adja meg a típusát a „Törzs elemek tulajdonságai” ablakban, vagy "
                                       "törölje az értéket."});
    EXPECT_EQ(w.propCells().cell(1, r), "rozsdamentes");
    auto *grid = w.findChild<QTableWidget *>(QStringLiteral("grid_Tulajdonsagok"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->currentRow(), r - 1);
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(text("SELECT FIDO FROM TTORZS WHERE FRAKTKOD = 'AN-M6'"), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TTULAJERTEK E JOIN TTULAJDONSAGOK T ON T.FAZONOSITO = E.FTULAJDONSAG "
                    "WHERE T.FNEV = 'Megjegyzés'"),
              0);

    rec.clear();
    w.propCells().setCell(1, r, QStringLiteral(" "));
    rec.answer(dialogs::Yes);
    w.btn_MentClick();
    EXPECT_EQ(rec.texts(), QStringList{"A raktári kód már létezik! Felülírja?"});
    EXPECT_EQ(stored(QStringLiteral("AN-M6"), QStringLiteral("Megjegyzés")), "#NULL#");
    exec("DELETE FROM TTULAJERTEK WHERE FTULAJDONSAG = (SELECT FAZONOSITO FROM TTULAJDONSAGOK WHERE FNEV = 'Megjegyzés')");
    exec("DELETE FROM TTULAJDONSAGOK WHERE FNEV = 'Megjegyzés'");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
