#pragma once

// The item picker of the stock windows. A stock window calls
//
//     OpenItemPicker(this);
//
// and gets a new master item window ("Törzs : Keresés -> <caption>") showing
// the search page with every item listed. When the user chooses an item, the
// requester receives a TFormMessage (core/formmessage.h) of kind
// kFormMessageStockCode (101) whose Text() is the stock code; it handles it in
// customEvent(). A requester that has closed meanwhile receives nothing.

class QWidget;
class TfrmTorzsTetelek;

// Opens the picker beside the requester (in the same frame); returns the new
// window, which frees itself when it closes.
TfrmTorzsTetelek *OpenItemPicker(QWidget *requester);
