/*
 * Builds one heap-held entry for each TrueType family the platform reports, copying its face name,
 * metrics and font type.
 */
#include "model/CFontList.h"

std::vector<std::unique_ptr<CFontList>> CFontList::EnumerateInstalled()
{
    std::vector<std::unique_ptr<CFontList>> list;
    for (const platform::FontFamily& family : platform::EnumerateTrueTypeFamilies())
        list.push_back(std::make_unique<CFontList>(family.faceName, family.metrics, family.fontType));
    return list;
}
