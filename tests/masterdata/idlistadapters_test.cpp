/*
 * Checks the adapters that tie master-data items to Qt widgets. A combo or table filled from a
 * list keeps each item with its entry or row, so lookups by id, index or row lead back to the same
 * shared object. The combo case also shows ownership: an item outlives its list while a combo
 * entry holds it, and is freed once the combo is cleared.
 */
#include "core/masterdataobjects.h"
#include "widgets/idlistadapters.h"

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Builds a shared TAltKtgh from its type code, id and name.
std::shared_ptr<TAltKtgh> ktgh(quint8 tipus, int id, const QString &name)
{
    return std::make_shared<TAltKtgh>(tipus, id, name);
}

TEST(IdListAdapters, ComboFillSelectAndKeepRemovedItems)
{
    QComboBox combo;
    ComboIdAdapter adapter(&combo);
    combo.addItem(QStringLiteral("(nincs)"));   // an entry without an item
    std::weak_ptr<TAbstractId> watch;
    {
        TAltKtghList list;
        list.AddItem(ktgh(0, 1, QStringLiteral("Műhely")));
        list.AddItem(ktgh(1, 3, QStringLiteral("Főraktár")));
        list.AddItem(ktgh(1, 4, QStringLiteral("Kőraktár")));
        // Only the two type-1 items are added, after the placeholder entry, so 1 + 2 gives the
        // count of 3.
        list.FillComboByType(adapter, 1);
        ASSERT_EQ(combo.count(), 3);
        EXPECT_EQ(combo.itemText(1), "Főraktár");

        struct Case {
            const char *id;
            int index;
        };
        // Id 1 belongs to the type-0 item that was never added to the combo, so it selects nothing
        // (-1), as does the empty id.
        for (const Case &c : {Case{"4", 2}, Case{"1", -1}, Case{"3", 1}, Case{"", -1}}) {
            list.SelectById(adapter, QString::fromLatin1(c.id));
            EXPECT_EQ(combo.currentIndex(), c.index) << c.id;
        }
        list.SelectById(adapter, QStringLiteral("3"));
        watch = adapter.currentItem();
        list.Clear();
    }
    // The list is gone; the combo entry still holds its item.
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(adapter.currentItem()->Name, "Főraktár");
    EXPECT_EQ(ComboItem(&combo, 0), nullptr);
    combo.clear();
    EXPECT_TRUE(watch.expired());
}

TEST(IdListAdapters, TableRowsCarryTheirItems)
{
    QTableWidget table(2, 1);
    TableIdAdapter adapter(&table);
    TCsoportList list;
    auto csavar = std::make_shared<TCsoport>(1, QStringLiteral("Csavar"), 2, QStringLiteral("Kötőelemek"));
    auto anya = std::make_shared<TCsoport>(2, QStringLiteral("Anya"), 0, QString());
    list.AddItem(csavar);
    list.AddItem(anya);

    // Lays the item on table row 4 from column 1, so the 2×1 table grows to 5 rows and 4 columns.
    csavar->ShowInGrid(adapter, 4, 1);
    EXPECT_EQ(table.rowCount(), 5);
    EXPECT_EQ(table.columnCount(), 4);
    EXPECT_EQ(adapter.cell(1, 4), "Csavar");
    EXPECT_EQ(adapter.cell(2, 4), "Kötőelemek");
    EXPECT_EQ(adapter.cell(3, 4), "Egység / gyüjtő");
    EXPECT_EQ(table.columnWidth(2), 300);

    EXPECT_EQ(list.GridRowOf(adapter, csavar.get()), 4);
    EXPECT_EQ(list.GridRowOf(adapter, anya.get()), -1);
    EXPECT_EQ(TableRowItem(&table, 4), csavar);
    EXPECT_EQ(TableRowItem(&table, 0), nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
