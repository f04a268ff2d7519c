/*
 * Streams the point's two coordinates through the archive, x before y.
 */
#include "model/CDoublePoint.h"

void CDoublePoint::Serialize(platform::Archive& ar)
{
    ar.io(x).io(y);
}
