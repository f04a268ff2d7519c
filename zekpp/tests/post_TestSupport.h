#pragma once
// Helpers of the post-run tests: machining lists built in memory, an engine
// that collects its NC text in memory, a definition whose macros write their
// own number and the values that matter, and a private temporary folder.

#include "zekpp/bea/CMyBeaList.h"
#include "zekpp/geometry/PlaneGeometry.h"
#include "zekpp/post/CPostProc.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zekpp::test {

// A post engine whose NC text stays in memory.
class CapturePostProc : public CPostProc {
public:
    explicit CapturePostProc(bool turn = false)
        : CPostProc(turn)
    {
        SetClock([] { return std::time_t(0); });
    }
    void WriteOutput(std::string_view text) override { output.append(text); }
    // Loads the definition text and runs the list; the result of the run.
    std::optional<std::string> Post(const std::string& definition, CBeaInterface& list)
    {
        if (auto failure = LoadText(definition, "test.fgf"))
            return failure;
        ResetTables();
        return Run("C:\\out\\part.nc", list, true);
    }
    std::string output;
};

// Every event macro writes its number and its main values, one line each.
inline const std::string kRecordingMacros =
    "M1: \"M1#B\"\n"
    "M2: \"M2 z\"[zstopa]\"#X#B\"\n"
    "M3: \"M3 \"[xstopa]\"#X,\"[ystopa]\"#X#B\"\n"
    "M4: \"M4 z\"[zstopa]\"#X f\"[feed]\"#X#B\"\n"
    "M5: \"M5 \"[xstopa]\"#X,\"[ystopa]\"#X,\"[zstopa]\"#X#B\"\n"
    "M6: \"M6 \"[xstopa]\"#X,\"[ystopa]\"#X#B\"\n"
    "M7: \"M7 \"[xstopa]\"#X,\"[ystopa]\"#X#B\"\n"
    "M8: \"M8 \"[xstopa]\"#X,\"[ystopa]\"#X#B\"\n"
    "M9: \"M9 \"[xstopa]\"#X,\"[ystopa]\"#X#B\"\n"
    "M10: \"M10 \"[xstopa]\"#X,\"[ystopa]\"#X z\"[zstopa]\"#X#B\"\n"
    "M20: \"M20 T\"[toolnr]\"#X#B\"\n"
    "M25: \"M25#B\"\n"
    "M99: \"M99#B\"\n";

inline BeaRecord Tool(int number, double clearance = 5.0, double depth = -1.0)
{
    BeaRecord r;
    r.kind = kBeaKindTool;
    BeaTool& t = r.EditTool();
    t.toolNumber = static_cast<std::int16_t>(number);
    t.registerNumber = static_cast<std::int16_t>(number);
    t.clearanceHeight = clearance;
    t.depth = depth;
    t.feedXY = 500.0f;
    t.feedZ = 100.0f;
    t.radius = 1.0;
    return r;
}

inline BeaRecord Rapid(double x, double y, double z, std::int32_t kind = kBeaRapid | kBeaWorkingZ)
{
    BeaRecord r;
    r.kind = kind;
    r.move.word = 4;
    r.move.geometry.endX = x;
    r.move.geometry.endY = y;
    r.move.geometry.zOrSweep = z;
    return r;
}

inline BeaRecord Line(double x0, double y0, double x1, double y1, double z, std::int32_t kind = kBeaLine | kBeaWorkingZ)
{
    BeaRecord r;
    r.kind = kind;
    r.move.word = 4;
    SegmentGeometry& g = r.move.geometry;
    g.startX = x0;
    g.startY = y0;
    g.endX = x1;
    g.endY = y1;
    g.zOrSweep = z;
    CompleteSegment(1, kSegmentLine, g);
    r.move.endCopyX = x1;
    r.move.endCopyY = y1;
    return r;
}

inline BeaRecord Arc(double x0, double y0, double x1, double y1, double cx, double cy, bool ccw,
                     std::int32_t kind = kBeaArc)
{
    BeaRecord r;
    r.kind = kind;
    r.move.word = 4;
    SegmentGeometry& g = r.move.geometry;
    g.startX = x0;
    g.startY = y0;
    g.endX = x1;
    g.endY = y1;
    g.centreX = cx;
    g.centreY = cy;
    g.zOrSweep = ccw ? 1.0 : -1.0;
    CompleteSegment(2, kSegmentArc, g);
    r.move.endCopyX = x1;
    r.move.endCopyY = y1;
    return r;
}

inline void Fill(CMyBeaList& list, const std::vector<BeaRecord>& records)
{
    for (const BeaRecord& r : records)
        list.Add(r);
}

// Lines of a text (CR LF or LF ends).
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A private folder for one test, removed with its files at the end.
class TempFolder {
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/post_test_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) != nullptr)
            path_ = buffer.data();
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }
    // Names of the files in the folder, sorted.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

} // namespace zekpp::test
