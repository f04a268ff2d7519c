#pragma once
// Positions in a list of named entries, found by name without regard to case
// (equalsNoCase) at once: open addressing over position + 1 (0 a free slot),
// kept at most half full. The table holds no names; nameAt(position) gives
// the name of an entry of the caller's list, so the table costs eight bytes a
// slot and nothing is folded or copied to find a name.

#include "platform/TextCodec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// A hash of a name as equalsNoCase compares it, a character at a time from
// kFoldedHashStart, so a name kept in another form hashes alike.
inline constexpr std::size_t kFoldedHashStart = 1469598103934665603ull;

inline std::size_t foldedHashStep(std::size_t h, wchar_t c)
{
    return (h ^ static_cast<std::size_t>(foldCase(c))) * 1099511628211ull;
}

inline std::size_t foldedHash(std::wstring_view name)
{
    std::size_t h = kFoldedHashStart;
    for (const wchar_t c : name)
        h = foldedHashStep(h, c);
    return h;
}

class NameTable {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // The position of the entry of the name, or npos.
    template <typename NameAt>
    std::size_t find(std::wstring_view name, const NameAt& nameAt) const
    {
        if (slots_.empty())
            return npos;
        const Slot& slot = slots_[slotOf(name, foldedHash(name), nameAt)];
        return slot.position == 0 ? npos : slot.position - 1;
    }

    // The entry of its name (nameAt(position)) when there is one, else
    // position, which becomes the entry of the name.
    template <typename NameAt>
    std::size_t add(std::size_t position, const NameAt& nameAt)
    {
        Slot& slot = reserve(position, nameAt);
        if (slot.position != 0)
            return slot.position - 1;
        ++used_;
        slot.position = static_cast<std::uint32_t>(position + 1);
        return position;
    }

    // Makes position the entry of its name, in place of any entry of that name before.
    template <typename NameAt>
    void put(std::size_t position, const NameAt& nameAt)
    {
        Slot& slot = reserve(position, nameAt);
        used_ += slot.position == 0;
        slot.position = static_cast<std::uint32_t>(position + 1);
    }

private:
    // The hash is kept beside the position: a probe compares names only
    // where the hashes agree, and the table grows without reading a name.
    struct Slot {
        std::uint32_t position = 0; // + 1; 0 free
        std::uint32_t hash = 0;
    };

    // The slot of the name: the one holding its entry, or the free one where it would go.
    template <typename NameAt>
    std::size_t slotOf(std::wstring_view name, std::size_t hash, const NameAt& nameAt) const
    {
        const std::size_t mask = slots_.size() - 1;
        const auto low = static_cast<std::uint32_t>(hash);
        std::size_t at = hash & mask;
        while (slots_[at].position != 0
               && (slots_[at].hash != low || !equalsNoCase(nameAt(slots_[at].position - 1), name)))
            at = (at + 1) & mask;
        return at;
    }

    // The slot of the entry's name, with room for one more entry.
    template <typename NameAt>
    Slot& reserve(std::size_t position, const NameAt& nameAt)
    {
        if (2 * (used_ + 1) > slots_.size()) {
            std::vector<Slot> old(std::max<std::size_t>(16, 2 * slots_.size()));
            old.swap(slots_);
            const std::size_t mask = slots_.size() - 1;
            for (const Slot& s : old) {
                if (s.position == 0)
                    continue;
                std::size_t at = s.hash & mask;
                while (slots_[at].position != 0)
                    at = (at + 1) & mask;
                slots_[at] = s;
            }
        }
        const std::wstring_view name = nameAt(position);
        const std::size_t hash = foldedHash(name);
        Slot& slot = slots_[slotOf(name, hash, nameAt)];
        slot.hash = static_cast<std::uint32_t>(hash);
        return slot;
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

} // namespace platform
