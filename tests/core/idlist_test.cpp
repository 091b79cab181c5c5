/*
 * Gtest cases for the id lists. They cover lookups, id allocation, combo and grid filling through
 * the fakes, binary stream and file round trips, and XML save and load with the error messages
 * each path raises. Each test builds its own lists. The only shared state is the clock function,
 * which the XML test overrides and then resets. main builds a QApplication before gtest runs.
 */
#include "core/idlist.h"
#include "idlist_fakes.h"
#include "platform/clock.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Builds a TIntID as a shared pointer, the form that AddItem and the fakes take.
std::shared_ptr<TIntID> intItem(int id, const QString &name) { return std::make_shared<TIntID>(id, name); }

TEST(IdList, FindByIdReturnsTheFirstOfTwoEqualIds)
{
    TAbstractIdList list;
    auto first = std::make_shared<TAbstractId>("7", "első");
    list.AddItem(first);
    list.AddItem(std::make_shared<TAbstractId>("7", "második"));
    // Two items share id 7, and the first one added is expected. An id no item has gives nullptr.
    EXPECT_EQ(list.FindById("7"), first);
    EXPECT_EQ(list.FindById("8"), nullptr);
}

TEST(IdList, NextIdFollowsTheHighestIdEvenAfterRemovals)
{
    TIntIDList list;
    for (int id : {5, 2, 9})
        list.AddItem(intItem(id, QString::number(id)));
    // Ids 5, 2 and 9 arrive out of order, and NextId is expected to give 10, one past the highest
    // seen.
    EXPECT_EQ(list.NextId(), 10);
    list.Delete(2);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // The list is empty after Delete and Clear, yet NextId stays 10: the highest id outlives the
    // items that carried it.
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
    // With INT_MAX as the highest id the next one cannot fit in an int, so NextId throws
    // EIntOverflow rather than wrapping.
    EXPECT_THROW(list.NextId(), EIntOverflow);
}

TEST(IdList, BareTextAddDependsOnTheListKind)
{
    TIntIDList ints;
    // The integer list rejects non-numeric text: it returns -1 and stores nothing. The plain list
    // stores the text at index 0 as both Id and Name.
    EXPECT_EQ(ints.Add("abc"), -1);
    EXPECT_EQ(ints.Count(), 0);

    TAbstractIdList plain;
    EXPECT_EQ(plain.Add("abc"), 0);
    EXPECT_EQ(plain.GetItem(0)->Id, "abc");
    EXPECT_EQ(plain.GetItem(0)->Name, "abc");
    // GetItem checks its index, so one past the last item throws EListIndexError.
    EXPECT_THROW(plain.GetItem(1), EListIndexError);
}

TEST(IdList, KeyIsFixedWhenTheItemIsAdded)
{
    TAbstractIdList list;
    auto item = intItem(0, "új");
    list.AddItem(item);
    item->Id = "42";
    // The key is taken at AddItem time. After Id changes, Key stays "0" and IndexOfKey cannot find
    // "42", while FindById compares the live Id and finds the item.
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
        // Dropping the local pointer and clearing the list leaves the combo as the only owner, so
        // the item must survive the list's destruction.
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
    // A blank entry at index 0 shifts the list's items to 1 and 2, so id 2 is expected at combo
    // index 2. An unknown id resets the selection to -1 instead of keeping the old one.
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
    // An input that is blank, whitespace-only or equal to the current name leaves Name unchanged.
    // Text with a leading space is stored untrimmed.
    const Case cases[] = {{"   ", "Régi"}, {"Régi", "Régi"}, {" Ab", " Ab"}, {"\t\n", "Régi"}};
    for (const Case &c : cases) {
        TAbstractId item("1", "Régi");
        item.SetName(c.value);
        EXPECT_EQ(item.Name, c.expected) << c.value.toStdString();
    }
}

