#pragma once
// The selection and transform frame of a placed object, in device pixels
// (Y down; angles turn from the X axis towards the Y axis, clockwise on
// screen): a turned rectangle with four edge handles (codes 1-4), four corner
// handles (5-8) and a round centre handle (10), or an arc band with handles on
// its four edge middles. Its owner feeds it after every layout, asks it what
// lies under the mouse, draws it and lets it track a drag.

#include "model/CDoublePoint.h"
#include "model/CDragBox.h"
#include "model/TrackingView.h"
#include "platform/Archive.h"
#include "platform/DrawSurface.h"
#include "platform/PixelGeometry.h"
#include "platform/Region.h"

#include <array>
#include <cstdint>
#include <optional>

class CRotateBox : public platform::Persistent {
public:
    static constexpr int kBandPoints = 36;
    static constexpr int32_t kHandleSize = 14;
    static constexpr int32_t kCentreHandleSize = 18;
    // The light area of the selected workpiece.
    static constexpr platform::ColorRef kWorkpieceFill = 0xFFE9E9;

    // Hit-test codes.
    enum : int32_t {
        HitNothing = 0,
        HitBottom = 1, // arc: inner arc
        HitRight = 2,  // arc: end edge
        HitTop = 3,    // arc: outer arc
        HitLeft = 4,   // arc: start edge
        HitCorner0 = 5,
        HitCorner1 = 6,
        HitCorner2 = 7,
        HitCorner3 = 8,
        HitBody = 9,
        HitCentre = 10,
    };

    // An empty frame (for loading): everything 0, handles of size 14.
    CRotateBox();
    // The frame of a new placed object, on the rectangle.
    explicit CRotateBox(const platform::Rect& rect);

    const char* className() const override { return "CRotateBox"; }
    void Serialize(platform::Archive& ar) override;

    // ---- setters (each ends with Rebuild) -----------------------------------
    void SetRect(platform::Rect rect);
    void SetRotatedRect(double x, double y, double w, double h, double a);
    void SetRotatedRectEx(int32_t bits, int32_t count, double x, double y, double w, double h, double a,
                          double cell, double gap);
    void SetArc(double cx, double cy, double w, double h, double start, double end, double r);
    void SetArcEx(int32_t bits, int32_t count, double cx, double cy, double w, double h, double start, double end,
                  double r, double cell, double gap);
    // The angle brought into [0, 2pi]; returns it.
    double SetAngle(double a);
    void CopyGeometry(const CRotateBox& from);

    // ---- queries --------------------------------------------------------------
    int32_t HitTest(platform::Point pt) const;
    double GetHeight() const;
    double GetHeightWorld() const;
    // The middle of the rectangle.
    CDoublePoint GetCenter() const;
    void UpdateCenterHandle();
    void CentreFromWorld();
    // The centre handle on a world point (the owner's exact middle).
    void PlaceCentre(const CDoublePoint& world);

    // ---- drawing ----------------------------------------------------------------
    void Draw(platform::DrawSurface& dc);
    // The outline with the surface's current pen and raster operation.
    void DrawFrame(platform::DrawSurface& dc);
    void DrawOutline(platform::DrawSurface& dc);
    // Removes a tracking outline still on screen (nothing when none is).
    void DrawTrackingFrame(platform::DrawSurface& dc, int32_t withLine) { EraseFeedback(dc, withLine); }
    void FreeRegions();

    // Handles, regions and (arc) band from the current geometry.
    void Rebuild();
    void BuildBand();

    // ---- interaction --------------------------------------------------------------
    // Sets the pointer for the part under the pointer; 1 when it set one.
    int32_t SetCursorForHit(model::TrackingView& view, int32_t enable);
    // The modal drag of the part under `point` (snapped in place where the
    // drag snaps). 1 when the drag went somewhere and ended with the button.
    int32_t Track(model::TrackingView& view, platform::Point& point);
    // The modal rotation about `pivot`; 1 when the frame turned.
    int32_t TrackRotate(model::TrackingView& view, platform::Point pivot);
    void Backup();
    void Restore();
    void MoveBy(platform::Point newPoint, platform::Point oldPoint);
    // The outline alone moved by device pixels, off the grid or not.
    void ShiftBy(double dx, double dy);
    int32_t RotateBy(double delta, int32_t force);
    void ShowFeedback(platform::DrawSurface& dc, platform::Point point, int32_t withLine);
    void EraseFeedback(platform::DrawSurface& dc, int32_t withLine);
    // The tracking outline where the frame is now, inverted, without keeping it as the one shown.
    void DrawFeedbackOutline(platform::DrawSurface& dc) { drawFeedbackImage(dc, platform::Point{}, 0); }
    // The least X and Y of the points the outline is drawn from. Where both
    // stay at 0 or above, moving the frame by whole pixels moves the
    // outline's pixels by as much (the truncation keeps to one side of 0).
    CDoublePoint OutlineLeftTop() const;
    void ApplyConstraints(int32_t code);

    // ---- the frame's state (public: the owner and the view work on it) ---------
    std::array<CDoublePoint, kBandPoints> band{};
    std::array<CDoublePoint, kBandPoints> shownBand{};
    std::array<CDoublePoint, kBandPoints> savedBand{};
    double savedCentreX = 0, savedCentreY = 0, savedStart = 0, savedEnd = 0, savedRadius = 0;
    double savedHeight = 0;
    platform::Point shownPoint{};
    int32_t feedbackShown = 0;
    platform::Rect windowRect{};
    std::optional<platform::Region> bodyRegion;
    double angle = 0;
    double endAngle = 0;
    double baseStart = 0, baseEnd = 0;
    double lastRotation = 0;
    double radius = 0;
    std::array<CDragBox, 8> handles{};
    double centreX = 0, centreY = 0;
    double width = 0, height = 0;
    double baseCentreX = 0, baseCentreY = 0;
    // Until the owner's first stretched layout writes them, a kept aspect keeps a square.
    double aspectWH = 1, aspectHW = 1;
    int32_t mode = 0;
    int32_t isArc = 0;
    int32_t altHandles = 0;
    double cellWidth = 0;
    int32_t layoutBits = 0;
    double cellGap = 0;
    uint8_t drawing = 0;
    int32_t charCount = 0;
    std::array<CDoublePoint, 4> corners{};
    std::array<CDoublePoint, 4> shownCorners{};
    std::array<CDoublePoint, 4> baseCorners{};
    platform::Point centre{};
    int32_t handleSize = kHandleSize;
    int32_t keepAspect = 0;
    uint8_t customCentre = 0;
    int32_t rotated = 0;
    CDoublePoint centreWorld{};
    CDragBox centreHandle{};

    // The arc as its feedback image was drawn (the band's box-text dividers
    // and the rotation lines are drawn from these, so the erase hits the same pixels).
    double shownAngle = 0, shownRadius = 0, shownHeight = 0, shownCentreX = 0, shownCentreY = 0;
    platform::Point shownCentre{};

private:
    void drawHandles(platform::DrawSurface& dc);
    void drawCentreHandle(platform::DrawSurface& dc);
    void drawFeedbackImage(platform::DrawSurface& dc, platform::Point point, int32_t withLine);
};
