#pragma once
// The abstract placed object (a TrueType text, a single-line text, the
// workpiece): position, size, angle, arc geometry, layout flags, text kind,
// selection frame and milling parameters, the device rectangle it covers on
// screen, the four output passes and the record every object's archive
// record begins with, including the file-version marker of the workpiece.

#include "model/CBeaElem.h"
#include "model/CDoubleRect.h"
#include "model/CFrasParams.h"
#include "model/CRotateBox.h"
#include "model/ObjectArena.h"
#include "model/ObjectView.h"
#include "model/OutputTargets.h"
#include "model/SelectedFlag.h"
#include "platform/Archive.h"
#include "platform/DrawSurface.h"
#include "platform/PixelGeometry.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

class TextObject : public platform::Persistent {
public:
    // Text kinds.
    enum : int32_t { KindTrueType = 1, KindMaterial = 2, KindStdText = 4 };
    // Layout flags.
    enum : int32_t {
        LayoutStretch = 0x1,
        LayoutBox = 0x2,
        LayoutAspectByWidth = 0x4,
        LayoutAspectByHeight = 0x8,
        LayoutTight = 0x10,
        LayoutRatiosValid = 0x20,
        LayoutSpaceWithTool = 0x40,
    };
    // The workpiece writes this in place of its kind: the version of every file written.
    static constexpr int32_t kFileVersion = 2000;

    TextObject();
    ~TextObject() override = default;
    // Placed objects live in memory of their own (see ObjectArena).
    static void* operator new(std::size_t size) { return model::ObjectArena::Allocate(size); }
    static void operator delete(void* block, std::size_t size) { model::ObjectArena::Free(block, size); }

    // ---- virtual operations -------------------------------------------------------
    // The record below, then the concrete class's fields.
    void Serialize(platform::Archive& ar) override;
    // Paints the object into dc, or in a pass sends it to the pass's target.
    // The base draws the frame only (never during a pass).
    virtual void Draw(platform::DrawSurface* dc);
    virtual void WriteDxf(COutputStream* stream);
    virtual void WriteRit(model::RitTarget* rit);
    virtual void WritePathList(CBeaElemList* list);
    virtual void WriteBea(model::BeaTarget* bea);
    virtual void MoveToSnapped(double x, double y);
    virtual void MoveTo(double x, double y);
    virtual void SetWidth(double w);
    virtual void SetHeight(double h);
    virtual void SetSize(double w, double h) = 0;
    virtual void GetSize(double& w, double& h) const;
    virtual void SetAngle(double a);
    virtual void Relayout();
    virtual void ApplyTrackedFrame(int32_t handle);
    virtual void ApplyTrackedFrameNoSnap();
    virtual const char* GetText() const { return nullptr; }
    virtual double GetAspectForHeight(double) { return 0.0; }
    virtual double GetAspectForWidth(double) { return 0.0; }
    virtual int32_t GetTextLength() const { return 0; }
    virtual std::wstring GetTextW() const { return {}; }

    // ---- further operations ---------------------------------------------------------
    // Moves the object by (dx, dy) world units as it is, a rotation centre the
    // user placed with it; no size changes and nothing goes to the grid.
    void MoveBy(double dx, double dy);
    // Rebuilds the frame from the model and recomputes boundingRect (with a measure pass).
    void UpdateRect();
    void SetArcGeometry(double x, double y, double w, double h, double startAngle, double endAngle_, double r);
    void SetStartAngle(double a);
    void SetRadius(double r);
    // Sets the angle keeping X and Y: the object turns about its reference point.
    void ApplyAngle(double a);
    // The middle of a straight text's selection frame in world units, from
    // the values the text keeps (not from the frame's pixels), and the way
    // from (X, Y) to it.
    CDoublePoint FrameCentre() const;
    CDoublePoint FrameCentreOffset() const;
    // Sets the angle keeping the middle of the selection frame where it was
    // (a text on an arc turns as ApplyAngle turns it), then lays the object out.
    void SetAngleKeepCenter(double a);
    // The button-down handling: null when the point misses the frame, else
    // this object; modified is 1 when the drag changed it.
    TextObject* Track(platform::Point point, model::ObjectView& view, int32_t& modified);
    // One step of the inverted drag feedback of a carried group: the outline
    // moved by device pixels as it is, the grid left to the group.
    void BeginDragFeedback(platform::DrawSurface& dc, double dx, double dy);
    // Copies every field but the rectangles, measured extents and machining
    // target, then the frame's geometry and whether it keeps its aspect.
    void CopyParamsFrom(const TextObject& source);

