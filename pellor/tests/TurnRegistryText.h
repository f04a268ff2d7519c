/*
 * Builds the text of a turn-tool registry file for tests. Tool() adds one section at a time from a
 * fixed list of fourteen keys, edited by an override map, and Text() joins everything with CRLF
 * endings under a leading [TURNTOOLREGESTRY] section. The NumberOfTools value is an optional that
 * starts at "3" and can be replaced or dropped; it is never derived from how many tools were
 * added. Each setter returns the object so calls chain, and sections come out in the order Tool()
 * was called, with whatever index was passed, repeated indexes included.
 */
#pragma once
// Turn-tool registry files for the tests: a "TURNTOOLREGESTRY" section and tool sections with
// every key the registry requires, each key replaceable or removable.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelltest {

class TurnRegistryText {
public:
    using Keys = std::vector<std::pair<std::string, std::string>>;

    // A tool section with every required key; overrides replace values (nullopt removes the key),
    // keys not in the base list are appended.
    TurnRegistryText& Tool(int index, const std::string& type, int toolNr,
                           const std::map<std::string, std::optional<std::string>>& overrides = {})
    {
        // Base keys in output order; both Toolnr and toolNr are present, and the override map
        // tells them apart because its lookup is case-sensitive.
        Keys keys = {{"Toolnr", std::to_string(toolNr)},
                     {"ToolType", type},
                     {"ToolName", "Tool " + std::to_string(toolNr)},
                     {"ToolGeometry", "1"},
                     {"toolNr", std::to_string(toolNr)},
                     {"noseRadius", "0.4"},
                     {"feed", "0.2"},
                     {"speed", "1200"},
                     {"NoseOffsetX", "0"},
                     {"NoseOffsetY", "0"},
                     {"Width", "4"},
                     {"Height", "10"},
                     {"ToolOrigin", "1"},
                     {"TipAngleDrill", "118"}};
        // A copy, so each matched override can be erased; whatever is left after the loop is
        // exactly the keys that are not in the base list.
        std::map<std::string, std::optional<std::string>> rest = overrides;
        Keys result;
        for (auto& [key, value] : keys) {
            auto it = rest.find(key);
            if (it == rest.end()) {
                result.emplace_back(key, value);
                continue;
            }
            // A nullopt override drops the key: it is erased from rest without being emitted, so
            // the loop below does not append it either.
            if (it->second)
                result.emplace_back(key, *it->second);
            rest.erase(it);
        }
        // Extra keys follow the base keys in the map's alphabetical order, not the order given;
        // for example NrOfCutterPos, Cutter1 and Cutter2 come out as Cutter1, Cutter2,
        // NrOfCutterPos.
        for (auto& [key, value] : rest) {
            if (value)
                result.emplace_back(key, *value);
        }
        tools_.emplace_back(index, std::move(result));
        return *this;
    }

    TurnRegistryText& WithoutNumberOfTools()
    {
        // Text() then writes no NumberOfTools line at all.
        numberOfTools_ = std::nullopt;
        return *this;
    }
    TurnRegistryText& NumberOfTools(const std::string& value)
    {
        numberOfTools_ = value;
        return *this;
    }

    std::string Text() const
    {
        std::string text = "[TURNTOOLREGESTRY]\r\n";
        if (numberOfTools_)
            text += "NumberOfTools=" + *numberOfTools_ + "\r\n";
        for (const auto& [index, keys] : tools_) {
            text += "[TOOL" + std::to_string(index) + "]\r\n";
            for (const auto& [key, value] : keys)
                text += key + "=" + value + "\r\n";
        }
        return text;
    }

private:
    // Used when neither setter is called; being text, it lets a test also put a non-number there.
    std::optional<std::string> numberOfTools_ = "3";
    std::vector<std::pair<int, Keys>> tools_;
};

} // namespace pelltest
