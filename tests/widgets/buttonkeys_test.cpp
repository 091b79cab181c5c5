// Enter on a focused button and the room for its focused caption, Escape
// with a pop-up open, and the focus mark of a grid: the shared keyboard rules
// of every window.

#include "platform/styles.h"
#include "widgets/buttonkeys.h"
#include "widgets/escapekey.h"
#include "widgets/focusmark.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

namespace {

void activate(QWidget &window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// In a plain window and in a dialog: Enter presses the focused button and
// nothing else; the focused button looks like the default one; a dialog's own
// default button gets its look back when the focus leaves.
TEST(PressOnEnter, EnterPressesOnlyTheFocusedButton)
{
    for (const bool dialog : {false, true}) {
        SCOPED_TRACE(dialog);
        std::unique_ptr<QWidget> window(dialog ? new QDialog : new QWidget);
        auto *layout = new QVBoxLayout(window.get());
        auto *field = new QLineEdit(window.get());
        auto *save = new QPushButton(QStringLiteral("Ment"), window.get());
        auto *close = new QPushButton(QStringLiteral("Bezár"), window.get());
        auto *ok = new QPushButton(QStringLiteral("OK"), window.get());
        for (QWidget *w : {static_cast<QWidget *>(field), static_cast<QWidget *>(save),
                           static_cast<QWidget *>(close), static_cast<QWidget *>(ok)})
            layout->addWidget(w);
        PressOnEnter(save);
        PressOnEnter(close);
        if (dialog)
            ok->setDefault(true);
        QSignalSpy saved(save, &QPushButton::clicked);
        QSignalSpy closed(close, &QPushButton::clicked);
        activate(*window);

        save->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(save->isDefault());
        EXPECT_FALSE(ok->isDefault());
        QTest::keyClick(save, Qt::Key_Return);
        EXPECT_EQ(saved.count(), 1);
        EXPECT_EQ(closed.count(), 0);

        close->setFocus(Qt::TabFocusReason);
        EXPECT_FALSE(save->isDefault());
        EXPECT_TRUE(close->isDefault());
        QTest::keyClick(close, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(closed.count(), 1);

        field->setFocus(Qt::TabFocusReason);
        EXPECT_FALSE(close->isDefault());
        EXPECT_EQ(ok->isDefault(), dialog);
        QSignalSpy oked(ok, &QPushButton::clicked);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(saved.count(), 1);
        EXPECT_EQ(closed.count(), 1);
        EXPECT_EQ(oked.count(), dialog ? 1 : 0);   // a dialog's own default stays its own
        window->hide();
    }
}

// Counts the events of one kind a widget gets once it is a Whole no more
// (a QPushButton, a QAbstractItemView): its destruction is under way.
template <class Whole>
class EventsWhileDestroyed final : public QObject {
public:
    EventsWhileDestroyed(Whole *widget, QEvent::Type type, int &count) : QObject(widget), m_type(type), m_count(count)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type && !qobject_cast<Whole *>(watched))
            ++m_count;
        return false;
    }

private:
    const QEvent::Type m_type;
    int &m_count;
};

// A window's part destroyed while its button has the focus (an editor
// torn down with its "Bezár" focused): the button loses the focus only as it
// is being destroyed, which is no focus change of a button any more. A
// focused button destroyed alone in a dialog gives the dialog's own default
// button its look back.
TEST(PressOnEnter, AButtonDestroyedWithTheFocusIsLeftAlone)
{
    QWidget window;
    auto *windowLayout = new QVBoxLayout(&window);
    auto *editor = new QWidget(&window);
    auto *other = new QPushButton(QStringLiteral("Új"), &window);
    windowLayout->addWidget(editor);
    windowLayout->addWidget(other);
    auto *editorLayout = new QVBoxLayout(editor);
    auto *name = new QLineEdit(editor);
    auto *close = new QPushButton(QStringLiteral("Bezár"), editor);
    editorLayout->addWidget(name);
    editorLayout->addWidget(close);
    PressOnEnter(close);
    PressOnEnter(other);
    int lostWhileDestroyed = 0;
    new EventsWhileDestroyed<QPushButton>(close, QEvent::FocusOut, lostWhileDestroyed);
    activate(window);
    close->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), close);
    ASSERT_TRUE(close->isDefault());
    delete editor;
    EXPECT_EQ(lostWhileDestroyed, 1);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(other->isDefault());
    window.hide();

    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    auto *remove = new QPushButton(QStringLiteral("Töröl"), &dialog);
    layout->addWidget(ok);
    layout->addWidget(remove);
    PressOnEnter(remove);
    ok->setDefault(true);
    activate(dialog);
    remove->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(remove->isDefault());
    ASSERT_FALSE(ok->isDefault());
    delete remove;
    EXPECT_TRUE(ok->isDefault());
    QSignalSpy oked(ok, &QPushButton::clicked);
    auto *field = new QLineEdit(&dialog);
    layout->addWidget(field);
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(oked.count(), 1);
}

