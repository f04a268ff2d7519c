/*
 * Reads a drawing file into objects, choosing the RIT or DXF reader by extension or by the first
 * bytes, and refusing DWG by either. The whole file is read into memory, capped at kMaxFileSize,
 * before a reader sees it. Ellipses are later turned into chords within a tolerance, and every
 * ellipse of a drawing draws on one shared chord budget.
 */
#include "korsbeld/DrawingFile.h"
#include "korsbeld/Reasons.h"
#include "platform/FileRead.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace korsbeld {
namespace {

// A dot before the last slash belongs to a directory, so "dir.v2/file" gives "" and "a/B.DXF"
// gives "dxf"; a trailing dot also gives "".
std::string LowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool LooksLikeDwg(std::string_view bytes) { return bytes.size() >= 6 && bytes.substr(0, 2) == "AC" && bytes[2] >= '1' && bytes[2] <= '9'; }

} // namespace

bool ReadDrawingFile(const std::string& path, std::vector<DrawingObject>& objects, std::string& error,
                     int splineLinesPerSpan)
{
    objects.clear();
    const std::string ext = LowerExtension(path);
    // Refused by name alone, before the file is opened.
    if (ext == "dwg") {
        error = korsbeld::reason::kDwg;
        return false;
    }
    platform::FileError why;
    std::FILE* file = platform::openRegularFileStream(path, &why);
    if (!file) {
        error = why.kind == platform::FileError::Kind::NotRegular ? korsbeld::reason::kNotRegular
                                                                       : korsbeld::reason::kCannotOpen;
        return false;
    }
    std::string bytes;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // The size is checked before appending, so bytes never exceeds the cap, and the file is
        // closed on this early return too.
        if (bytes.size() + got > kMaxFileSize) {
            std::fclose(file);
            error = korsbeld::reason::kTooLarge;
            return false;
        }
        bytes.append(buffer, got);
    }
    // fread returning 0 means either end of file or an error; only ferror tells them apart.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = korsbeld::reason::kCannotRead;
        return false;
    }
    // Catches DWG contents under any other extension, ".dxf" included.
    if (LooksLikeDwg(bytes)) {
        error = korsbeld::reason::kDwg;
        return false;
    }
    // Any extension but ".dxf" goes to RIT when the bytes begin with the RIT header; a ".dxf" with
    // that header still goes to DXF.
    if (ext == "rit" || (ext != "dxf" && bytes.rfind("ZEK.Hovmarke.RIT", 0) == 0))
        return ReadRit(bytes, objects, error);
    return ReadDxf(bytes, objects, error, splineLinesPerSpan);
}

size_t EllipseChordCount(const DrawingObject& e, double tolerance)
{
    const double a = std::hypot(e.majorX, e.majorY);
    int count = 4;
    if (a > 0 && tolerance > 0 && tolerance < a) {
        // A chord over the parameter step s departs from a circle of radius a
        // by a (1 - cos(s / 2)); the major radius bounds the ellipse's.
        const double step = 2.0 * std::acos(1.0 - tolerance / a);
        if (step > 0)
            count = static_cast<int>(std::ceil(std::min((e.endParam - e.startParam) / step, 4096.0)));
    }
    return static_cast<size_t>(std::clamp(count, 4, 4096));
}

std::vector<Segment> EllipseSegments(const DrawingObject& e, double tolerance, size_t& chordsLeft)
{
    const int count = static_cast<int>(EllipseChordCount(e, tolerance));
    // When the budget is short, nothing is drawn and chordsLeft is left as it was.
    if (static_cast<size_t>(count) > chordsLeft)
        return {};
    const double sweep = e.endParam - e.startParam;
    const double ux = e.majorX, uy = e.majorY;
    // The minor axis: the major one turned a quarter counter-clockwise, scaled.
    const double vx = -uy * e.ratio, vy = ux * e.ratio;
    auto at = [&](int i, double& x, double& y) {
        // i / count reaches exactly endParam at i = count.
        const double t = e.startParam + sweep * i / count;
        x = e.cx + ux * std::cos(t) + vx * std::sin(t);
        y = e.cy + uy * std::cos(t) + vy * std::sin(t);
    };
    std::vector<Segment> segments;
    segments.reserve(static_cast<size_t>(count));
    double px, py;
    at(0, px, py);
    for (int i = 1; i <= count; ++i) {
        double x, y;
        at(i, x, y);
        // One non-finite end discards the whole ellipse, with the budget untouched.
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(px) || !std::isfinite(py))
            return {};
        segments.push_back(Segment{px, py, x, y});
        px = x;
        py = y;
    }
    // The budget is charged only once every chord has been built.
    chordsLeft -= static_cast<size_t>(count);
    return segments;
}

} // namespace korsbeld
