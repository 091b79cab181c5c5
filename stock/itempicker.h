#pragma once

// How a stock window opens the item picker: the master item window in its
// selection mode, which later sends the chosen stock code back to the
// requesting window as a form message of kind kFormMessageStockCode
// (core/formmessage.h). The stock windows only call the picker; the main
// window installs the real one at start-up. Until then (and in tests that
// install none) the "..." button does nothing.

#include <functional>

class QWidget;

namespace stock {

// Opens a picker for requester (the window the chosen code goes back to).
using ItemPicker = std::function<void(QWidget *requester)>;

// The picker that stock windows built from now on take; empty: none.
void SetItemPicker(ItemPicker picker);
const ItemPicker &CurrentItemPicker();

} // namespace stock
