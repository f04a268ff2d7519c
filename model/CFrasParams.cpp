#include "model/CFrasParams.h"

void CFrasParams::Serialize(platform::Archive& ar)
{
    ar.io(ToolDia).io(CharSpace).io(DepthZ).io(FeedXY).io(FeedZ).io(FastHeightZ).io(CharSpace).io(Speed).io(ToolNr);
    // Each is shown in a pane field as it is.
    ar.requireFieldNumbers({ToolDia, CharSpace, DepthZ, FeedXY, FeedZ, FastHeightZ, Speed});
}
