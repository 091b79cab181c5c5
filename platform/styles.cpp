/*
 * Applies one of six fixed palettes over a Qt base style, or restores the style and palette found
 * at start. startup() captures that state on its first call. apply calls it before changing
 * anything, so the first apply records the original look. currentValue remembers the last value
 * applied.
 */
#include "platform/styles.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace appstyles {

namespace {

struct StyleDef {
    const char *caption;
    const char *baseStyle;  // a Qt built-in style
    QRgb window;
    QRgb button;
    QRgb base;
    QRgb highlight;
};

constexpr StyleDef kStyles[OwnStyleCount] = {
    {"Windows 95", "Windows", 0xc0c0c0, 0xc0c0c0, 0xffffff, 0x000080},
    {"Motif", "Windows", 0xb4b4b4, 0xb4b4b4, 0xc8c8c8, 0x000000},
    {"MotifPlus", "Fusion", 0xc6c6c6, 0xbebebe, 0xd8d8d8, 0x30305f},
    {"CDE", "Windows", 0xaeb2c3, 0xa5a9ba, 0xc8ccd8, 0x6b7a96},
    {"Qt SGI", "Fusion", 0xd4d4d4, 0xc8c8d0, 0xf0f0f0, 0x5a6eaa},
    {"Platinum", "Fusion", 0xdddddd, 0xe6e6e6, 0xffffff, 0x3c5aaa},
};

// The style found at start, remembered before the first change.
struct Startup {
    QString styleName;
    QPalette palette;
};

Startup &startup()
{
    static Startup s{QApplication::style() ? QApplication::style()->name() : QString(),
                     QApplication::palette()};
    return s;
}

int &currentValue()
{
    static int v = SystemDefault;
    return v;
}

QPalette paletteOf(const StyleDef &def)
{
    // The two-colour constructor derives the other roles from the button and window colours; base,
    // alternate base and highlight are then set explicitly.
    QPalette p{QColor(def.button), QColor(def.window)};
    p.setColor(QPalette::Base, QColor(def.base));
    p.setColor(QPalette::AlternateBase, QColor(def.window));
    p.setColor(QPalette::Highlight, QColor(def.highlight));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

} // namespace

QString caption(int value)
{
    if (value < 0 || value >= OwnStyleCount)
        return {};
    return QString::fromUtf8(kStyles[value].caption);
}

bool apply(int value)
{
    if (value < 0 || value > SystemDefault)
        return false;
    const Startup &start = startup();  // remembered before anything changes
    if (value == SystemDefault) {
        // If the start style cannot be created again, the style stays as it is and only the
        // palette is restored.
        if (QStyle *style = QStyleFactory::create(start.styleName))
            QApplication::setStyle(style);
        QApplication::setPalette(start.palette);
    } else {
        const StyleDef &def = kStyles[value];
        // An own style clears the application style sheet so that a theme does not cover it.
        qApp->setStyleSheet(QString());
        if (QStyle *style = QStyleFactory::create(QString::fromLatin1(def.baseStyle)))
            QApplication::setStyle(style);
        QApplication::setPalette(paletteOf(def));
    }
    currentValue() = value;
    return true;
}

int current()
{
    return currentValue();
}

} // namespace appstyles
