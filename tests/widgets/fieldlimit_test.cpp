#include "widgets/fieldlimit.h"

#include "tests/support/recordingdialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Field {
    QLineEdit edit;
    Field()
    {
        LimitToColumn(&edit, 5, QStringLiteral("Bizonylatszám"));
        edit.show();
        QApplication::setActiveWindow(&edit);
        edit.setFocus();
    }
};

// Types text as key presses (QTest::keyClicks takes only ASCII).
void type(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

TEST(FieldLimit, TypingStopsAtTheColumnLengthWithAWarningNamingTheField)
{
    DialogRecorder rec;
    Field f;
    type(&f.edit, QStringLiteral("őrség1"));
    EXPECT_EQ(f.edit.text(), QStringLiteral("őrség"));
    QCoreApplication::processEvents();
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].caption, QStringLiteral("Figyelem"));
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("„Bizonylatszám”")));
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("legfeljebb 5")));
}

TEST(FieldLimit, UnstorableCharacterIsRefusedNotReplaced)
{
    DialogRecorder rec;
    Field f;
    type(&f.edit, QStringLiteral("a€b"));
    EXPECT_EQ(f.edit.text(), QStringLiteral("ab"));
    QCoreApplication::processEvents();
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("„€”")));
}

TEST(FieldLimit, LongPasteIsRefusedWholeNotCut)
{
    DialogRecorder rec;
    Field f;
    QApplication::clipboard()->setText(QStringLiteral("1234567"));
    f.edit.paste();
    EXPECT_EQ(f.edit.text(), QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.messages().size(), 1u);
}

TEST(FieldLimit, ProblemTexts)
{
    EXPECT_EQ(ColumnTextProblem(QStringLiteral("Őz"), 2, QStringLiteral("Doboz")), QString());
    EXPECT_FALSE(ColumnTextProblem(QStringLiteral("abc"), 2, QStringLiteral("Doboz")).isEmpty());
    EXPECT_TRUE(ColumnTextProblem(QStringLiteral("Š"), 2, QStringLiteral("Doboz")).isEmpty());
    EXPECT_FALSE(ColumnTextProblem(QStringLiteral("€"), 2, QStringLiteral("Doboz")).isEmpty());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