TEST(IdList, ShowInGridGrowsTheGridAndGridRowOfFindsTheRow)
{
    FakeGrid grid(1, 2);
    TIntIDList list;
    auto shown = intItem(1, "látszik");
    auto hidden = intItem(2, "nem látszik");
    list.AddItem(shown);
    list.AddItem(hidden);
    // The grid starts at 1 column and 2 rows. Writing at row 5, column 2 is expected to grow it to
    // 6 rows and 3 columns, one past the highest indexes written.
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
    // The stream opens with the item count as a little-endian 32-bit integer, here 3.
    EXPECT_EQ(qFromLittleEndian<qint32>(buffer.data().constData()), 3);

    TIntIDList copy;
    // The buffer is not rewound after saving, so the test relies on LoadFromStream reading from
    // the buffer's beginning.
    copy.LoadFromStream(buffer);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.GetItem(0)->Name, "Árvíztűrő");
    EXPECT_EQ(copy.GetItem(2)->Id, "3");

    second->Deleted = true;
    // With item 2 marked Deleted, the reload gives 2 items and the third moves to index 1. The
    // count drops from 3 to 2, so the load replaces what copy held instead of appending.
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
        // A path with no file behind it yields a file holding only a zero count, four zero bytes,
        // and the list keeps a stream open on it.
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
    // Loading a path that does not exist leaves the list unchanged, still with one item.
    loaded.LoadFromFile(dir.filePath("nincs.dat"));
    EXPECT_EQ(loaded.Count(), 1);
}

// Returns the message of any ECoreError the action throws, or a marker text if it throws none.
// Other exception types propagate.
QString messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ECoreError &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

TEST(IdList, XmlFormAndItsErrors)
{
    const QDateTime written(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
    // The clock is pinned so that the write time stored in each entry is known. LoadFromXML must
    // later return exactly that value.
    appclock::setNowFunction([written] { return written; });
    // The leading space, ampersand and angle brackets check that XML escaping round-trips the name
    // unchanged.
    const QString oddName = QStringLiteral(" Kft. & Tsa <kettő>");
    TIntIDList list;
    list.AddItem(intItem(1, "egy"));
    list.AddItem(intItem(2, oddName));
    TXmlNode root("Lista");
    list.SaveItemToXML(0, root);
    list.SaveItemToXML(1, root);
    appclock::setNowFunction({});
    EXPECT_EQ(messageOf([&] { list.SaveItemToXML(2, root); }), "Value of index is out of range: 2");

    const TXmlNode parsed = TXmlNode::fromXml(root.toXml());
    const TXmlNode *node = nullptr;
    // The first argument selects an XML entry by position. Entry 1 holds id 2, which this list has
    // at index 1, and its node carries the class name as tag. There is no entry 2, so that lookup
    // fails.
    EXPECT_EQ(list.FindItemByXMLNode(1, parsed, &node, false), list.GetItem(1));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->tag(), "TIntID");
    EXPECT_EQ(messageOf([&] { list.FindItemByXMLNode(2, parsed, &node, false); }),
              "The XML node does not contain entry for TIntIDList");

    // An entry the list lacks is created on request, but not added.
    TIntIDList onlyFirst;
    onlyFirst.AddItem(intItem(1, "egy"));
    EXPECT_EQ(onlyFirst.FindItemByXMLNode(1, parsed, &node, false), nullptr);
    // With create set, the item is built from entry 1 with id 2, but the list still holds only its
    // one item.
    const TAbstractIdPtr created = onlyFirst.FindItemByXMLNode(1, parsed, &node, true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Id, "2");
    EXPECT_EQ(onlyFirst.Count(), 1);

    TIntID item(2, "régi");
    // Loading into an item with the same id restores the escaped name and returns the pinned write
    // time.
    EXPECT_EQ(item.LoadFromXML(*node), written);
    EXPECT_EQ(item.Name, oddName);

    TIntID other(3, "x");
    // An id mismatch and a node of another class each give their own message.
    EXPECT_EQ(messageOf([&] { other.LoadFromXML(*node); }), "Invalid Id in XML node!");
    TAbstractId wrongClass("2", "x");
    EXPECT_EQ(messageOf([&] { wrongClass.LoadFromXML(*node); }), "Invalid XML node in parser function!");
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
