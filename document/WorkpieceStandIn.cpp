// Until the model's workpiece class is part of the build, the document makes
// its element 0 from this plain rectangle, stored with the workpiece's record
// (the placed-object record, the visible flag and the outline shape) under the
// workpiece's class name. When the model provides the class, this file is empty.
#include "document/WorkpieceStandIn.h"

#if !__has_include("model/TextMaterial.h")

#include "model/CMMDisplay.h"
#include "model/TextObject.h"
#include "platform/Archive.h"

#include <cmath>

namespace {

class WorkpieceStandIn : public TextObject {
public:
    WorkpieceStandIn()
    {
        kind = KindMaterial;
        movable = 0;
    }
    const char* className() const override { return "TextMaterial"; }
    void Serialize(platform::Archive& ar) override
    {
        TextObject::Serialize(ar);
        if (ar.isStoring()) {
            ar << visible << shape;
        } else {
            ar >> visible;
            if (ar.version > 1024)
                ar >> shape;
        }
    }
    void SetSize(double w, double h) override
    {
        W = w;
        H = h;
    }
    void Draw(platform::DrawSurface* dc) override
    {
        if (!dc || inPass() || !visible)
            return;
        if (shape == 1) {
            const double r = W / 2;
            const double cx = X + r, cy = Y + r;
            theDisplay.DrawArc(*dc, cx + r, cy, cx, cy, 0.0, 2 * M_PI);
        } else {
            theDisplay.DrawLine(*dc, X, Y, X + W, Y);
            theDisplay.DrawLine(*dc, X + W, Y, X + W, Y + H);
            theDisplay.DrawLine(*dc, X + W, Y + H, X, Y + H);
            theDisplay.DrawLine(*dc, X, Y + H, X, Y);
        }
        TextObject::Draw(dc);
    }

    int32_t visible = 1;
    int32_t shape = 0;
};

} // namespace

void RegisterWorkpieceStandIn()
{
    if (!platform::ClassRegistry::contains("TextMaterial"))
        platform::ClassRegistry::add<WorkpieceStandIn>("TextMaterial");
}

#else

void RegisterWorkpieceStandIn() {}

#endif
