/*
 * Widens a control's Windows-1252 text for the default wide-text getter.
 */
#include "platform/DialogItems.h"

#include "platform/TextCodec.h"

namespace platform {

std::wstring DialogItems::GetItemTextW(int id) const
{
    return platform::cp1252ToWide(GetItemText(id));
}

} // namespace platform
