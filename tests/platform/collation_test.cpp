#include "platform/collation.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(Collation, HungarianAlphabetOrder)
{
    const QStringList expected = {
        QStringLiteral("A"),  QStringLiteral("Á"),  QStringLiteral("B"),  QStringLiteral("C"),
        QStringLiteral("Cs"), QStringLiteral("D"),  QStringLiteral("E"),  QStringLiteral("É"),
        QStringLiteral("F"),  QStringLiteral("I"),  QStringLiteral("Í"),  QStringLiteral("O"),
        QStringLiteral("Ó"),  QStringLiteral("Ö"),  QStringLiteral("Ő"),  QStringLiteral("P"),
        QStringLiteral("U"),  QStringLiteral("Ú"),  QStringLiteral("Ü"),  QStringLiteral("Ű"),
        QStringLiteral("Z"),  QStringLiteral("Zs"),
    };
    QStringList shuffled = expected;
    std::reverse(shuffled.begin(), shuffled.end());
    collation::sort(shuffled);
    EXPECT_EQ(shuffled, expected);
}

TEST(Collation, NamesSortAsOnAHungarianDesktop)
{
    QStringList names = {QStringLiteral("Kedvezményes 5%"), QStringLiteral("Általános 27%"),
                         QStringLiteral("Zárt"), QStringLiteral("Ütemezett"), QStringLiteral("Alap"),
                         QStringLiteral("öntvény"), QStringLiteral("Olaj")};
    collation::sort(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alap"), QStringLiteral("Általános 27%"),
                                  QStringLiteral("Kedvezményes 5%"), QStringLiteral("Olaj"),
                                  QStringLiteral("öntvény"), QStringLiteral("Ütemezett"), QStringLiteral("Zárt")}));
}

TEST(Collation, EqualOnlyForTheSameText)
{
    EXPECT_EQ(collation::compare(QStringLiteral("abc"), QStringLiteral("abc")), 0);
    EXPECT_NE(collation::compare(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
    EXPECT_TRUE(collation::less(QStringLiteral("Tétel 2"), QStringLiteral("Tétel 10")));
}

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
