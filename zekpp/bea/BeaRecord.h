#pragma once
// BeaRecord: one record of a bea machining file in memory, shared by the writer, the reader,
// the object list (CMyBeaList) and the post run. BeaHeader: the header of a machining file.
//
// A record is a kind word with one of three field sets:
//   kind == kBeaKindTool (0)       tool record   -> BeaRecord::Tool()
//   kind == kBeaKindText (0x1000)  text record   -> BeaRecord::Text()
//   any other kind                 move record   -> BeaRecord::move (the kind bits say which move)
// The sets that do not belong to the kind stay zero, so reading a field of another set gives 0.
// The reader relies on it: reading a move into a record that holds a move renews only the move
// set.
//
// Most records of a file are moves, and a whole file is held in memory for the post run, so the
// move set is part of the record while the larger tool and text sets with their strings live in
// blocks of their own, made when a field of them is first written (EditTool, EditText). A record
// without such a block reads that set as all zero.

#include "zekpp/geometry/PlaneGeometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zekpp {

// Kind words.
inline constexpr std::int32_t kBeaKindTool = 0;
inline constexpr std::int32_t kBeaKindText = 0x1000;

// Bits of a move's kind word.
inline constexpr std::int32_t kBeaRapid = 0x1;            // rapid move
inline constexpr std::int32_t kBeaLine = 0x2;             // line (also on XZ and YZ plane arcs)
inline constexpr std::int32_t kBeaArc = 0x4;              // arc in the XY plane
inline constexpr std::int32_t kBeaDrill = 0x8;            // with kBeaRapid: a drill point
inline constexpr std::int32_t kBeaWorkingZ = 0x10;        // the move's Z becomes the working Z
inline constexpr std::int32_t kBeaSectionFirst = 0x80;    // set by the reader: first move of a section
inline constexpr std::int32_t kBeaEndCopy = 0x100;        // end-point copy follows; radius compensation 1
inline constexpr std::int32_t kBeaCompensation2 = 0x200;  // with kBeaEndCopy: radius compensation 2
inline constexpr std::int32_t kBeaSectionStart = 0x400;   // section start; the reader sets it inside sections
inline constexpr std::int32_t kBeaSectionEnd = 0x800;     // section end
inline constexpr std::int32_t kBeaArcXZ = 0x10000;        // plane arc in XZ, carried on a line record
inline constexpr std::int32_t kBeaArcYZ = 0x20000;        // plane arc in YZ, carried on a line record
inline constexpr std::int32_t kBeaPlaneArcCCW = 0x40000;  // the plane arc runs counter-clockwise

// Extra flags of a move.
inline constexpr std::int32_t kBeaExtraRetract = 0x10;           // rapid: retract by the move value
inline constexpr std::int32_t kBeaExtraSecondHeight = 0x80000;   // contour cut at the second height
inline constexpr std::int32_t kBeaExtraNoClosingMove = 0x200000; // with 0x80000: no closing move

// Option bits of a tool record.
inline constexpr std::int16_t kBeaOptionConstantSpeed = 0x1;
inline constexpr std::int16_t kBeaOptionFilterMark = 0x2;
inline constexpr std::int16_t kBeaOptionRelativeRetract = 0x4;  // p19 given
inline constexpr std::int16_t kBeaOptionRapidRetract = 0x8;

