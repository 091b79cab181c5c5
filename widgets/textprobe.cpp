/*
 * Implements a paint device whose private engine ignores every drawing call except text. For each
 * piece of text, the engine records its rectangle mapped through the painter's current transform.
 * metric() reports the size and resolution copied from the reference device, so text is laid out
 * as it would be there.
 */
#include "widgets/textprobe.h"

#include <QPaintEngine>
#include <QTransform>

class TextProbe::Engine final : public QPaintEngine {
public:
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override
    {
        // A new painter starts from the identity transform. The recorded list is not cleared, so
        // texts accumulate across painters.
        m_transform = QTransform();
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &state) override
    {
        // Only the transform is tracked; the clip is ignored, so clipped text is recorded in full.
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}

    void drawTextItem(const QPointF &baseline, const QTextItem &item) override
    {
        // The top edge is the baseline minus the ascent: baseline (10, 20) with ascent 12, descent
        // 4 and width 50 gives the rectangle (10, 8, 50, 16).
        const QRectF piece(baseline.x(), baseline.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        m_texts << m_transform.mapRect(piece);
    }

    QList<QRectF> m_texts;

private:
    QTransform m_transform;
};

TextProbe::TextProbe(const QPaintDevice &like)
    : m_size(like.width(), like.height()), m_dpiX(like.logicalDpiX()), m_dpiY(like.logicalDpiY()),
      m_engine(std::make_unique<Engine>())
{
}

TextProbe::~TextProbe() = default;

QPaintEngine *TextProbe::paintEngine() const
{
    return m_engine.get();
}

QList<QRectF> TextProbe::texts() const
{
    return m_engine->m_texts;
}

QRectF TextProbe::textBounds() const
{
    QRectF bounds;
    for (const QRectF &piece : m_engine->m_texts)
        bounds = bounds.isNull() ? piece : bounds.united(piece);
    return bounds;
}

int TextProbe::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // Millimetres come from pixels at 25.4 mm per inch in integer arithmetic: 960 px at 96 dpi
        // gives 960*254/960 = 254 mm.
        return m_size.width() * 254 / (10 * m_dpiX);
    case PdmHeightMM:
        return m_size.height() * 254 / (10 * m_dpiY);
    case PdmNumColors:
        return 1 << 24;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmPhysicalDpiX:
        return m_dpiX;
    case PdmDpiY:
    case PdmPhysicalDpiY:
        return m_dpiY;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // This matches the pixel ratio of 1 above, multiplied by Qt's scale factor.
        return int(QPaintDevice::devicePixelRatioFScale());
    // Any metric not listed is reported as 0.
    default:
        return 0;
    }
}
