#pragma once

// A paint device that draws nothing and records where text is drawn on it:
// the rectangle of each piece of text, in the device's coordinates, in the
// font the painter had at that moment. It tells what a style really draws (a
// look may draw a caption in another font than the widget's own), clipped
// or not.

#include <QList>
#include <QPaintDevice>
#include <QRectF>
#include <QSize>

#include <memory>

class TextProbe : public QPaintDevice {
public:
    // As large as `like`, and of its resolution: text is laid out as on it.
    explicit TextProbe(const QPaintDevice &like);
    ~TextProbe() override;
    TextProbe(const TextProbe &) = delete;
    TextProbe &operator=(const TextProbe &) = delete;

    QPaintEngine *paintEngine() const override;

    // The pieces of text drawn so far.
    QList<QRectF> texts() const;
    // Their united rectangle; an empty one when no text was drawn.
    QRectF textBounds() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize m_size;
    int m_dpiX;
    int m_dpiY;
    std::unique_ptr<Engine> m_engine;
};
