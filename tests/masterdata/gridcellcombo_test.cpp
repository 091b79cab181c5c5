// The drop-down list laid over a value cell of an editor grid: what it hands
// over, and when.

#include "masterdata/gridcellcombo.h"

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include <gtest/gtest.h>

namespace {

// A window with a two-row grid; the list edits the value of its second row.
struct ListOverCell {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QTableWidget *grid = new QTableWidget(2, 2, window.get());
    QComboBox *combo = new QComboBox(window.get());
    int handedOver = 0;

    ListOverCell()
    {
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(grid);
        combo->addItems({QStringLiteral("Szöveg"), QStringLiteral("Szám")});
        new GridCellCombo(combo, grid, 2,
                          {[] { return true; }, [] { return 0; }, [this](int) {
                              ++handedOver;
                              return true;
                          }});
    }
};

// The choice is handed over when the focus goes on from the list, and not
// when the list is destroyed holding the focus, alone or with its window (an
// editor closed as the user chooses): the editor that would take it may be
// gone already.
TEST(GridCellCombo, HandsItsChoiceOverOnlyWhenTheFocusGoesOn)
{
    enum Leave { FocusToGrid, ListDestroyed, WindowDestroyed };
    const struct {
        Leave leave;
        int handedOver;
    } cases[] = {{FocusToGrid, 1}, {ListDestroyed, 0}, {WindowDestroyed, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.leave);
        ListOverCell shown;
        shown.window->show();
        QApplication::setActiveWindow(shown.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown.window.get()));
        shown.grid->setFocus(Qt::TabFocusReason);
        shown.grid->setCurrentCell(1, 1);   // the value cell of its row: the list opens over it
        ASSERT_EQ(QApplication::focusWidget(), shown.combo);
        switch (c.leave) {
        case FocusToGrid:
            shown.grid->setFocus(Qt::MouseFocusReason);
            break;
        case ListDestroyed:
            delete shown.combo;
            break;
        case WindowDestroyed:
            shown.window.reset();
            break;
        }
        EXPECT_EQ(shown.handedOver, c.handedOver);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
