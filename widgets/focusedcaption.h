#pragma once

// The focused button is drawn as the default one, and a look may draw the
// default button's caption in a wider font than the button's own (the
// shipped theme draws it bold). Such a button keeps room for its caption as
// the focused state draws it, so that the focus never cuts the caption. The
// room is measured as the look draws the caption, and measured again when the
// look or the font changes.

class QPushButton;

void KeepRoomForFocusedCaption(QPushButton *button);
