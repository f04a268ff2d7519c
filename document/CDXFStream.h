#pragma once
// The toolpath stream of the DXF export: every line, arc and circle of a
// text's strokes becomes a LINE, ARC or CIRCLE entity on the layer "LAYER1".
// Lines end in CR LF; numbers are written in the C locale, fixed with six
// decimals once SetFixed has been called (as the export does). A line or arc
// with a number no machine can reach, or an arc of no radius
// (platform/MachineReach.h), fails the whole file: Close then puts nothing in
// place and Error is platform::kOutOfReachError.

#include "model/OutputTargets.h"

#include <limits>
#include <memory>
#include <string>
#include <string_view>

// Brings an angle in degrees into [0, 360).
double NormalizeDegrees(double degrees);

namespace platform {
class ReplacingFile;
}

class CDXFStream : public COutputStream {
public:
    // Prepares the file; path UTF-8. The entities go to a temporary file
    // beside it that replaces the file only when Close succeeds, so a failed
    // export leaves the old file (or none), never a half one.
    explicit CDXFStream(const std::string& path);
    ~CDXFStream() override;
    CDXFStream(const CDXFStream&) = delete;
    CDXFStream& operator=(const CDXFStream&) = delete;

    // True once something failed: the temporary file could not be made or
    // written, or Close could not put it in place.
    bool Failed() const;
    // The system's error number of the failure (0 while none).
    int Error() const;
    // Fixed notation with the given number of decimals for every number after this.
    void SetFixed(int precision);
    // Writes one line (the text and CR LF).
    void WriteLine(std::string_view text);
    // Writes out, puts the file in place and closes; false when that failed.
    bool Close();

    void SetFeeds(double feedXY, double feedZ, double speed) override;
    void PenUp(double z) override;
    void PenDown(double z) override;
    void MoveTo(double x, double y) override;
    void LineTo(double x, double y) override;
    void ArcCW(double x, double y, double i, double j) override;
    void ArcCCW(double x, double y, double i, double j) override;
    void SetTool(int32_t toolNr) override;

    double CurrentX() const { return m_x; }
    double CurrentY() const { return m_y; }

private:
    void WriteNumber(double value);
    void WriteArc(bool clockwise, double x, double y, double i, double j);

    std::unique_ptr<platform::ReplacingFile> m_file; // null once closed
    std::string m_pending;
    bool m_closed = false;
    int m_error = 0;
    bool m_outOfReach = false;
    int m_precision = -1; // -1: the stream's default notation
    // The current point; "no point yet" is the largest double.
    double m_x = std::numeric_limits<double>::max();
    double m_y = std::numeric_limits<double>::max();
    double m_z = std::numeric_limits<double>::max();
};
