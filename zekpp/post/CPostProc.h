#pragma once
// CPostProc: the language engine of one post run. It answers the info lines
// of a definition, holds the 74 numeric and 12 text variables that macros
// read by name, offers the macro events (one rapid, feed, line or arc sets
// the move variables and calls the definition's macro for it) and walks a
// whole machining file into one NC program.
//
// The code is split by concern:
//   CPostProc.cpp   construction, info lines, variables, the macro events
//   PostRamp.cpp    arc linearisation, ramped plunges, segment pieces
//   PostWalk.cpp    Run / RunW: preparation, the walk, compensation look-ahead
//
// The NC program is written to a temporary file beside the target
// (NcOutputFile) and renamed into place only when the run succeeds.
// One engine runs once; a chained second run uses a second engine on the
// same list.

#include "zekpp/bea/BeaRecord.h"
#include "zekpp/bea/CBeaInterface.h"
#include "zekpp/lang/CPPTolk.h"
#include "zekpp/post/NcOutputFile.h"

#include <array>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zekpp {

// Moves and angles smaller than this are not output.
extern double MoveTolerance;

// Numeric variables, by index.
enum PostNumber : int {
    kXStartA, kYStartA, kZStartA,
    kXStopA, kYStopA, kZStopA,
    kXStopI, kYStopI, kZStopI,
    kXCentA, kYCentA, kZCentA,
    kXCentI, kYCentI, kZCentI,
    kDiamet, kRadie,
    kAStartP, kAStartM, kAStopP, kAStopM,
    kABow,
    kZSnabbH,
    kSpeed, kMaxSpeed, kConSpeed,
    kFeed, kFeedXY, kFeedZ,
    kSpiRot,
    kToolNr, kToolDi, kToolLe, kToolRa, kToolReg, kToolXc, kToolYc,
    kTooxNr, kTooxDi, kTooxLe, kTooxRa, kTooxReg, kTooxXc, kTooxYc,
    kWater,
    kRKomp,
    kBNum,
    kXRadie, kYRadie, kXDiamet, kYDiamet,
    kOpVal1, kOpVal2, kOpVal3, kOpVal4, kOpVal5, kOpVal6,
    kXLength, kYLength, kZLength,
    kCyclNum, kCyclEnd,
    kCamNum,
    kAStopA, kLStopA,
    kXMax, kYMax, kZMax, kXMin, kYMin, kZMin,
    kXPkStopA, kYPkStopA, kInKorng,
    kPostNumberCount
};

// Text variables, by index.
enum PostText : int {
    kOpTxt1, kOpTxt2, kOpTxt3,
    kCamTxt,
    kFileTxt,
    kPpFileTxt,
    kTimeTxt,
    kDateTxt,
    kProgNr, kProgTxt,
    kToolTxt,
    kTooxTxt,
    kPostTextCount
};

// Messages of the post run that do not come from the caller's table.
inline constexpr const char* kRampTooShortText = "To short toolpath to ramp without rest milling.";
inline constexpr const char* kSectionStepText =
    "The depth step of a section is zero or leads away from the depth.";
inline constexpr const char* kArcText = "An arc of the bea-file can not be output.";

// True when an arc's numbers are finite and its angles within a thousand turns,
// so that every angle normalisation ends in a few steps.
bool UsableArc(const SegmentGeometry& arc);

class CPostProc : public CPPTolk {
public:
    // Local time of the run; the time and date variables come from it.
    using Clock = std::function<std::time_t()>;

    static const char* const kNumericNames[];
    static const char* const kTextNames[];
    // The macros' whole work (CPPTolk::SetWorkLimit) grows by this for every
    // object of the machining file the run posts.
    static constexpr std::uint64_t kWorkPerObject = 1000;
    // Most passes a stepped section may need; a section that needs more ends
    // the run with kSectionStepText.
    static constexpr std::uint32_t kMaxSectionPasses = 100000;
    // The bound in force: kMaxSectionPasses unless a test set a smaller one.
    static std::uint32_t MaxSectionPasses();
    // Tests: a smaller bound of a section's passes, so that a section that
    // never reaches its depth ends in milliseconds; 0 for the real one.
    static void SetMaxSectionPassesForTests(std::uint32_t passes);

