/*
 * Tests for the Enter-key chain between widgets: EnterKeyChain::link names the widget that Return
 * or Enter should hand focus to, and EnterToNextControl does the same step for a raw key code.
 * Each test builds a real window, shows it and makes it active so focus changes can be seen, then
 * presses keys through QTest. The tests check that the Enter press is consumed, that disabled,
 * hidden and looping targets are passed over or stop the move, and that the target can be chosen
 * at the moment the key is pressed.
 */
#include "widgets/entertonextcontrol.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The first field's type is a parameter so the combo-box test can reuse the same two-field window;
// the second field is a line edit in every case.
template <class First = QLineEdit>
struct Form {
    QWidget window;
    First *first = new First(&window);
    QLineEdit *second = new QLineEdit(&window);
    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        EnterKeyChain::link(first, second);
        // The window is shown and made active before focus is set, since hasFocus reports true
        // only for the focus widget of the active window.
        window.show();
        QApplication::setActiveWindow(&window);
        first->setFocus();
    }
};

TEST(EnterToNextControl, EnterMovesFocusAndIsSwallowed)
{
    Form<> form;
    QSignalSpy returns(form.first, &QLineEdit::returnPressed);
    QTest::keyClick(form.first, Qt::Key_Return);
    EXPECT_TRUE(form.second->hasFocus());
    // A count of zero means the Return key never reached the line edit's own handling, so the
    // press was consumed.
    EXPECT_EQ(returns.count(), 0);

    QTest::keyClick(form.second, Qt::Key_A);   // other keys pass
    EXPECT_EQ(form.second->text(), QStringLiteral("a"));
}

TEST(EnterToNextControl, DisabledNextControlKeepsFocus)
{
    Form<> form;
    form.second->setEnabled(false);
    QSignalSpy returns(form.first, &QLineEdit::returnPressed);
    QTest::keyClick(form.first, Qt::Key_Enter);
    EXPECT_TRUE(form.first->hasFocus());
    EXPECT_EQ(returns.count(), 0);

    // EnterToNextControl takes the key code by reference: 13 is cleared to 0 even though the
    // disabled target leaves the focus where it was, and another code such as 'x' is left
    // unchanged.
    int key = 13;
    EnterToNextControl(key, form.second);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(form.first->hasFocus());
    key = 'x';
    EnterToNextControl(key, form.second);
    EXPECT_EQ(key, 'x');
}

// A disabled or hidden next field is passed over along the chain, and past a
// field without a link of its own along the tab order; a chain that comes
// back to where it started ends there.
TEST(EnterToNextControl, DisabledAndHiddenFieldsArePassedOver)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QLineEdit *fields[5];
    for (QLineEdit *&f : fields)
        layout->addWidget(f = new QLineEdit(&window));
    auto *ok = new QPushButton(QStringLiteral("OK"), &window);
    layout->addWidget(ok);
    for (int i = 0; i + 1 < 5; ++i)
        EnterKeyChain::link(fields[i], fields[i + 1]);
    window.show();
    QApplication::setActiveWindow(&window);

    fields[1]->setEnabled(false);
    fields[2]->hide();
    fields[0]->setFocus();
    // With field 1 disabled and field 2 hidden, the chain from 0 through 1 and 2 ends at field 3.
    QTest::keyClick(fields[0], Qt::Key_Return);
    EXPECT_TRUE(fields[3]->hasFocus());

    fields[4]->setEnabled(false);   // the last link: on along the tab order
    QTest::keyClick(fields[3], Qt::Key_Return);
    // Field 3 links to the disabled field 4, which has no link of its own, so focus goes to the
    // next widget in tab order, the OK button created after the fields.
    EXPECT_TRUE(ok->hasFocus());

    // Locked fields that lead only to each other: the focus stays.
    auto *x = new QLineEdit(&window);
    auto *d = new QLineEdit(&window);
    auto *e = new QLineEdit(&window);
    layout->addWidget(x);
    layout->addWidget(d);
    layout->addWidget(e);
    // Widgets added to a window that is already shown stay hidden until shown, and a hidden field
    // would be passed over for a reason other than being disabled.
    for (QLineEdit *f : {x, d, e})
        f->show();
    d->setEnabled(false);
    e->setEnabled(false);
    EnterKeyChain::link(x, d);
    EnterKeyChain::link(d, e);
    // d and e lead to each other, so following the chain from x would loop; the move stops and x
    // keeps the focus.
    EnterKeyChain::link(e, d);
    x->setFocus();
    QTest::keyClick(x, Qt::Key_Return);
    EXPECT_TRUE(x->hasFocus());
}

TEST(EnterToNextControl, EditableComboBoxAddsNoItem)
{
    Form<QComboBox> form;
    form.first->setEditable(true);
    QTest::keyClicks(form.first, QStringLiteral("abc"));
    QTest::keyClick(form.first, Qt::Key_Return);
    // An editable combo box inserts the typed text as an item on Return by default; a count of 0
    // shows the key was consumed before that.
    EXPECT_EQ(form.first->count(), 0);
    EXPECT_EQ(form.first->currentText(), QStringLiteral("abc"));
    EXPECT_TRUE(form.second->hasFocus());
}

TEST(EnterToNextControl, NextControlChosenWhenEnterIsPressed)
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *box = new QLineEdit(&window);
    auto *button = new QPushButton(QStringLiteral("OK"), &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(box);
    layout->addWidget(button);
    // The target is a callable evaluated at each key press, not fixed when linking; the cast gives
    // both arms of the conditional the common type QWidget*.
    EnterKeyChain::link(field, [&]() -> QWidget * { return box->isEnabled() ? static_cast<QWidget *>(box) : button; });
    window.show();
    QApplication::setActiveWindow(&window);

    for (const bool enabled : {true, false}) {
        box->setEnabled(enabled);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), enabled ? static_cast<QWidget *>(box) : button);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication must exist before any widget and is built before gtest parses the command line,
    // so it sees the arguments first.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
