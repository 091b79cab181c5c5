/*
 * Paints the program's pictures at run time into transparent pixmaps. boxesPicture creates the
 * pixmap, draws three gradient boxes into a given rectangle through paintBoxes, and then lets an
 * optional callback draw more. korvelLogo adds two lines of title text to the right of the boxes;
 * korvelIcon uses the boxes alone.
 */
#include "shell/logo.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include <functional>

namespace {

// Three stacked boxes: a small picture of a store.
void paintBoxes(QPainter &p, const QRectF &area)
{
    // Each box is half the area's width and half its height: two sit side by side in the bottom
    // half, and the third is centred on top across their seam. For the icon's 30 x 28 area, each
    // box is 15 x 14, and the top one starts at x = 1 + 7.5 = 8.5.
    const qreal w = area.width() / 2.0;
    const qreal h = area.height() / 2.0;
    const QRectF boxes[] = {
        {area.left(), area.top() + h, w, h},
        {area.left() + w, area.top() + h, w, h},
        {area.left() + w / 2.0, area.top(), w, h},
    };
    for (const QRectF &r : boxes) {
        // Inset by one pixel on every side, so the 1.5-pixel pen, which is centred on the edge,
        // stays inside each box's cell.
        const QRectF box = r.adjusted(1, 1, -1, -1);
        QLinearGradient g(box.topLeft(), box.bottomLeft());
        g.setColorAt(0, QColor(0xf0, 0xc0, 0x70));
        g.setColorAt(1, QColor(0xc0, 0x80, 0x30));
        p.setBrush(g);
        p.setPen(QPen(QColor(0x70, 0x48, 0x18), 1.5));
        p.drawRect(box);
        // A short line from the middle of each box's top edge down a third of its height.
        p.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.top() + box.height() / 3));
    }
}

// A transparent picture of the given size with the boxes in `boxes`;
// `more` paints the rest.
QPixmap boxesPicture(QSize size, const QRectF &boxes, const std::function<void(QPainter &)> &more = {})
{
    QPixmap pm(size);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before any painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paintBoxes(p, boxes);
    if (more)
        more(p);
    return pm;
}

} // namespace

QPixmap korvelLogo()
{
    // The boxes take the left 80 x 72 area, and both text rectangles begin right of it, at x 100
    // and 102.
    return boxesPicture(QSize(320, 96), QRectF(8, 12, 80, 72), [](QPainter &p) {
        QFont title(QStringLiteral("DejaVu Sans"));
        title.setPixelSize(46);
        title.setBold(true);
        p.setFont(title);
        p.setPen(QColor(0x1f, 0x3f, 0x7f));
        p.drawText(QRectF(100, 6, 216, 58), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Korvel"));

        QFont sub(QStringLiteral("DejaVu Sans"));
        sub.setPixelSize(15);
        p.setFont(sub);
        p.setPen(QColor(0x50, 0x50, 0x50));
        p.drawText(QRectF(102, 62, 216, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Raktárnyilvántartás"));
    });
}

QPixmap korvelIcon()
{
    return boxesPicture(QSize(32, 32), QRectF(1, 2, 30, 28));
}
