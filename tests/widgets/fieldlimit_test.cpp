/*
 * Tests for LimitToColumn, which holds a line edit or plain text edit to a column's length and
 * storable characters, and for ColumnTextProblem, which returns a warning text for a value or an
 * empty string when the value is acceptable. Edits arrive as key events or pastes; a refused edit
 * leaves the text as it was before that edit. A DialogRecorder catches the warnings, and the tests
 * check how many there are and that their caption and text name the field and the reason.
 */
#include "widgets/fieldlimit.h"

#include "tests/support/recordingdialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A single line edit limited to 5 characters, shown and made active so key events reach it with
// focus.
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
        // Key_unknown with the character as event text lets the widget insert the character
        // whatever its key code; a press and a release are sent for each one.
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
    // The limit counts characters, not bytes: the five accented letters fit although they take
    // more bytes in UTF-8, and only the sixth character, 1, is refused.
    type(&f.edit, QStringLiteral("őrség1"));
    EXPECT_EQ(f.edit.text(), QStringLiteral("őrség"));
    // Pending events are run before the check, so a warning delivered through the event loop is
    // counted as well.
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
    // The refused € does not end the typing: b is still accepted after it, and the single warning
    // quotes the refused character.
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
    // Seven pasted characters exceed the limit of 5, and the field stays empty rather than keeping
    // the first five.
    f.edit.paste();
    EXPECT_EQ(f.edit.text(), QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.messages().size(), 1u);
}

// A multi-line text: an edit that breaks the rule is undone whole, the cursor
// stays where the edit began, one warning names the field.
TEST(FieldLimit, MultiLineTextKeepsItsColumnsLengthAndCharacters)
{
    // Each case starts from "abcd" with the cursor after "ab" and a limit of 6. Typing "xyz"
    // inserts x and y to reach six characters and refuses z; of three line breaks only two fit,
    // since each counts as one character; the paste "1✓" is refused for its character even though
    // its length would fit.
    const struct {
        const char *label;
        QString typed;     // typed key by key at the cursor
        QString pasted;    // or inserted in one piece
        QString result;
        const char *reason;   // nullptr: accepted, no warning
    } cases[] = {
        {"fits", QStringLiteral("ő\n"), {}, QStringLiteral("abő\ncd"), nullptr},
        {"typed past the length", QStringLiteral("xyz"), {}, QStringLiteral("abxycd"), "legfeljebb 6 karakter"},
        {"line break counts", QStringLiteral("\n\n\n"), {}, QStringLiteral("ab\n\ncd"), "legfeljebb 6 karakter"},
        {"euro sign", QStringLiteral("€"), {}, QStringLiteral("abcd"), "nem tárolható: „€”"},
        {"long paste", {}, QStringLiteral("123"), QStringLiteral("abcd"), "legfeljebb 6 karakter"},
        {"paste with a bad character", {}, QStringLiteral("1✓"), QStringLiteral("abcd"), "nem tárolható: „✓”"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh recorder per case keeps each case's warnings apart, so exactly one can be
        // expected.
        DialogRecorder rec;
        QPlainTextEdit memo;
        LimitToColumn(&memo, 6, QStringLiteral("Megjegyzés"));
        memo.setPlainText(QStringLiteral("abcd"));
        memo.show();
        QApplication::setActiveWindow(&memo);
        memo.setFocus();
        QTextCursor cursor = memo.textCursor();
        cursor.setPosition(2);
        memo.setTextCursor(cursor);
        if (!c.pasted.isEmpty())
            memo.insertPlainText(c.pasted);
        for (const QChar ch : c.typed) {
            // A line break is typed as the Return key rather than sent as event text.
            if (ch == QLatin1Char('\n'))
                QTest::keyClick(&memo, Qt::Key_Return);
            else
                type(&memo, QString(ch));
        }
        EXPECT_EQ(memo.toPlainText(), c.result);
        if (c.reason) {
            // For a refused edit the cursor stays where the edit began, just before "cd" in the
            // result: position 4 in "abxycd" and "ab\n\ncd", 2 in an unchanged "abcd".
            EXPECT_EQ(memo.textCursor().position(), c.result.indexOf(QLatin1String("cd")));
        }
        QCoreApplication::processEvents();
        if (!c.reason) {
            EXPECT_TRUE(rec.messages().empty());
            continue;
        }
        ASSERT_EQ(rec.messages().size(), 1u);
        EXPECT_EQ(rec.messages()[0].caption, QStringLiteral("Figyelem"));
        EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("„Megjegyzés”"))) << rec.messages()[0].text.toStdString();
        EXPECT_TRUE(rec.messages()[0].text.contains(QString::fromUtf8(c.reason))) << rec.messages()[0].text.toStdString();
    }
}

TEST(FieldLimit, ProblemTexts)
{
    // An empty result means acceptable: "Őz" and "Š" pass with a limit of 2, while "abc" is too
    // long and "€" cannot be stored.
    EXPECT_EQ(ColumnTextProblem(QStringLiteral("Őz"), 2, QStringLiteral("Doboz")), QString());
    EXPECT_FALSE(ColumnTextProblem(QStringLiteral("abc"), 2, QStringLiteral("Doboz")).isEmpty());
    EXPECT_TRUE(ColumnTextProblem(QStringLiteral("Š"), 2, QStringLiteral("Doboz")).isEmpty());
    EXPECT_FALSE(ColumnTextProblem(QStringLiteral("€"), 2, QStringLiteral("Doboz")).isEmpty());
}

int main(int argc, char **argv)
{
    // The application object is created before any widget and before gtest reads the arguments.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