    explicit CPostProc(bool turn);
    ~CPostProc() override;

    // Sets the defaults (block numbers from 10 by 10, scales 1, extension
    // "nc ", no NC folder, no chord tolerance, text folding on, quadrant
    // splitting off, no second run), keeps the definition's name part and
    // loads the definition.
    std::optional<std::string> Load(const std::string& path);
    std::optional<std::string> LoadW(const std::wstring& path);
    // The same on a definition held in memory; name is its file name part.
    std::optional<std::string> LoadText(std::string_view bytes, const std::string& name);

    bool IsTurn() const { return m_turn; }
    void SetFilter(bool filter) { m_filter = filter; }
    bool Filter() const { return m_filter; }
    const std::string& GetNcExt() const { return m_ncExt; }
    const std::string& GetNcExtFilter() const { return m_ncFilter; }
    const std::string& GetNcPath() const { return m_ncPath; }
    const std::string& SecondDefinition() const { return m_secondDefinition; }
    const std::string& SecondNcName() const { return m_secondNc; }
    // 0 at load; 1 when both I110 and I111 were given (second run on).
    int SecondRunSwitch() const { return m_secondRun; }
    double ChordTolerance() const { return m_chordTolerance; }
    bool QuadrantSplitting() const { return m_quadrants; }
    bool TextFolding() const { return m_folding; }
    // Closes the NC output; a temporary file of a run that did not succeed is removed.
    void CloseNcFile();

    // The clock for the time and date variables (local time by default).
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // Writes the NC program of the list into path (UTF-8). With outputOpen the
    // output is the one already open (OpenOutput, or a subclass's
    // WriteOutput) and path only names the file variable. nullopt on
    // success, else the message; a failed run leaves no file behind.
    std::optional<std::string> Run(const std::string& path, CBeaInterface& list, bool outputOpen = false);
    std::optional<std::string> RunW(const std::wstring& path, CBeaInterface& list);

    // ---- engine hooks ------------------------------------------------------
    bool SetInfo(int number, const std::string& text) override;
    double GetNumber(int index) override;
    std::optional<std::string> GetText(int index) override;
    void WriteOutput(std::string_view text) override;

    // Copies the tool record's tool text (at most 255 characters), folded when folding is on.
    void GetObjectText(const BeaRecord& tool, std::string& buffer) const;
    // Upper case, Nordic letters of the DOS and ANSI code pages to A and O (when folding is on).
    void FoldText(std::string& text) const;

    // ---- variables -----------------------------------------------------------
    double& Num(int index)
    {
        if (index == kAStopA || index == kLStopA)
            SettlePolar();
        return m_num[static_cast<std::size_t>(index)];
    }
    void SetText(int index, std::optional<std::string> text) { m_text[static_cast<std::size_t>(index)] = std::move(text); }

    // ---- macro events --------------------------------------------------------
    void ZRapid(double z);
    void XYRapid();
    void ZFeed();
    void LineMove();
    void LineTo(double x, double y);
    void ArcPiece(double a0, double a1);
    // false (with the run's error) when the arc cannot be output.
    bool ArcMove(const BeaMove& arc);
    void PlaneArcMove(const BeaRecord& line);
    void PointEvent(const BeaTool& tool, int macro);
    // astopa and lstopa of the target point.
    // The polar end point (AStopA, LStopA) of the move's end: noted at every move, worked out
    // only when something reads it.
    void SetPolar() { SetPolarOf(m_num[kXStopA], m_num[kYStopA]); }
    void SetPolarOf(double x, double y)
    {
        m_polarX = x;
        m_polarY = y;
        m_polarPending = true;
    }
    void SettlePolar();

    // ---- ramping and arc linearisation ---------------------------------------
    // false (with the run's error) when the arc cannot be output as lines.
    bool LinearizeArc(const SegmentGeometry& arc, double tolerance);
    // The ramped plunge at the position: nullopt, or the message that ends the run.
    std::optional<std::string> Ramp(CBeaInterface::Iterator& position, const BeaTool& tool, double z);
    // A copy of the move at the position shortened to its first `length` units.
    BeaRecord SplitSegment(CBeaInterface::Iterator& position, const BeaRecord& move, double length);

private:
    // The NC file cannot be written: the table's text with the path, then the system's reason.
    void ReportCannotWriteNc(const std::string& ansiPath);
    struct ToolIndex;

