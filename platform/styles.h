#pragma once

// The program's widget styles. Qt offers only a few built-in styles, so the
// six classic looks are our own: each is a Qt base style with a palette of
// its own. Value 6 is the style (and palette) the program found at start.
// The values are stored in the configuration (SKIN), so they never change
// meaning.

#include <QString>

namespace appstyles {

constexpr int OwnStyleCount = 6;  // values 0..5
constexpr int SystemDefault = 6;  // the style found at start

// "Windows 95", "Motif", "MotifPlus", "CDE", "Qt SGI", "Platinum" for 0..5;
// empty for any other value.
QString caption(int value);

// Makes value 0..6 the application's style; any other value changes nothing
// and returns false. A built-in style replaces a theme's style sheet.
bool apply(int value);

// The value last applied; SystemDefault until anything is applied.
int current();

} // namespace appstyles
