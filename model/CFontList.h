#pragma once
// One installed TrueType font family as the font enumeration reported it: its
// face name, the text metrics of the family and the font-type bits. The
// document keeps the list; texts keep pointers to its entries.

#include "model/LayoutStamp.h"
#include "platform/TrueTypeFonts.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFontList {
public:
    CFontList(const std::string& face, const platform::FontMetrics& fontMetrics, int32_t type)
        : faceName(face), metrics(fontMetrics), fontType(type)
    {
    }

    // One entry per installed TrueType family, in the order of the enumeration.
    static std::vector<std::unique_ptr<CFontList>> EnumerateInstalled();

    std::string faceName; // Windows-1252
    platform::FontMetrics metrics;
    int32_t fontType = platform::kTrueTypeFontType;
    // The entry's number for the layouts of the texts that use it.
    uint64_t stamp = model::NextLayoutStamp();
};