    // ---- layout at the display's mapping ---------------------------------------------
    // A change of the mapping (zoom, pan, resize) leaves the layout owed; the
    // object is laid out again when something needs its device geometry (its
    // frame, its rectangle). The picture of its strokes does not need it.
    // OweAllLayouts: every object's layout is owed from now on (one step,
    // whatever the count).
    static void OweAllLayouts() { ++s_mapping; }
    // Counts the layouts of the texts: their world boxes below change only with one.
    static uint64_t LayoutsMade() { return s_layouts; }
    bool LayoutOwed() const { return laidOutAt != s_mapping; }
    void SettleLayout()
    {
        if (LayoutOwed())
            Relayout();
    }
    // The device rectangle the object can draw into at the present mapping
    // (strokes, tool width, frame and handles), also while its layout is owed.
    platform::Rect PaintRect() const
    {
        const platform::Rect ink = LayoutOwed() ? paintRectNow() : laidOutPaintRect;
        if (!selected)
            return ink;
        auto by = [](int32_t v, int32_t d) {
            return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + d, INT32_MIN, INT32_MAX));
        };
        return platform::Rect{by(ink.left, -kHandleReach), by(ink.top, -kHandleReach), by(ink.right, kHandleReach),
                              by(ink.bottom, kHandleReach)};
    }
    // How far a selected object's handles reach beyond its outline.
    static constexpr int32_t kHandleReach = CRotateBox::kCentreHandleSize;
    // The rectangle to repaint where the object changes or goes: its device
    // rectangle, kept to what it can draw at the present mapping.
    platform::Rect RepaintRect() const;

    // ---- measured extents -------------------------------------------------------------------
    // A measure pass: measuredExtents (world units) and measuredDeviceExtents
    // (at the present mapping) anew.
    void MeasureExtents();
    // Whether measuredExtents are what a measure pass would give now: nothing
    // a measure pass reads has changed since the last one. The mapping is
    // not among it: a zoom leaves the extents as they are.
    bool ExtentsCurrent() const { return extentsKnown && extentsFrom == MeasureInputs(); }

    // ---- undo history ----------------------------------------------------------------------
    // A hash of the fields of the stored record that a change of an object
    // that is neither current nor selected shows in (a move, a new size, a
    // Set origin, a Scale): the frame and the device rectangle follow from
    // them at a mapping, and what else a record holds (the text, its font,
    // the milling parameters, the state of a drag) only commands on the
    // current or the selected objects change, which every snapshot stores
    // anew.
    uint64_t StoredHash() const;
    // Tells this object from every other one of the run, also one that
    // later takes its memory; an object read back from an undo record in
    // place of another takes over its number.
    uint64_t undoId = ++s_undoIds;
    // The undo record the object was last stored as (0: none).
    uint64_t undoRecord = 0;
    // Whether the record still holds the object: it was stored as that
    // record, whose fields had that hash, and they have not changed since.
    bool MatchesUndoRecord(uint64_t record, uint64_t fields) const
    {
        return undoRecord == record && record != 0 && StoredHash() == fields;
    }
    // Asks for the memory MatchesUndoRecord reads, a few objects ahead of a
    // walk over many: they lie apart, and each waits for memory otherwise.
    void PrefetchUndoFields() const
    {
        __builtin_prefetch(&selected);
        __builtin_prefetch(&X);
        __builtin_prefetch(&ratioHW);
    }

    // True when the kind is a text (bit 1 or bit 4 set).
    bool IsText() const { return (kind & 5) != 0; }

    // ---- state ---------------------------------------------------------------------------
    // The stored fields that StoredHash reads, together with the undo
    // numbers above: a walk over many objects reads one piece of each.
    SelectedFlag selected;
    int32_t movable = 1;
    int32_t shown = 1;
    int32_t groupSelected = 0;
    int32_t kind = 0;
    int32_t onArc = 0;
    int32_t mirrorX = 0;
    int32_t mirrorY = 0;
    int32_t layoutFlags = 0;
    double X = 0.0;
    double Y = 0.0;
    double W = 0.0;
    double H = 0.0;
    double angle = 0.0;
    double endAngle = 0.0;
    double radius = 1.0;
    double boxWidth = 0.0;
    double ratioWH = 1.0;
    double ratioHW = 1.0;
    // Near the selected flag, for the walks that need where an object can
    // draw: the mapping of the last layout, PaintRect at that mapping and
    // the world box of the frame and the ink then (left, bottom, right, top).
    uint32_t laidOutAt = 0;
    platform::Rect laidOutPaintRect{};
    double paintBox[4] = {0.0, 0.0, 0.0, 0.0};
    // The tool diameter and the handles' size beyond kHandleReach then.
    double paintTool = 0.0;
    double paintExtra = 0.0;
    CFrasParams params;
    CRotateBox frame;
    int32_t dxfPass = 0;
    int32_t ritPass = 0;
    int32_t pathPass = 0;
    platform::Rect boundingRect{};
    int32_t beaPass = 0;
    int32_t tracking = 0;
    COutputStream* dxfTarget = nullptr;
    int32_t measurePass = 0;
    platform::Rect measuredDeviceExtents{};
    CDoubleRect measuredExtents;
    model::RitTarget* ritTarget = nullptr;
    CBeaElemList* pathTarget = nullptr;
    model::BeaTarget* beaTarget = nullptr;
    int32_t usesArcs = 0;
    int32_t dynamicWidth = 0;
    bool paintBoxValid = false;
    // Whether a measure pass ran, and the fingerprint of its inputs then.
    bool extentsKnown = false;
    uint64_t extentsFrom = 0;

