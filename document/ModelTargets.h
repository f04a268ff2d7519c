#pragma once
// The output targets of the placed objects' passes, on the document's own
// writers: the RIT drawing builder and the machining-file binding.

#include "document/CRitFile.h"
#include "document/PPObj.h"
#include "model/OutputTargets.h"

// Hands the RIT pass's elements to a RIT drawing.
class RitFileTarget : public model::RitTarget {
public:
    explicit RitFileTarget(CRitFile& rit) : rit_(rit) {}
    void AddLine(const CDoublePoint& start, const CDoublePoint& end) override { rit_.AddLine(start, end); }
    void AddArc(bool counterClockwise, const CDoublePoint& start, const CDoublePoint& end,
                const CDoublePoint& centre) override
    {
        rit_.AddArc(counterClockwise, start, end, centre);
    }

private:
    CRitFile& rit_;
};

// Hands the machining pass's moves to the open machining file of the binding.
class PPObjTarget : public model::BeaTarget {
public:
    explicit PPObjTarget(PPObj& pp) : pp_(pp) {}
    void WriteBeaText(const std::string& text) override { pp_.WriteBeaText(text); }
    void WriteBeaFastTravel(double x, double y, double z) override { pp_.WriteBeaFastTravel(x, y, z); }
    void WriteBeaLine(double x, double y, double z) override { pp_.WriteBeaLine(x, y, z); }
    void WriteBeaArc_XYZ(int clockwise, double x, double y, double z, double centreX, double centreY) override
    {
        pp_.WriteBeaArc_XYZ(clockwise, x, y, z, centreX, centreY);
    }

private:
    PPObj& pp_;
};