struct EscapeForm {
    QWidget window;
    QComboBox *combo = new QComboBox(&window);
    QTableWidget *grid = new QTableWidget(2, 2, &window);
    QPushButton *exit = new QPushButton(QStringLiteral("Kilép"), &window);
    EscapeForm()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(combo);
        layout->addWidget(grid);
        layout->addWidget(exit);
        combo->addItems({QStringLiteral("Főraktár"), QStringLiteral("Szerviz")});
        EscapePresses(&window, exit);
    }
};

TEST(EscapePresses, AnOpenListTakesEscapeFirst)
{
    EscapeForm form;
    QSignalSpy exited(form.exit, &QPushButton::clicked);
    activate(form.window);
    form.combo->setFocus();
    form.combo->showPopup();
    QCoreApplication::processEvents();
    QWidget *popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(PopupOpen());

    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(exited.count(), 0);

    QTest::keyClick(form.combo, Qt::Key_Escape);   // nothing open: the window's Escape
    EXPECT_EQ(exited.count(), 1);
}

TEST(EscapePresses, AnOpenCellEditorTakesEscapeFirst)
{
    EscapeForm form;
    form.grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("régi")));
    QSignalSpy exited(form.exit, &QPushButton::clicked);
    activate(form.window);
    form.grid->setFocus();
    form.grid->setCurrentCell(0, 0);
    form.grid->editItem(form.grid->item(0, 0));
    QCoreApplication::processEvents();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(PopupOpen());
    editor->setText(QStringLiteral("új"));

    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(exited.count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), form.grid);
    EXPECT_EQ(form.grid->item(0, 0)->text(), QStringLiteral("régi"));
    EXPECT_FALSE(PopupOpen());

    QTest::keyClick(form.grid, Qt::Key_Escape);
    EXPECT_EQ(exited.count(), 1);
}

// Of two grids, the one with the focus is told apart by its frame and its
// selected row.
TEST(MarkFocus, TheFocusedGridLooksDifferent)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QTableWidget *grids[2];
    for (QTableWidget *&g : grids) {
        layout->addWidget(g = new QTableWidget(2, 2, &window));
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->selectRow(0);
        MarkFocus(g);
    }
    activate(window);
    grids[0]->setFocus();
    QCoreApplication::processEvents();
    const QPalette focused = grids[0]->palette();
    const QPalette other = grids[1]->palette();
    EXPECT_NE(focused.color(QPalette::Highlight), other.color(QPalette::Highlight));
    EXPECT_NE(grids[0]->frameShape(), grids[1]->frameShape());
    EXPECT_EQ(grids[0]->frameWidth(), grids[1]->frameWidth());   // nothing moves

    grids[1]->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(grids[1]->palette().color(QPalette::Highlight), focused.color(QPalette::Highlight));
    EXPECT_EQ(grids[0]->palette().color(QPalette::Highlight), other.color(QPalette::Highlight));
}

// A look that draws the focused (default) button's caption bold: the
// button keeps room for the bold caption from the start, and gives it back
// in a look that draws both alike.
TEST(PressOnEnter, FocusedButtonKeepsRoomForItsFocusedCaption)
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *save = new QPushButton(QStringLiteral("Felhasználó mentése"), &window);
    auto *other = new QPushButton(QStringLiteral("Mégsem"), &window);
    layout->addWidget(save);
    layout->addWidget(other);
    layout->addStretch();
    PressOnEnter(save);
    PressOnEnter(other);
    qApp->setStyleSheet(QStringLiteral("QPushButton { padding: 0 2px; } QPushButton:default { font-weight: bold; }"));
    activate(window);
    QFont bold = save->font();
    bold.setBold(true);
    const int boldWider = QFontMetrics(bold).horizontalAdvance(save->text()) - save->fontMetrics().horizontalAdvance(save->text());
    ASSERT_GT(boldWider, 0);
    EXPECT_GE(save->minimumWidth(), save->sizeHint().width() + boldWider);
    const int unfocusedWidth = save->width();
    save->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(save->isDefault());
    EXPECT_EQ(save->width(), unfocusedWidth);   // nothing moves when the focus comes
    EXPECT_GE(save->width(), save->sizeHint().width() + boldWider);

    QFont larger = window.font();   // a larger font: the room grows with it
    larger.setPointSize(larger.pointSize() + 6);
    window.setFont(larger);
    QCoreApplication::processEvents();
    bold = save->font();
    bold.setBold(true);
    EXPECT_GE(save->width(), save->sizeHint().width() + QFontMetrics(bold).horizontalAdvance(save->text())
                                 - save->fontMetrics().horizontalAdvance(save->text()));

    qApp->setStyleSheet(QString());   // the bold is gone: so is the room kept for it
    QCoreApplication::processEvents();
    EXPECT_EQ(save->minimumWidth(), 0);
}

