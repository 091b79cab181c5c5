#pragma once

// Value types shared by the month calendar and the date picker: colours in
// the $00BBGGRR notation of our form descriptions, fonts that carry their
// colour, text alignment and frame styles.

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QPalette>

class QLineEdit;

#include <cstdint>

// A colour value: a non-negative value is $00BBGGRR (red in the lowest byte);
// a negative value names a colour role of the widget palette.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;

// Palette roles: sign bit, colour group in bits 8-15, colour role in bits 0-7.
constexpr TColor paletteColor(QPalette::ColorGroup group, QPalette::ColorRole role)
{
    return static_cast<TColor>(0x80000000u | (static_cast<std::uint32_t>(group) << 8)
                               | static_cast<std::uint32_t>(role));
}
constexpr TColor clButton = paletteColor(QPalette::Active, QPalette::Button);
constexpr TColor clBase = paletteColor(QPalette::Active, QPalette::Base);
constexpr TColor clDisabledBackground = paletteColor(QPalette::Disabled, QPalette::Window);
constexpr TColor clDisabledLight = paletteColor(QPalette::Disabled, QPalette::Light);
constexpr TColor clDisabledMid = paletteColor(QPalette::Disabled, QPalette::Mid);

// The colour a value stands for; palette roles are read from `palette`.
QColor toQColor(TColor color, const QPalette &palette);
QColor toQColor(TColor color); // palette roles from the application palette
// The $00BBGGRR value of an opaque colour.
TColor fromQColor(const QColor &color);

// A font together with its colour, as the controls' font properties hold it.
struct TKavFont {
    QFont Font;
    TColor Color = clBlack;

    bool operator==(const TKavFont &other) const = default;
};

// The application font with the given colour and weight.
TKavFont makeFont(TColor color, bool bold);

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
Qt::Alignment toQtAlignment(TAlignment alignment); // horizontal part, vertically centred

enum class TBorderStyle {
    bsNone,
    bsSingle,
    bsDouble,
    bsRaisedPanel,
    bsSunkenPanel,
    bsRaised3d,
    bsSunken3d,
    bsEtched,
    bsEmbossed,
};

// Gives `frame` the look of the border style; its lineWidth() and
// midLineWidth() then hold the style's line and middle-line widths.
void applyBorderStyle(QFrame &frame, TBorderStyle style);

// Draws a frameless one-line edit in the colours of its palette: the base
// and text colours (the disabled text colour while disabled), no border, or
// a single line in the text colour with `border`. Under an application style
// sheet Qt paints a frameless edit white whatever its palette says, so the
// edit carries its colours in a style sheet of its own; call this again after
// every change of those colours.
void applyEditColors(QLineEdit &edit, bool border = false);

// The font two points smaller (for a pixel-sized font: three pixels smaller).
TKavFont smallerFont(TKavFont font);
