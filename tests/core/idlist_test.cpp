#include "core/idlist.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>

namespace {

// In-memory combo box and grid.
class FakeCombo : public IdCombo {
public:
    struct Entry {
        QString text;
        TAbstractIdPtr item;
    };
    std::vector<Entry> entries;
    int current = -1;

    int count() const override { return int(entries.size()); }
    void addItem(const QString &text, const TAbstractIdPtr &item) override { entries.push_back({text, item}); }
    TAbstractIdPtr itemAt(int index) const override { return entries.at(size_t(index)).item; }
    int currentIndex() const override { return current; }
    void setCurrentIndex(int index) override { current = index; }
};

class FakeGrid : public IdGrid {
public:
    int rows = 0, cols = 0;
    std::map<std::pair<int, int>, QString> cells;
    std::map<int, TAbstractIdPtr> items;
    std::map<int, int> widths;

    int rowCount() const override { return rows; }
    void setRowCount(int r) override { rows = r; }
    int colCount() const override { return cols; }
    void setColCount(int c) override { cols = c; }
    void setCell(int col, int row, const QString &text) override { cells[{col, row}] = text; }
    void setColWidth(int col, int width) override { widths[col] = width; }
    void setRowItem(int row, const TAbstractIdPtr &item) override { items[row] = item; }
    TAbstractIdPtr rowItem(int row) const override
    {
        auto it = items.find(row);
        return it == items.end() ? nullptr : it->second;
    }
};

std::shared_ptr<TIntID> intItem(int id, const QString &name) { return std::make_shared<TIntID>(id, name); }

TEST(IdList, FindByIdReturnsTheFirstOfTwoEqualIds)
{
    TAbstractIdList list;
    auto first = std::make_shared<TAbstractId>("7", "első");
    list.AddItem(first);
    list.AddItem(std::make_shared<TAbstractId>("7", "második"));
    EXPECT_EQ(list.FindById("7"), first);
    EXPECT_EQ(list.FindById("8"), nullptr);
}

TEST(IdList, NextIdFollowsTheHighestIdEvenAfterRemovals)
{
    TIntIDList list;
    for (int id : {5, 2, 9})
        list.AddItem(intItem(id, QString::number(id)));
    EXPECT_EQ(list.NextId(), 10);
    list.Delete(2);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.NextId(), 10);

    // The base add neither raises MaxId nor uses the integer key.
    TAbstractIdList &base = list;
    base.AddItem(intItem(50, "ötven"));
    EXPECT_EQ(list.MaxId(), 9);
}

TEST(IdList, NextIdAtTheLargestIntegerOverflows)
{
    TIntIDList list;
    list.AddItem(intItem(std::numeric_limits<int>::max(), "max"));
    EXPECT_THROW(list.NextId(), EIntOverflow);
}

TEST(IdList, BareTextAddDependsOnTheListKind)
{
    TIntIDList ints;
    EXPECT_EQ(ints.Add("abc"), -1);
    EXPECT_EQ(ints.Count(), 0);

    TAbstractIdList plain;
    EXPECT_EQ(plain.Add("abc"), 0);
    EXPECT_EQ(plain.GetItem(0)->Id, "abc");
    EXPECT_EQ(plain.GetItem(0)->Name, "abc");
    EXPECT_THROW(plain.GetItem(1), EListIndexError);
}

TEST(IdList, KeyIsFixedWhenTheItemIsAdded)
{
    TAbstractIdList list;
    auto item = intItem(0, "új");
    list.AddItem(item);
    item->Id = "42";
    EXPECT_EQ(list.Key(0), "0");
    EXPECT_EQ(list.FindById("42"), item);
    EXPECT_EQ(list.IndexOfKey("42"), -1);
}

TEST(IdList, RemovedItemStaysAliveWhileAComboShowsIt)
{
    FakeCombo combo;
    std::weak_ptr<TAbstractId> watch;
    {
        TIntIDList list;
        auto item = intItem(3, "Főraktár");
        watch = item;
        list.AddItem(item);
        item.reset();
        list.FillCombo(combo);
        list.Clear();
    }
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(combo.itemAt(0)->Name, "Főraktár");
}

TEST(IdList, SelectByIdWithoutAMatchLeavesNothingSelected)
{
    TIntIDList list;
    list.AddItem(intItem(1, "a"));
    list.AddItem(intItem(2, "b"));
    FakeCombo combo;
    combo.addItem("blank", nullptr);
    list.FillCombo(combo);
    list.SelectById(combo, "2");
    EXPECT_EQ(combo.current, 2);
    list.SelectById(combo, "99");
    EXPECT_EQ(combo.current, -1);
}

