#pragma once
// Helpers of the text, font and archive tests: a target that records every
// call of the glyph renderer, a stand-in document, byte builders for
// hand-made archives and stroke font files written to a private folder.

#include "model/CMMDisplay.h"
#include "model/CTextFont.h"
#include "model/DocumentServices.h"
#include "model/ModelClasses.h"
#include "model/OutputTargets.h"
#include "model/TextObject.h"
#include "platform/Archive.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace texttest {

inline std::string num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    if (s == "-0.0000")
        s = "0.0000";
    return s;
}

inline std::string pt(const CDoublePoint& p)
{
    return num(p.x) + "," + num(p.y);
}

// Every call of every target, as text: "AddLine(100.0000,50.0000 110.0000,50.0000)".
class Recorder : public COutputStream, public model::RitTarget, public model::BeaTarget {
public:
    std::vector<std::string> calls;

    void SetFeeds(double a, double b, double c) override { add("SetFeeds(" + num(a) + " " + num(b) + " " + num(c) + ")"); }
    void PenUp(double z) override { add("PenUp(" + num(z) + ")"); }
    void PenDown(double z) override { add("PenDown(" + num(z) + ")"); }
    void MoveTo(double x, double y) override { add("MoveTo(" + num(x) + "," + num(y) + ")"); }
    void LineTo(double x, double y) override { add("LineTo(" + num(x) + "," + num(y) + ")"); }
    void ArcCW(double x, double y, double i, double j) override
    {
        add("ArcCW(" + num(x) + "," + num(y) + " " + num(i) + "," + num(j) + ")");
    }
    void ArcCCW(double x, double y, double i, double j) override
    {
        add("ArcCCW(" + num(x) + "," + num(y) + " " + num(i) + "," + num(j) + ")");
    }
    void SetTool(int32_t n) override { add("SetTool(" + std::to_string(n) + ")"); }

    void AddLine(const CDoublePoint& s, const CDoublePoint& e) override { add("AddLine(" + pt(s) + " " + pt(e) + ")"); }
    void AddArc(bool ccw, const CDoublePoint& s, const CDoublePoint& e, const CDoublePoint& c) override
    {
        add("AddArc(" + std::string(ccw ? "1" : "0") + " " + pt(s) + " " + pt(e) + " " + pt(c) + ")");
    }

    void WriteBeaText(const std::string& t) override
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(t.empty() ? 0 : t[0]));
        add("Text(" + std::string(buf) + ")");
    }
    void WriteBeaFastTravel(double x, double y, double z) override
    {
        add("Fast(" + num(x) + "," + num(y) + "," + num(z) + ")");
    }
    void WriteBeaLine(double x, double y, double z) override { add("Line(" + num(x) + "," + num(y) + "," + num(z) + ")"); }
    void WriteBeaArc_XYZ(int cw, double x, double y, double z, double cx, double cy) override
    {
        add("Arc(" + std::to_string(cw) + " " + num(x) + "," + num(y) + "," + num(z) + " " + num(cx) + "," + num(cy) +
            ")");
    }

private:
    void add(std::string s) { calls.push_back(std::move(s)); }
};

// The document as the records see it while loading.
class StubDocument : public model::DocumentServices {
public:
    int version = 0;
    int modified = 0;
    std::vector<const CTextFont*> fonts;
    int GetFileVersion() const override { return version; }
    void SetFileVersion(int v) override { version = v; }
    const CTextFont* FindFontByFile(const std::string& name) const override
    {
        for (const CTextFont* f : fonts) {
            std::string a = f->FileName(), b = name;
            for (auto& ch : a)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            for (auto& ch : b)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (a == b)
                return f;
        }
        return nullptr;
    }
    CFontList* FindFontByName(const std::string&) const override { return nullptr; }
    void SetModifiedFlag(bool m) override { modified += m ? 1 : 0; }
};

