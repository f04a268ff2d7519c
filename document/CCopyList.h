#pragma once
// The document's own clipboard: deep copies of placed texts, owned here.
// Only texts are copied (TrueType and single-line); the workpiece never is.

#include "model/TextObject.h"

#include <memory>
#include <vector>

class CCopyList {
public:
    // A deep copy of a text (kind 1 or 4); null for any other object.
    static std::unique_ptr<TextObject> MakeCopy(const TextObject& object);

    // Appends a copy of the object at the tail (nothing for other kinds).
    void Copy(const TextObject& object);
    void RemoveAll() { m_items.clear(); }
    bool IsEmpty() const { return m_items.empty(); }
    size_t GetCount() const { return m_items.size(); }
    const TextObject& GetAt(size_t index) const { return *m_items[index]; }

private:
    std::vector<std::unique_ptr<TextObject>> m_items;
};