TEST(IdList, SetNameIgnoresBlankAndUnchangedNames)
{
    struct Case {
        QString value;
        QString expected;
    };
    const Case cases[] = {{"   ", "Régi"}, {"Régi", "Régi"}, {" Ab", " Ab"}, {"\t\n", "Régi"}};
    for (const Case &c : cases) {
        TAbstractId item("1", "Régi");
        item.SetName(c.value);
        EXPECT_EQ(item.Name, c.expected) << c.value.toStdString();
    }
}

TEST(IdList, ShowInGridGrowsTheGridAndGridRowOfFindsTheRow)
{
    FakeGrid grid;
    grid.rows = 2;
    grid.cols = 1;
    TIntIDList list;
    auto shown = intItem(1, "látszik");
    auto hidden = intItem(2, "nem látszik");
    list.AddItem(shown);
    list.AddItem(hidden);
    shown->ShowInGrid(grid, 5, 2);
    EXPECT_EQ(grid.rows, 6);
    EXPECT_EQ(grid.cols, 3);
    EXPECT_EQ((grid.cells[{2, 5}]), "látszik");
    EXPECT_EQ(list.GridRowOf(grid, shown.get()), 5);
    EXPECT_EQ(list.GridRowOf(grid, hidden.get()), -1);
}

TEST(IdList, StreamRoundTripDropsDeletedItems)
{
    TIntIDList list;
    list.AddItem(intItem(1, "Árvíztűrő"));
    auto second = intItem(2, "tükörfúrógép");
    list.AddItem(second);
    list.AddItem(intItem(3, "ő ű"));

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    list.SaveToStream(buffer);
    EXPECT_EQ(qFromLittleEndian<qint32>(buffer.data().constData()), 3);

    TIntIDList copy;
    copy.LoadFromStream(buffer);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.GetItem(0)->Name, "Árvíztűrő");
    EXPECT_EQ(copy.GetItem(2)->Id, "3");

    second->Deleted = true;
    list.SaveToStream(buffer);
    copy.LoadFromStream(buffer);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetItem(1)->Name, "ő ű");
}

TEST(IdList, FileBackedListCreatesAnEmptyFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lista.dat");
    {
        TIntIDList list(path);
        EXPECT_EQ(list.Count(), 0);
        ASSERT_NE(list.FileStream(), nullptr);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(4, '\0'));

    TIntIDList list;
    list.AddItem(intItem(4, "négy"));
    list.SaveToFile(path);
    TIntIDList loaded;
    loaded.LoadFromFile(path);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.GetItem(0)->Name, "négy");
    loaded.LoadFromFile(dir.filePath("nincs.dat"));
    EXPECT_EQ(loaded.Count(), 1);
}

TEST(IdList, XmlFormAndItsErrors)
{
    TIntIDList list;
    list.AddItem(intItem(1, "egy"));
    list.AddItem(intItem(2, "kettő"));
    TXmlNode root("Lista");
    list.SaveItemToXML(0, root);
    list.SaveItemToXML(1, root);
    EXPECT_THROW(list.SaveItemToXML(2, root), ERangeError);

    const TXmlNode parsed = TXmlNode::fromXml(root.toXml());
    const TXmlNode *node = nullptr;
    EXPECT_EQ(list.FindItemByXMLNode(1, parsed, &node, false), list.GetItem(1));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->tag(), "TIntID");
    try {
        list.FindItemByXMLNode(2, parsed, &node, false);
        FAIL();
    } catch (const EParserError &e) {
        EXPECT_EQ(e.message(), "The XML node does not contain entry for TIntIDList");
    }

    TIntID item(2, "régi");
    const QDateTime stamp = item.LoadFromXML(*node);
    EXPECT_EQ(item.Name, "kettő");
    EXPECT_LE(qAbs(stamp.secsTo(QDateTime::currentDateTime())), 5);

    TIntID other(3, "x");
    EXPECT_THROW(other.LoadFromXML(*node), ECoreError);
    TAbstractId wrongClass("2", "x");
    EXPECT_THROW(wrongClass.LoadFromXML(*node), ECoreError);
}

TEST(IdList, IntIdOfANonNumericIdFails)
{
    TIntID item(1, "x");
    item.Id = "abc";
    EXPECT_THROW(item.IntId(), EConvertError);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