// Tool record fields. The comment gives the WriteBeaParam id that sets a field.
struct BeaTool {
    double radius = 0.0;                 // 7
    double length = 0.0;                 // 8
    std::int16_t registerNumber = 0;     // 9
    double clearanceHeight = 0.0;        // 14: rapid height
    double depth = 0.0;                  // 15: cutting depth
    float feedXY = 0.0f;                 // 0
    float feedZ = 0.0f;                  // 1
    float spindleSpeed = 0.0f;           // 2: magnitude
    std::int16_t radiusCompensation = 0; // 12: 0 or 1
    std::int16_t spindleDirection = 0;   // 3: 1 counter-clockwise, 0 clockwise
    std::int16_t coolant = 0;            // 13
    std::int16_t flagP16 = 0;            // 16: selects the ramp start height
    double p17 = 0.0;                    // 17: start height of a stepped section
    double p18 = 0.0;                    // 18: depth step of a stepped section (magnitude)
    std::int16_t toolNumber = 0;         // 6
    std::optional<std::string> name;     // WriteBeaText; Windows-1252 bytes
    std::optional<std::string> toolText; // WriteBeaToolText; Windows-1252 bytes
    double offsetX = 0.0;                // 10
    double offsetY = 0.0;                // 11
    float maxSpindleSpeed = 0.0f;        // 4
    std::int16_t optionBits = 0;         // 5, 19: kBeaOption* bits
    float p19 = 0.0f;                    // 19: relative retract height
    // Ramp block (never set by the writer).
    std::int16_t rampSwitch = 0;         // nonzero: plunges are ramped
    double secondHeight = 0.0;
    double rampAngle = 0.0;              // degrees
    std::int16_t restMilling = 0;
    double maxRampLength = 0.0;          // 0 = no limit
};

// Move record fields. The geometry follows the segment rules of PlaneGeometry.h; a rapid keeps
// its end point in geometry.endX/endY and its end Z in geometry.zOrSweep.
struct BeaMove {
    std::int16_t reserved = 0;
    std::int16_t word = 0;               // 4 in files of this writer
    std::int16_t drillPoint = 0;         // drill-point number (drill points only)
    std::int32_t extraFlags = 0;         // kBeaExtra* bits
    double moveValue = 0.0;
    SegmentGeometry geometry;
    double endCopyX = 0.0;               // radius-compensated end (kind bit kBeaEndCopy)
    double endCopyY = 0.0;
};

struct BeaPoint {
    double x = 0.0;
    double y = 0.0;
};

// Text record fields.
struct BeaText {
    std::int16_t reserved = 0;
    std::int16_t textKind = 0;                           // the post run calls macro 30 + this
    std::array<double, 6> values{};                      // opval1 .. opval6
    std::array<std::optional<std::string>, 3> texts;     // optxt1 .. optxt3, absent when empty
    std::vector<BeaPoint> points;                        // at most 65535
    std::array<std::uint8_t, 6> pointPattern{};          // 'x'/'y': value i becomes the point's X/Y
};

class BeaRecord {
public:
    std::int32_t kind = 0;
    BeaMove move;

    BeaRecord() = default;
    BeaRecord(const BeaRecord& other);
    BeaRecord& operator=(const BeaRecord& other);
    BeaRecord(BeaRecord&&) noexcept = default;
    BeaRecord& operator=(BeaRecord&&) noexcept = default;
    ~BeaRecord();

    // The tool and text sets; all zero when the record has none.
    const BeaTool& Tool() const { return tool_ ? *tool_ : kNoTool; }
    const BeaText& Text() const { return text_ ? *text_ : kNoText; }
    // The set to write into, made (all zero) on first use.
    BeaTool& EditTool();
    BeaText& EditText();

    // Back to the all-zero state (a tool record without strings).
    void Clear() { *this = BeaRecord(); }

    bool IsTool() const { return kind == kBeaKindTool; }
    bool IsText() const { return kind == kBeaKindText; }
    bool IsMove() const { return !IsTool() && !IsText(); }

private:
    static const BeaTool kNoTool;
    static const BeaText kNoText;

    std::unique_ptr<BeaTool> tool_;
    std::unique_ptr<BeaText> text_;
};

// Header of a machining file.
struct BeaHeader {
    std::uint8_t flagByte = 0;
    std::string programName;             // at most 15 characters (14 from the writer)
    std::string programText;             // at most 80 characters (79 from the writer)
    std::array<double, 6> values{};      // part size X, Y, Z, then the start point X, Y, Z
    std::int16_t word1 = 1;
    std::int16_t word2 = 1;
    std::int32_t turnFlag = -1;          // 1 turning, 0 milling, -1 not stated
};

}  // namespace zekpp
