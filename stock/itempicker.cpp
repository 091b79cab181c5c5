/*
 * Keeps the one picker in a function-local static, empty until SetItemPicker replaces it.
 */
#include "stock/itempicker.h"

namespace stock {

namespace {

ItemPicker &picker()
{
    static ItemPicker instance;
    return instance;
}

} // namespace

void SetItemPicker(ItemPicker p)
{
    picker() = std::move(p);
}

const ItemPicker &CurrentItemPicker()
{
    return picker();
}

} // namespace stock
