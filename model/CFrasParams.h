#pragma once
// The milling parameters of one placed object.

#include "platform/Archive.h"

#include <cstdint>

class CFrasParams {
public:
    // ToolDia, CharSpace, DepthZ, FeedXY, FeedZ, FastHeightZ, CharSpace a
    // second time, Speed (doubles), ToolNr (int32): 68 bytes. Loading keeps
    // the second CharSpace.
    void Serialize(platform::Archive& ar);

    friend bool operator==(const CFrasParams&, const CFrasParams&) = default;

    double ToolDia = 0.5;
    double CharSpace = 0.75;
    int32_t ToolNr = 1;
    double DepthZ = -5.0;
    double FastHeightZ = 2.0;
    double FeedXY = 300.0;
    double FeedZ = 200.0;
    // Zero or below: the spindle turns the other way.
    double Speed = 2000.0;
};
