#pragma once

// The two small pictures of the date controls, drawn in code.

#include <QIcon>
#include <QPalette>
#include <QPixmap>

// The hand-drawn red ring that marks today in the month calendar: 30 by 25
// pixels, its background transparent.
QPixmap todayPicture();

// The drop-down arrow of the date picker: a black downward triangle of 8 by 5
// pixels for the enabled state and an engraved grey one for the disabled state,
// both on a transparent background.
QIcon arrowGlyph(const QPalette &palette);
