/*
 * Builds the small pictures of the date controls in code. Each image is drawn on a plain
 * background. Every pixel of the lower-left pixel's colour is then made transparent.
 */
#include "widgets/kavpictures.h"

#include "widgets/kavtypes.h"

#include <QImage>
#include <QPainter>

namespace {

// Pixels of the colour of the lower-left pixel become transparent.
QPixmap transparentByLowerLeft(QImage image)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == key)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return QPixmap::fromImage(image);
}

void horizontalLine(QImage &image, int y, int from, int to, const QColor &color)
{
    for (int x = from; x <= to; ++x)
        if (x >= 0 && x < image.width() && y >= 0 && y < image.height())
            image.setPixel(x, y, color.rgb());
}

} // namespace

QPixmap todayPicture()
{
    QImage image(30, 25, QImage::Format_RGB32);
    image.fill(QColor(254, 253, 253));
    {
        QPainter p(&image);
        QPen pen(QColor(254, 2, 2), 3);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // One stroke round the picture; its end runs past its start at the upper
        // left, slightly outside, as a pen drawn by hand would.
        p.drawArc(QRect(2, 2, 26, 21), 130 * 16, 345 * 16);
        p.drawArc(QRect(1, 1, 27, 22), 95 * 16, 50 * 16);
    }
    return transparentByLowerLeft(image);
}

QIcon arrowGlyph(const QPalette &palette)
{
    // One image holds two 8 by 5 halves: the left one a black triangle, the right one its disabled
    // form.
    QImage image(16, 5, QImage::Format_RGB32);
    image.fill(toQColor(clButton, palette));
    for (int y = 0; y <= 3; ++y)
        horizontalLine(image, y, y, 7 - y, Qt::black);
    for (int y = 1; y <= 4; ++y)
        horizontalLine(image, y, 8 + y, 17 - y, toQColor(clDisabledLight, palette));
    for (int y = 0; y <= 3; ++y)
        horizontalLine(image, y, 8 + y, 15 - y, toQColor(clDisabledMid, palette));
    const QPixmap both = transparentByLowerLeft(image);

    QIcon icon;
    icon.addPixmap(both.copy(0, 0, 8, 5), QIcon::Normal);
    icon.addPixmap(both.copy(8, 0, 8, 5), QIcon::Disabled);
    return icon;
}