protected:
    TextObject(const TextObject&) = delete;
    TextObject& operator=(const TextObject&) = delete;
    bool inPass() const { return measurePass || ritPass || pathPass || beaPass; }

    // A fingerprint of everything a measure pass of the object reads: the
    // placement and the layout flags here, the text, its font and the
    // glyphs as its layout left them in the concrete classes. Plain values
    // go in as they are, a font and a glyph's strokes by their stamps
    // (model/LayoutStamp.h).
    virtual uint64_t MeasureInputs() const;
    // One word more into a fingerprint.
    static uint64_t Fold(uint64_t hash, uint64_t word)
    {
        return ((hash << 5 | hash >> 59) ^ word) * 0x9E3779B97F4A7C15;
    }
    static uint64_t Fold(uint64_t hash, double value) { return Fold(hash, std::bit_cast<uint64_t>(value)); }
    static uint64_t Fold(uint64_t hash, int32_t value)
    {
        return Fold(hash, static_cast<uint64_t>(static_cast<uint32_t>(value)));
    }
    // No addresses: what is freed leaves its place to the next object made,
    // which would take its key. Fonts and strokes go in by their stamps.
    static uint64_t Fold(uint64_t hash, const void* p) = delete;

    // A mirror turns each glyph within its own advance (and its height), and
    // mirrorX takes the characters last to first. Where a straight line must
    // start, along and across its baseline, so that its mirrored ink is the
    // unmirrored ink reflected about the middle of the frame:
    // room is the frame's width (height) less the tool diameter, start where
    // the unmirrored line starts, advance the sum of the line's advances with
    // the spacing after each character, mirrorHeight the scaled height the
    // glyphs mirror within.
    static double MirroredLineStart(double room, double start, double advance, double spacing)
    {
        return room - start - advance + spacing;
    }
    static double MirroredLineLift(double room, double mirrorHeight) { return room - mirrorHeight; }

private:
    // Counts the changes of the mapping (zoom, pan, resize, a new origin).
    static inline uint32_t s_mapping = 1;
    static inline uint64_t s_layouts = 0;
    static inline uint64_t s_undoIds = 0;
    void applyFrame(bool snapAllowed, int32_t handle);
    // A dragged arc band taken over: hit is the dragged part.
    void applyArcFrame(int32_t hit, bool rotating);
    // Turns a straight text to the angle about its frame's centre.
    void turnTo(double a);
    void keepPaintBox();
    platform::Rect paintRectNow() const;
};
