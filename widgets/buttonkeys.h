#pragma once

// The one rule for push buttons in every window: Enter on a focused button
// presses it, and the focused button is drawn as the default one meanwhile
// (with room for its caption as the look draws the default one).
// Enter in any other control never presses a button by itself (a dialog gets
// no default button from this), so a field without an Enter chain keeps its
// own handling of the key.

class QPushButton;

void PressOnEnter(QPushButton *button);
