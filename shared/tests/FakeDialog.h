/*
 * FakeDialog and FakeRibbon keep control texts in public maps that a test fills and inspects
 * directly. The code under test reaches the same maps through the platform interfaces.
 */
#pragma once
// Plain stand-ins for a dialog and the ribbon: control texts by id.

#include <map>
#include <string>
#include <utility>

#include "platform/DialogItems.h"

namespace sharedtest {

class FakeDialog : public platform::DialogItems {
public:
    std::string GetItemText(int id) const override
    {
        // An id that was never set reads as an empty text rather than failing.
        const auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
    void SetItemText(int id, const std::string& text) override { texts[id] = text; }
    // Only the most recent replacement is recorded.
    void ReplaceWithEditableCombo(int oldId, int newId) override { replaced = {oldId, newId}; }

    std::map<int, std::string> texts;
    std::pair<int, int> replaced{0, 0};
};

class FakeRibbon : public platform::RibbonEdits {
public:
    bool HasElement(int id) const override { return edits.count(id) != 0; }
    // Uses at(), so reading an edit that was never set throws std::out_of_range; callers are
    // expected to ask HasElement first.
    std::string GetEditText(int id) const override { return edits.at(id); }
    void SetEditText(int id, const std::string& text) override { edits[id] = text; }
    std::string GetLabel(int id) const override { return labels.count(id) ? labels.at(id) : std::string(); }
    // Always reports that no spin arrow is pressed.
    int PressedSpinArrow(int) const override { return kSpinNone; }

    std::map<int, std::string> edits;
    std::map<int, std::string> labels;
};

} // namespace sharedtest
