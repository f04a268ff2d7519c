#pragma once
// The one mapping between world coordinates (the document's unit, Y up) and
// the client pixels of the view (Y down): zoom, grid snap, and world lines and
// arcs drawn clipped to the visible window. The fields are public; the
// document and the view read and write them directly.

#include "platform/Archive.h"
#include "platform/DrawSurface.h"

#include <array>
#include <cstdint>

class CMMDisplay : public platform::Persistent {
public:
    CMMDisplay() = default;

    const char* className() const override { return "CMMDisplay"; }
    // x0, y0, width, height, clientWidth, clientHeight, scale, fitMargin as
    // eight doubles; the grid and snap values are not part of it.
    void Serialize(platform::Archive& ar) override;
    // The record's eight values, in its order.
    std::array<double, 8> Mapping() const { return {x0, y0, width, height, clientWidth, clientHeight, scale, fitMargin}; }
    void SetMapping(const std::array<double, 8>& m)
    {
        x0 = m[0];
        y0 = m[1];
        width = m[2];
        height = m[3];
        clientWidth = m[4];
        clientHeight = m[5];
        scale = m[6];
        fitMargin = m[7];
    }

    // The mapping itself.
    double ToDeviceX(double wx) const { return (wx - x0) * scale; }
    double ToDeviceY(double wy) const { return clientHeight - (wy - y0) * scale; }
    double ToWorldX(double px) const { return px / scale + x0; }
    double ToWorldY(double py) const { return (clientHeight - py) / scale + y0; }

    // Size and zoom.
    void SetClientSize(int32_t cx, int32_t cy);
    void RecalcFromClient();
    void ZoomOut();
    void ZoomPercent(int32_t n);
    void ZoomIn();
    void ZoomInAt(int32_t px, int32_t py);
    void ZoomOutAt(int32_t px, int32_t py);
    void ZoomToRect(platform::Rect& rect);
    void ZoomToBox(double x1, double y1, double x2, double y2);

    // Snapping (nothing while snap is 0).
    void SnapToGrid(double& x, double& y) const;
    void SnapDevicePoint(int32_t& px, int32_t& py) const;
    void SnapDevicePointD(double& px, double& py) const;

    // Drawing with the surface's current pen; world coordinates in.
    void MoveTo(platform::DrawSurface& dc, double wx, double wy) const;
    void LineToWithEndPixel(platform::DrawSurface& dc, double wx, double wy) const;
    void DrawLine(platform::DrawSurface& dc, double x1, double y1, double x2, double y2) const;
    void DrawArcCcw(platform::DrawSurface& dc, double p1x, double p1y, double cx, double cy, double p2x,
                    double p2y) const;
    void DrawArcCw(platform::DrawSurface& dc, double p1x, double p1y, double cx, double cy, double p2x,
                   double p2y) const;
    void DrawArc(platform::DrawSurface& dc, double px, double py, double cx, double cy, double a, double b) const;
    void DrawArcPolyline(platform::DrawSurface& dc, double cx, double cy, double r, double a, double b) const;
    void DrawArcDevice(platform::DrawSurface& dc, int32_t px, int32_t py, double r, double a, double b) const;
    void DrawGrid(platform::DrawSurface& dc) const;
    void DrawAxes(platform::DrawSurface& dc) const;

    double x0 = -50;
    double y0 = -50;
    double width = 500;
    double height = 0;
    double clientWidth = 0;
    double clientHeight = 0;
    double scale = 0;
    double fitMargin = 1.05;
    double gridX = 50;
    double gridY = 50;
    int32_t snap = 0;

    // Zooming in stops beyond this scale, zooming out below its inverse.
    static constexpr double kMaxScale = 1e30;
    static constexpr double kMinScale = 1e-30;
    // Points of one arc polyline at most.
    static constexpr int kMaxArcPoints = 76;
};

// The display of the main program.
extern CMMDisplay theDisplay;
