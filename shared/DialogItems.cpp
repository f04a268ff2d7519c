/*
 * Returns an item's text as wide text, converted from the Windows-1252 text that GetItemText
 * gives.
 */
#include "shared/DialogItems.h"

#include "platform/TextCodec.h"

namespace shared {

std::wstring DialogItems::GetItemTextW(int id) const
{
    return platform::cp1252ToWide(GetItemText(id));
}

} // namespace shared
