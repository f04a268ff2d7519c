/*
 * Turns toolpath calls into DXF entity text, collecting lines in m_pending and handing them to a
 * replacing file in pieces. MoveTo only sets the current point; LineTo and the arc calls write an
 * entity starting there and then advance it. The out-of-reach flag, set for a refused arc radius
 * and passed to every reach check, makes Close drop everything. Feed, pen and tool calls write
 * nothing.
 */
#include "document/CDXFStream.h"

#include "platform/CNumber.h"
#include "platform/MachineReach.h"
#include "platform/ReplacingFile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kTwoPi = 6.283185307179586;

// The quotient of an arc's angle, kept inside the domain of arccos.
double ClampUnit(double value) { return std::clamp(value, -1.0, 1.0); }

} // namespace

double NormalizeDegrees(double degrees)
{
    // Infinity or NaN gives 0 rather than a NaN angle.
    if (!std::isfinite(degrees))
        return 0.0;
    // fmod keeps the sign, so -30 stays -30 and the loop below makes it 330.
    degrees = std::fmod(degrees, 360.0);
    while (degrees >= 360.0)
        degrees -= 360.0;
    while (degrees < 0.0)
        degrees += 360.0;
    // fmod of a tiny negative value plus 360 may round up to 360 itself.
    return degrees >= 360.0 ? 0.0 : degrees;
}

namespace {
// Lines are collected and handed to the file in pieces of about this size.
constexpr size_t kFlushSize = 64 * 1024;
} // namespace

CDXFStream::CDXFStream(const std::string& path) : m_file(std::make_unique<platform::ReplacingFile>(path)) {}

CDXFStream::~CDXFStream() { Close(); }

bool CDXFStream::Close()
{
    // After a first Close, later calls (the destructor's too) return its outcome again.
    if (!m_file)
        return m_closed;
    if (m_outOfReach) {
        // Nothing of it is put in place; the file before stays.
        m_pending.clear();
        m_file.reset();
        m_closed = false;
        m_error = platform::kOutOfReachError;
        return false;
    }
    m_file->write(m_pending);
    m_pending.clear();
    m_closed = m_file->commit();
    if (!m_closed)
        m_error = m_file->error();
    m_file.reset();
    return m_closed;
}

// While open, failure means a file error or the out-of-reach flag; after Close, it means a commit
// that failed or was skipped.
bool CDXFStream::Failed() const { return m_file ? !m_file->ok() || m_outOfReach : !m_closed; }

int CDXFStream::Error() const
{
    if (m_file)
        return m_outOfReach ? platform::kOutOfReachError : m_file->error();
    return m_error;
}

void CDXFStream::SetFixed(int precision) { m_precision = std::clamp(precision, 0, 17); }

void CDXFStream::WriteLine(std::string_view text)
{
    if (!m_file)
        return;
    m_pending.append(text);
    m_pending.append("\r\n");
    if (m_pending.size() >= kFlushSize) {
        m_file->write(m_pending);
        m_pending.clear();
    }
}

void CDXFStream::WriteNumber(double value)
{
    // Until SetFixed is called, %g writes 0.5 as 0.5; after SetFixed(6) it is 0.500000.
    if (m_precision < 0)
        WriteLine(platform::cFormat("%g", value));
    else
        WriteLine(platform::cFormat("%.*f", m_precision, value));
}

void CDXFStream::SetFeeds(double, double, double) {}
void CDXFStream::PenUp(double) {}
void CDXFStream::PenDown(double) {}
void CDXFStream::SetTool(int32_t) {}

void CDXFStream::MoveTo(double x, double y)
{
    m_x = x;
    m_y = y;
}

void CDXFStream::LineTo(double x, double y)
{
    // A refused pair writes nothing and leaves the current point unchanged.
    if (!platform::stillWithinReach(m_outOfReach, m_x, m_y, x, y))
        return;
    WriteLine("0");
    WriteLine("LINE");
    WriteLine("8");
    WriteLine("LAYER1");
    WriteLine("10");
    WriteNumber(m_x);
    WriteLine("20");
    WriteNumber(m_y);
    WriteLine("11");
    WriteNumber(x);
    WriteLine("21");
    WriteNumber(y);
    m_x = x;
    m_y = y;
}

void CDXFStream::ArcCW(double x, double y, double i, double j) { WriteArc(true, x, y, i, j); }

void CDXFStream::ArcCCW(double x, double y, double i, double j) { WriteArc(false, x, y, i, j); }

void CDXFStream::WriteArc(bool clockwise, double x, double y, double i, double j)
{
    const double cx = m_x + i;
    const double cy = m_y + j;
    const double r = std::sqrt(i * i + j * j);
    if (!platform::stillWithinReach(m_outOfReach, m_x, m_y, x, y, cx, cy))
        return;
    if (!platform::arcRadiusTaken(r)) {
        m_outOfReach = true;
        return;
    }
    // Only exact equality counts as a full circle; a nearly closed arc stays an ARC.
    if (x == m_x && y == m_y) {
        WriteLine("0");
        WriteLine("CIRCLE");
        WriteLine("8");
        WriteLine("LAYER1");
        WriteLine("10");
        WriteNumber(cx);
        WriteLine("20");
        WriteNumber(cy);
        WriteLine("40");
        WriteNumber(r);
    } else {
        // A zero radius leaves no direction; the quotients then count as 0.
        double a1 = std::acos(ClampUnit(r > 0.0 ? -i / r : 0.0));
        if (j > 0.0)
            a1 = kTwoPi - a1;
        // The end is handled the same way: (0, 10) in that example gives a2 = 90 degrees.
        double a2 = std::acos(ClampUnit(r > 0.0 ? (x - cx) / r : 0.0));
        if (cy > y)
            a2 = kTwoPi - a2;
        a1 = NormalizeDegrees(a1 * kRadToDeg);
        a2 = NormalizeDegrees(a2 * kRadToDeg);
        WriteLine("0");
        WriteLine("ARC");
        WriteLine("8");
        WriteLine("LAYER1");
        WriteLine("10");
        WriteNumber(cx);
        WriteLine("20");
        WriteNumber(cy);
        WriteLine("40");
        WriteNumber(r);
        WriteLine("50");
        // DXF arcs run counter-clockwise from group 50 to 51, so a clockwise arc swaps them. The
        // example's clockwise arc is written as 90 to 0, which is the 270 degrees through (0,
        // -10).
        WriteNumber(clockwise ? a2 : a1);
        WriteLine("51");
        WriteNumber(clockwise ? a1 : a2);
    }
    m_x = x;
    m_y = y;
}