    void SetDefaults(std::string namePart);
    std::optional<std::string> RunOpen(const std::string& fileName, CBeaInterface& list);
    bool Walk(CBeaInterface& list);
    void Prepare(CBeaInterface& list);
    void ResetExtents();
    void WidenExtents(const BeaRecord& r);
    void AnnounceTools();
    void SetCurrentToolVariables(const BeaRecord& tool);
    void SetNextToolVariables(const BeaRecord& tool);
    const BeaRecord* FindNextTool(const BeaRecord* current);
    bool IsFilteredTool(const BeaRecord& r) const;
    void PrepareCompensation(CBeaInterface::Iterator& position, bool cutting);
    // Compensated start and end of the move at the position.
    void CompensatedPoints(CBeaInterface::Iterator& position, const BeaRecord& move, double& sx, double& sy,
                           double& ex, double& ey);
    // The cut of a line or arc (walk step 8); false when the run must stop.
    bool CutMove(CBeaInterface::Iterator& position, const BeaRecord& move);
    // A compensation point (walk step 4).
    void CompensationPoint(CBeaInterface::Iterator& position, const BeaRecord& move);
    // Plunge, compensation code and cut of a line or arc (walk steps 6 to 8).
    bool PlungeAndCut(CBeaInterface::Iterator& position);
    void SectionStart(CBeaInterface::Iterator& position, const BeaRecord& move);
    // Section end (walk step 9); true when the walk goes back to the section's first move.
    bool SectionEnd(CBeaInterface::Iterator& position, const BeaRecord& move);
    double StepTowardsDepth(double z) const;
    const BeaTool& Tool() const;
    void Stop(const std::string& message);
    double RelativeHeight() const;
    void ApplyTime();

    bool m_turn;
    std::array<double, kPostNumberCount> m_num{};
    double m_polarX = 0.0;
    double m_polarY = 0.0;
    bool m_polarPending = false;
    std::array<std::optional<std::string>, kPostTextCount> m_text;
    std::array<double, kPostNumberCount> m_scale{};
    std::array<int, kPostNumberCount> m_scaleOf{};

    double m_blockStart = 10.0;
    double m_blockStep = 10.0;
    double m_scaleX = 1.0, m_scaleY = 1.0, m_scaleZ = 1.0, m_scaleA = 1.0;
    std::string m_ncExt = "nc ";
    std::string m_ncFilter = "*.nc ";
    std::string m_ncPath;
    bool m_quadrants = false;
    bool m_filter = false;
    double m_chordTolerance = 0.0;
    bool m_folding = true;
    std::string m_namePart;
    std::string m_secondDefinition;
    std::string m_secondNc;
    int m_secondRun = 0;
    std::string m_toolText;
    std::string m_nextToolText;
    double m_lastRampEnd = 0.0;

    Clock m_clock;
    NcOutputFile m_nc;

    // ---- state of the walk ---------------------------------------------------
    CBeaInterface* m_list = nullptr;
    const BeaRecord* m_tool = nullptr;
    double m_workingZ = 0.0;
    double m_prevX = 0.0, m_prevY = 0.0;
    bool m_firstTool = true;
    bool m_zApproach = true;
    bool m_afterToolChange = false;
    bool m_inSection = false;
    long m_sectionPasses = 0;
    bool m_stepDown = true;
    bool m_relative = false;
    bool m_startStored = false;
    double m_storedX = 0.0, m_storedY = 0.0;
    bool m_cycleOpen = false;
    bool m_toolMet = false;
    // The message that stops the run at once (a ramp or a section that cannot be made).
    std::optional<std::string> m_stop;
    CBeaInterface::Iterator* m_scratch = nullptr;
    CBeaInterface::Iterator* m_sectionStart = nullptr;
    // Tool records of the list in order, with the next one of another tool number.
    std::vector<const BeaRecord*> m_tools;
    std::vector<int> m_nextOther;
    std::size_t m_toolCursor = 0;
    const BeaRecord* m_lastObject = nullptr;
};

} // namespace zekpp