// A shown window with a marked grid above an OK button.
struct MarkedGridWindow {
    QWidget window;
    QTableWidget *grid = new QTableWidget(3, 2, &window);
    QPushButton *ok = new QPushButton(QStringLiteral("OK"), &window);

    MarkedGridWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(ok);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        MarkFocus(grid);
        activate(window);
    }
};

// A grid destroyed while it has the focus (its window torn down) loses the
// focus only as it is being destroyed, when it is a grid no more: its look is
// left as it is.
TEST(MarkFocus, AGridDestroyedWithTheFocusIsLeftAlone)
{
    MarkedGridWindow shown;
    int lostWhileDestroyed = 0;
    int restyledWhileDestroyed = 0;
    new EventsWhileDestroyed<QAbstractItemView>(shown.grid, QEvent::FocusOut, lostWhileDestroyed);
    new EventsWhileDestroyed<QAbstractItemView>(shown.grid, QEvent::PaletteChange, restyledWhileDestroyed);
    shown.grid->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), shown.grid);
    delete shown.grid;
    EXPECT_EQ(lostWhileDestroyed, 1);
    EXPECT_EQ(restyledWhileDestroyed, 0);
}

// The chosen row of a grid stays in sight when the focus leaves it, in every
// look, and while the window is inactive: its colour stands clearly apart
// from the rows around it.
TEST(MarkFocus, TheChosenRowStaysInSightWithoutTheFocus)
{
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    for (int style = 0; style <= appstyles::SystemDefault; ++style) {
        SCOPED_TRACE(style);
        appstyles::apply(style);
        MarkedGridWindow shown;
        QTableWidget *grid = shown.grid;
        QPushButton *ok = shown.ok;
        grid->setFocus();
        grid->selectRow(1);
        ok->setFocus();   // Tab on to OK
        QCoreApplication::processEvents();
        ASSERT_FALSE(grid->hasFocus());
        for (const bool active : {true, false}) {
            SCOPED_TRACE(active);
            QWidget elsewhere;
            if (!active)
                activate(elsewhere);
            const QImage shown = grid->viewport()->grab().toImage();
            const auto colourOfRow = [&](int row) {
                const QRect cell = grid->visualRect(grid->model()->index(row, 1));
                return shown.pixelColor(cell.right() - 3, cell.center().y());
            };
            EXPECT_GE(distance(colourOfRow(1), colourOfRow(0)), 90)
                << colourOfRow(1).name().toStdString() << " " << colourOfRow(0).name().toStdString();
            EXPECT_EQ(colourOfRow(0), colourOfRow(2));
        }
    }
    appstyles::apply(appstyles::SystemDefault);
}

// A grid marked in one look and shown on in another wears the new look's
// colours, focused or not, just as a grid marked in the new look does.
TEST(MarkFocus, AChangeOfLookIsFollowed)
{
    struct Shown {
        QColor windowText, highlight, highlightedText;
    };
    const auto marked = [](bool focused, const std::function<void()> &between) {
        MarkedGridWindow shown;
        shown.grid->selectRow(1);
        (focused ? static_cast<QWidget *>(shown.grid) : shown.ok)->setFocus();
        QCoreApplication::processEvents();
        between();
        QCoreApplication::processEvents();
        const QPalette p = shown.grid->palette();
        return Shown{p.color(QPalette::Active, QPalette::WindowText), p.color(QPalette::Active, QPalette::Highlight),
                     p.color(QPalette::Active, QPalette::HighlightedText)};
    };
    for (const auto &[from, to] : {std::pair{0, 4}, {4, 0}, {2, appstyles::SystemDefault}})
    for (const bool focused : {true, false}) {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to) + (focused ? " focused" : ""));
        appstyles::apply(from);
        const Shown before = marked(focused, [] {});
        const Shown changed = marked(focused, [to = to] { appstyles::apply(to); });
        const Shown fresh = marked(focused, [] {});
        EXPECT_EQ(changed.highlight, fresh.highlight);
        EXPECT_EQ(changed.highlightedText, fresh.highlightedText);
        EXPECT_EQ(changed.windowText, fresh.windowText);
        EXPECT_NE(changed.highlight, before.highlight);
        appstyles::apply(from);   // back for the next
    }
    appstyles::apply(appstyles::SystemDefault);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
