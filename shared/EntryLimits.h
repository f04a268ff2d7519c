#pragma once
// The range of values a numeric field of the panes and dialogs takes, shared
// by every reader that holds a stored value to the field that shows it.

namespace shared {

struct Limits {
    double min, max;
};

// The widest number the numeric entry of the fields takes.
inline constexpr double kLargestEntry = 99999.9999;
inline constexpr Limits kAnyNumber{-kLargestEntry, kLargestEntry};

} // namespace shared
