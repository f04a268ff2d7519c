#pragma once
// One tool record of a machining file as the reader of libzekpp.so hands it out.

inline constexpr int kBeaToolTextSize = 504; // the reader's tool-text buffer, terminator included

struct BeaParam {
    int first = -1;           // not filled by the reader
    int toolNumber = 0;       // bea parameter 6
    int registerNumber = 0;   // bea parameter 9
    double length = 0.0;      // bea parameter 8
    char toolText[kBeaToolTextSize] = {};
    double radius = 0.0;      // bea parameter 7
    double value10 = 0.0;     // bea parameter 10
    double value11 = 0.0;     // bea parameter 11
    double speed = 0.0;       // bea parameter 2
    double value4 = 0.0;      // bea parameter 4
    int option1Clear = 0;     // 1 when option bit 1 is clear
    double feed = 0.0;        // the Z feed, bea parameter 1
    double depth = 0.0;       // bea parameter 15
};
