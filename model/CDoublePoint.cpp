#include "model/CDoublePoint.h"

static platform::RegisterClass<CDoublePoint> registerCDoublePoint("CDoublePoint");

void CDoublePoint::Serialize(platform::Archive& ar)
{
    ar.io(x).io(y);
}
