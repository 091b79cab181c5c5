/*
 * Checks that collation orders Hungarian text as a Hungarian reader expects. Digraphs sort as
 * single letters, accented vowels follow their plain forms, and numbers compare by value. The
 * final test checks that sorting a whole list with collation::sort gives the same order as
 * comparing its texts one pair at a time with collation::less.
 */
#include "platform/collation.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(Collation, HungarianAlphabetOrder)
{
    // Cs comes after C and Zs after Z. Each accented vowel follows its plain one: Ö before Ő, and
    // Ü before Ű.
    const QStringList expected = {
        QStringLiteral("A"),  QStringLiteral("Á"),  QStringLiteral("B"),  QStringLiteral("C"),
        QStringLiteral("Cs"), QStringLiteral("D"),  QStringLiteral("E"),  QStringLiteral("É"),
        QStringLiteral("F"),  QStringLiteral("I"),  QStringLiteral("Í"),  QStringLiteral("O"),
        QStringLiteral("Ó"),  QStringLiteral("Ö"),  QStringLiteral("Ő"),  QStringLiteral("P"),
        QStringLiteral("U"),  QStringLiteral("Ú"),  QStringLiteral("Ü"),  QStringLiteral("Ű"),
        QStringLiteral("Z"),  QStringLiteral("Zs"),
    };
    QStringList shuffled = expected;
    // Reversing makes every element start far from its place, so the sort really has to move each
    // of them.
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
    // Lowercase "öntvény" lands between Olaj and Ütemezett, so case does not lead. Á comes right
    // after A, not after Z as plain code-point order would put it.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alap"), QStringLiteral("Általános 27%"),
                                  QStringLiteral("Kedvezményes 5%"), QStringLiteral("Olaj"),
                                  QStringLiteral("öntvény"), QStringLiteral("Ütemezett"), QStringLiteral("Zárt")}));
}

TEST(Collation, EqualOnlyForTheSameText)
{
    EXPECT_EQ(collation::compare(QStringLiteral("abc"), QStringLiteral("abc")), 0);
    // Texts that differ only in case still compare unequal, so the order among them is fixed.
    EXPECT_NE(collation::compare(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
    // Digit runs compare by value: 2 comes before 10, although the character '1' is less than '2'.
    EXPECT_TRUE(collation::less(QStringLiteral("Tétel 2"), QStringLiteral("Tétel 10")));
}

// A long list sorted at once comes out exactly as comparing its texts pairwise
// puts it: digraphs, accents, numbers, case variants, blanks and punctuation.
TEST(Collation, ListSortMatchesPairwiseComparison)
{
    const QStringList stems = {QStringLiteral("cs"),    QStringLiteral("Cs"),     QStringLiteral("ccs"),
                               QStringLiteral("CSAP"),  QStringLiteral("csap"),   QStringLiteral("dzs"),
                               QStringLiteral("Ő"),     QStringLiteral("ö"),      QStringLiteral("Ö"),
                               QStringLiteral("o"),     QStringLiteral("Zs"),     QStringLiteral("z"),
                               QStringLiteral("Élő"),   QStringLiteral("elo"),    QStringLiteral("M10"),
                               QStringLiteral("M9"),    QStringLiteral("m09"),    QStringLiteral("a-b"),
                               QStringLiteral("a b"),   QStringLiteral("ab"),     QStringLiteral(""),
                               QStringLiteral(" x"),    QStringLiteral("#1"),     QStringLiteral("nny"),
                               QStringLiteral("Nny"),   QStringLiteral("ly"),     QStringLiteral("lly")};
    QStringList texts;
    for (const QString &a : stems)
        for (const QString &b : {QStringLiteral(""), QStringLiteral("1"), QStringLiteral(" 2"), QStringLiteral("ó")})
            texts << a + b;
    QStringList expected = texts;
    std::stable_sort(expected.begin(), expected.end(), collation::less);
    // Pass 1 feeds the same texts in reverse. Matching in both passes shows that the result of
    // sort does not depend on input order.
    for (int pass = 0; pass < 2; ++pass) {
        QStringList sorted = texts;
        if (pass == 1)
            std::reverse(sorted.begin(), sorted.end());
        collation::sort(sorted);
        EXPECT_EQ(sorted, expected) << "pass " << pass;
    }
}

#include <QCoreApplication>

int main(int argc, char **argv)
{
    // The application object is created before any test runs and lives until RUN_ALL_TESTS
    // returns.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
