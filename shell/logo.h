#pragma once

// The program's pictures, painted rather than shipped as files: the logo of
// the main window and the splash, and the icon of the about box.

#include <QPixmap>

QPixmap korvelLogo();      // 320 x 96, transparent background
QPixmap korvelIcon();      // 32 x 32
