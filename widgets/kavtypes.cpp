/*
 * Converts the $00BBGGRR colour values to and from QColor, resolving negative values through a
 * palette, and turns the alignment and border-style enums into Qt settings. It also builds and
 * shrinks the colour-carrying fonts and styles one-line edits. The functions share no state; they
 * only read the application palette and font where no other palette or font is given.
 */
#include "widgets/kavtypes.h"

#include <QApplication>
#include <QLineEdit>

QColor toQColor(TColor color, const QPalette &palette)
{
    // Red is the lowest byte: clRed 0x0000FF gives (255, 0, 0) and clBlue 0xFF0000 gives (0, 0,
    // 255).
    if (color >= 0)
        return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    // A negative value is read as unsigned, so the masks below drop the sign bit and recover the
    // group and role that paletteColor packed.
    const auto bits = static_cast<std::uint32_t>(color);
    const auto group = static_cast<QPalette::ColorGroup>((bits >> 8) & 0xFF);
    const auto role = static_cast<QPalette::ColorRole>(bits & 0xFF);
    return palette.color(group, role);
}

QColor toQColor(TColor color)
{
    return toQColor(color, QApplication::palette());
}

TColor fromQColor(const QColor &color)
{
    // Alpha is dropped, and the result is never negative because blue shifted by 16 stays below
    // the sign bit.
    return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

TKavFont makeFont(TColor color, bool bold)
{
    TKavFont f{QApplication::font(), color};
    f.Font.setBold(bold);
    return f;
}

Qt::Alignment toQtAlignment(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taLeftJustify:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case TAlignment::taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TAlignment::taCenter:
        break;
    }
    // taCenter ends here, as does any value outside the enum.
    return Qt::AlignCenter;
}

void applyBorderStyle(QFrame &frame, TBorderStyle style)
{
    struct Look {
        int shape;
        int shadow;
        int line;
        int midLine;
    };
    // This default is what bsNone and any unlisted value keep: no frame and zero widths.
    Look look{QFrame::NoFrame, QFrame::Plain, 0, 0};
    switch (style) {
    case TBorderStyle::bsNone:
        break;
    case TBorderStyle::bsSingle:
        look = {QFrame::Box, QFrame::Plain, 1, 0};
        break;
    case TBorderStyle::bsDouble:
        look = {QFrame::Box, QFrame::Plain, 2, 0};
        break;
    case TBorderStyle::bsRaisedPanel:
        look = {QFrame::Panel, QFrame::Raised, 1, 0};
        break;
    case TBorderStyle::bsSunkenPanel:
        look = {QFrame::Panel, QFrame::Sunken, 1, 0};
        break;
    case TBorderStyle::bsRaised3d: // a two-pixel bevel
        look = {QFrame::WinPanel, QFrame::Raised, 1, 0};
        break;
    case TBorderStyle::bsSunken3d:
        look = {QFrame::WinPanel, QFrame::Sunken, 1, 0};
        break;
    case TBorderStyle::bsEtched:
        look = {QFrame::Box, QFrame::Sunken, 1, 0};
        break;
    case TBorderStyle::bsEmbossed:
        look = {QFrame::Box, QFrame::Raised, 1, 0};
        break;
    }
    frame.setFrameStyle(look.shape | look.shadow);
    frame.setLineWidth(look.line);
    frame.setMidLineWidth(look.midLine);
}

TKavFont smallerFont(TKavFont font)
{
    // Qt reports a point size of -1 for a font set in pixels, which selects the pixel branch. Both
    // branches are clamped so that a 2pt font becomes 1pt rather than 0.
    if (font.Font.pointSizeF() > 0)
        font.Font.setPointSizeF(qMax(1.0, font.Font.pointSizeF() - 2));
    else
        font.Font.setPixelSize(qMax(1, font.Font.pixelSize() - 3));
    return font;
}

void applyEditColors(QLineEdit &edit, bool border)
{
    const QPalette palette = edit.palette();
    // The text colour also becomes the border colour; name() gives #rrggbb, so any alpha is lost.
    const QString text = palette.color(QPalette::Active, QPalette::Text).name();
    edit.setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: %3; }"
                                      " QLineEdit:disabled { color: %4; }")
                           .arg(palette.color(QPalette::Active, QPalette::Base).name(), text,
                                border ? QStringLiteral("1px solid ") + text : QStringLiteral("none"),
                                palette.color(QPalette::Disabled, QPalette::Text).name()));
}
