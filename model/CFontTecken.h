#pragma once
// One glyph: a list of strokes (moves, lines, arcs) in font units with its
// origin at (0, 0) on the baseline, Y up, plus the render state with which the
// glyph renderer transforms and emits it. Stroke fonts and TrueType texts
// share it.

#include "model/CBeaElem.h"
#include "model/CDoubleRect.h"
#include "model/CFontLines.h"
#include "model/LayoutStamp.h"
#include "model/OutputTargets.h"
#include "platform/Archive.h"
#include "platform/DrawSurface.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

class FontTokenReader;

class CFontTecken : public platform::Persistent {
public:
    // Output modes of Render.
    enum : int32_t { ModeScreen = 1, ModeMeasure = 2, ModeRit = 3, ModePath = 4, ModeBea = 5 };

    // The strokes of a glyph. A copy has strokes of its own; ShareWith lets
    // glyphs share one list instead (the font every single-line text copies:
    // its layouts change the glyphs' render state, never the strokes). The
    // strokes read through the list are const; Edit (and push_back, reserve,
    // clear) first gives this glyph a list of its own, so a shared list never
    // changes under another glyph.
    class StrokeList {
    public:
        using List = std::vector<CFontLines>;

        class Iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = const CFontLines*;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = const CFontLines*;
            Iterator() = default;
            explicit Iterator(List::const_iterator at) : at_(at) {}
            const CFontLines* operator*() const { return &*at_; }
            Iterator& operator++()
            {
                ++at_;
                return *this;
            }
            Iterator operator++(int)
            {
                Iterator before = *this;
                ++at_;
                return before;
            }
            bool operator==(const Iterator& other) const { return at_ == other.at_; }

        private:
            List::const_iterator at_;
        };

        StrokeList() = default;
        StrokeList(const StrokeList& other);
        StrokeList& operator=(const StrokeList&) = delete;
        StrokeList(StrokeList&&) noexcept = default;
        StrokeList& operator=(StrokeList&&) noexcept = default;

        void ShareWith(const StrokeList& other) { list_ = other.list_; }
        // Shares the list of another glyph with the very same strokes, when
        // one is in memory (glyphs of one character in one font and size,
        // in every text that shows it), else offers this one for sharing.
        void ShareEqual();
        // The list to change, this glyph's own.
        List& Edit();
        // The list as it is, for storing.
        const List& Stored() const;

        bool empty() const { return !list_ || list_->list.empty(); }
        std::size_t size() const { return list_ ? list_->list.size() : 0; }
        Iterator begin() const { return Iterator(Stored().begin()); }
        Iterator end() const { return Iterator(Stored().end()); }
        const CFontLines* operator[](std::size_t i) const { return &list_->list[i]; }
        // The stored bytes of the strokes, kept with the list (null without one).
        platform::Archive::StoredRun* StoredBytes() const { return list_ ? &list_->stored : nullptr; }
        // The strokes' number: new whenever they are made or given to change
        // (0 without strokes), the same for glyphs that share them.
        uint64_t Stamp() const { return list_ ? list_->stamp : 0; }
        void push_back(const CFontLines& stroke) { Edit().push_back(stroke); }
        void reserve(std::size_t n) { Edit().reserve(n); }
        void clear() { list_.reset(); }

    private:
        // The strokes with their stored bytes, which a change of the list drops.
        struct Shared {
            List list;
            platform::Archive::StoredRun stored;
            uint64_t stamp = model::NextLayoutStamp();
        };
        std::shared_ptr<Shared> list_;
    };

    // For loading: no strokes, everything else from the record.
    CFontTecken() = default;
    // A new empty glyph of that code and advance.
    CFontTecken(int32_t glyphCode, double glyphWidth) : width(glyphWidth), code(glyphCode) {}
    // Geometry and render settings; not height, extents and the RIT, path and
    // machining targets.
    CFontTecken(const CFontTecken& other) : CFontTecken(other, false) {}
    // The same, sharing the other's strokes when shareStrokes is set.
    CFontTecken(const CFontTecken& other, bool shareStrokes);
    // Everything, as it is (a glyph moving within its font's block).
    CFontTecken(CFontTecken&&) noexcept = default;
    CFontTecken& operator=(const CFontTecken&) = delete;

    const char* className() const override { return "CFontTecken"; }
    // empty, width, code, scaleX, scaleY, angle, offsetX, offsetY (the offsets
    // read only from files of version 2000 on), then the strokes as an object array.
    static constexpr size_t kMinRecordSize = 4 + 8 + 4 + 3 * 8 + 2;
    void Serialize(platform::Archive& ar) override;

    // Reads the glyph record of a stroke font file into this new glyph.
    // False on a stroke count below -1 or a failed stroke (which stays appended).
    bool Read(FontTokenReader& in);

    // Measured width and height (-1, -1 for a glyph without strokes); the box
    // always reaches the origin on the low side.
    void GetExtents(double& w, double& h) const;
    // Smallest x of the strokes (0.0 without strokes).
    double GetMinX() const;
    // The rectangle of w = h/2 by h with both diagonals.
    void MakeFallbackGlyph(double h);

    // Emits the glyph with its origin at (x, y) by its render state; z is the
    // cutting depth of machining moves and of the stream's pen-down. Returns
    // the advance width * scaleX (0.0 for an empty glyph).
    double Render(platform::DrawSurface* dc, double x, double y, double z);
    // What Render returns with the present render state.
    double Advance() const { return empty ? 0.0 : width * scaleX; }

    int32_t empty = 1;
    StrokeList strokes;
    int32_t mirrorY = 0;
    int32_t mirrorX = 0;
    COutputStream* dxfTarget = nullptr;
    int32_t mode = ModeScreen;
    model::RitTarget* ritTarget = nullptr;
    CBeaElemList* pathTarget = nullptr;
    model::BeaTarget* beaTarget = nullptr;
    double width = 0.0;
    double height = 0.0;
    int32_t code = 0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double angle = 0.0;
    CDoubleRect extents;
    double offsetX = 0.0;
    double offsetY = 0.0;
};

// The bounding box of one arc stroke (clockwise from start to end when
// clockwise is set, else counter-clockwise) about the centre with radius r.
void ArcBoundingBox(bool clockwise, const CDoublePoint& start, const CDoublePoint& end, const CDoublePoint& centre,
                    double r, double& minX, double& minY, double& maxX, double& maxY);