// The workpiece's record as the document file holds it (the base record,
// then its visible flag and, from version 1025 on, its shape).
class TestMaterial : public TextObject {
public:
    TestMaterial() { kind = KindMaterial; }
    const char* className() const override { return "TextMaterial"; }
    void Serialize(platform::Archive& ar) override
    {
        TextObject::Serialize(ar);
        ar.io(visible);
        if (ar.isStoring() || ar.version > 1024)
            ar.io(shape);
    }
    void SetSize(double w, double h) override
    {
        W = w;
        H = h;
    }
    int32_t visible = 1;
    int32_t shape = 0;
};

// One drawing element of the background block (type flags and seven doubles).
class TestRitData : public platform::Persistent {
public:
    const char* className() const override { return "CRitData"; }
    void Serialize(platform::Archive& ar) override
    {
        ar.io(type);
        for (double& v : values)
            ar.io(v);
    }
    uint32_t type = 0;
    double values[7] = {};
};

inline void registerStandIns()
{
    model::RegisterClasses();
    if (!platform::ClassRegistry::contains("CRitData"))
        platform::ClassRegistry::add<TestRitData>("CRitData");
}

// Little-endian bytes written by hand.
class Bytes {
public:
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& i32(int32_t v)
    {
        const uint32_t u = static_cast<uint32_t>(v);
        return u8(u & 0xFF).u8((u >> 8) & 0xFF).u8((u >> 16) & 0xFF).u8(u >> 24);
    }
    Bytes& u32(uint32_t v) { return i32(static_cast<int32_t>(v)); }
    Bytes& f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            u8(static_cast<uint8_t>(bits >> (8 * i)));
        return *this;
    }
    // A short narrow string: one length byte, then the bytes.
    Bytes& str(const std::string& s)
    {
        u8(static_cast<uint8_t>(s.size()));
        for (char c : s)
            u8(static_cast<uint8_t>(c));
        return *this;
    }
    // A new class record: 0xFFFF, schema 1, name length, name.
    Bytes& newClass(const std::string& name)
    {
        u16(0xFFFF).u16(1).u16(static_cast<uint16_t>(name.size()));
        for (char c : name)
            u8(static_cast<uint8_t>(c));
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& v)
    {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
};

// A private folder for the test's files, removed at the end.
class TempFolder {
public:
    TempFolder()
    {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("tarnvik-text-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string write(const std::string& name, const std::string& content) const
    {
        const std::string p = (path_ / name).string();
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }

private:
    std::filesystem::path path_;
};

// A small stroke font: 'A' (a caret 10 high and 8 wide), 'B' (a box with an
// arc), the blank ' ' with advance 6; codes 32 to 66 with gaps.
inline std::string smallFont(bool withArc = false)
{
    std::string s = "35 32\n";
    s += "0 6 space\n"; // 32: a blank without strokes
    for (int c = 33; c < 65; ++c)
        s += "-1\n";
    s += "3 8 A 0 0 0 1 4 10 1 8 0\n"; // 65
    if (withArc)
        s += "3 6 B 0 0 0 1 0 10 3 0 0 0 5\n";
    else
        s += "4 6 B 0 0 0 1 0 10 1 6 10 1 6 0\n";
    return s;
}

// The frame's record of an empty frame, as its own Serialize writes it.
inline std::vector<uint8_t> frameBytes(CRotateBox& frame)
{
    platform::Archive ar = platform::Archive::forStoring();
    frame.Serialize(ar);
    return ar.bytes();
}

// Resets the display to a known mapping: 1 pixel per unit, origin at (0, 0).
inline void plainDisplay()
{
    theDisplay = CMMDisplay();
    theDisplay.x0 = 0;
    theDisplay.y0 = 0;
    theDisplay.width = 1000;
    theDisplay.height = 1000;
    theDisplay.clientWidth = 1000;
    theDisplay.clientHeight = 1000;
    theDisplay.scale = 1;
}

} // namespace texttest
