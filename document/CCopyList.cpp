/*
 * Makes deep copies of texts for the document's clipboard. MakeCopy checks both the kind tag and
 * the dynamic type, and Copy keeps only the copies that succeed.
 */
#include "document/CCopyList.h"

#include "model/StdText.h"
#include "model/TrueTypeText.h"

std::unique_ptr<TextObject> CCopyList::MakeCopy(const TextObject& object)
{
    // The kind and the cast must agree; if an object's tag does not match its real type, the
    // result is null.
    if (object.kind == TextObject::KindTrueType) {
        if (const auto* text = dynamic_cast<const TrueTypeText*>(&object))
            return std::make_unique<TrueTypeText>(*text);
    } else if (object.kind == TextObject::KindStdText) {
        if (const auto* text = dynamic_cast<const StdText*>(&object))
            return std::make_unique<StdText>(*text);
    }
    return nullptr;
}

void CCopyList::Copy(const TextObject& object)
{
    if (std::unique_ptr<TextObject> copy = MakeCopy(object))
        m_items.push_back(std::move(copy));
}
