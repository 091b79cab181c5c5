#pragma once

// Escape with a pop-up open closes only that pop-up, in every window: a
// combo box's or a completer's list, a context menu, a grid cell being
// edited. A window-wide Escape (a window's "Kilép", a list's "Bezár") sees the
// key only when no pop-up is open. (The date drop-down handles its own Escape.)

class QAbstractButton;
class QShortcut;
class QWidget;

// Escape anywhere in window presses button, unless a pop-up is open.
QShortcut *EscapePresses(QWidget *window, QAbstractButton *button);

// Lets an open pop-up take Escape before any Escape shortcut of the
// application; installed once for the application, later calls do nothing.
void EscapeClosesPopupsFirst();

// True while a pop-up that Escape should close is open.
bool PopupOpen();
