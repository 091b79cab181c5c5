#include "shell/workareafocus.h"

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QScrollBar>

namespace {

// Room left around the control, so its frame shows too.
constexpr int kMargin = 4;

// Scrolls the bar so that [from, to] (viewport coordinates) lies within
// [0, room); a control larger than the room shows its start.
void bringIntoRange(QScrollBar *bar, int from, int to, int room)
{
    int delta = 0;
    if (to + kMargin >= room)
        delta = to + kMargin - room + 1;
    if (from - delta - kMargin < 0)
        delta = from - kMargin;
    if (delta != 0)
        bar->setValue(bar->value() + delta);
}

} // namespace

void WorkAreaFollowsFocus(QMdiArea *area)
{
    QObject::connect(qApp, &QApplication::focusChanged, area, [area = QPointer<QMdiArea>(area)](QWidget *, QWidget *now) {
        if (!area || !now)
            return;
        QWidget *viewport = area->viewport();
        if (!viewport->isAncestorOf(now))
            return;
        const QRect shown(now->mapTo(viewport, QPoint(0, 0)), now->size());
        bringIntoRange(area->verticalScrollBar(), shown.top(), shown.bottom(), viewport->height());
        bringIntoRange(area->horizontalScrollBar(), shown.left(), shown.right(), viewport->width());
    });
}
