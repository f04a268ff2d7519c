// Write-then-read round trips through the exported functions, in-process and through the staged
// libzekpp.so loaded by its absolute path.

#include "zekpp/exports/BeaExports.h"
#include "zekpp/tests/bea_test_bytes.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace {

// The exported functions, in-process or looked up by name in a loaded library.
struct BeaApi {
    decltype(&CreateBeaFileExt) createExt = &CreateBeaFileExt;
    decltype(&WriteBeaFastTravel) rapid = &WriteBeaFastTravel;
    decltype(&WriteBeaLine) line = &WriteBeaLine;
    decltype(&WriteBeaArc_XYZ) arcXYZ = &WriteBeaArc_XYZ;
    decltype(&WriteBeaArc_XY) arcXY = &WriteBeaArc_XY;
    decltype(&WriteBeaParam) param = &WriteBeaParam;
    decltype(&WriteBeaText) text = &WriteBeaText;
    decltype(&WriteBeaToolText) toolText = &WriteBeaToolText;
    decltype(&CloseBeaFile) close = &CloseBeaFile;
    decltype(&ReadBeaOpenFileW) openW = &ReadBeaOpenFileW;
    decltype(&ReadBeaGetNextObj) next = &ReadBeaGetNextObj;
    decltype(&ReadBeaGetCurType) type = &ReadBeaGetCurType;
    decltype(&ReadBeaGetCurToolNr) toolNr = &ReadBeaGetCurToolNr;
    decltype(&ReadBeaGetCurParams) params = &ReadBeaGetCurParams;
    decltype(&ReadBeaGetCurLine) curLine = &ReadBeaGetCurLine;
    decltype(&ReadBeaGetCurArc) curArc = &ReadBeaGetCurArc;
    decltype(&ReadBeaIsTurn) isTurn = &ReadBeaIsTurn;
    decltype(&ReadBeaCloseFile) closeRead = &ReadBeaCloseFile;
};

template <typename F>
void Lookup(void* lib, const char* name, F& f)
{
    f = reinterpret_cast<F>(dlsym(lib, name));
    ASSERT_NE(f, nullptr) << name;
}

// Writes two tool blocks the way the main program does (the text, then each character before its
// strokes) and reads everything back.
void RoundTrip(const BeaApi& api, const std::string& path, const std::wstring& widePath)
{
    // Writing reports success as 0 while the read side below reports it as 1; the read-back
    // expects ReadBeaIsTurn to give 1 for the file written with these arguments.
    ASSERT_EQ(api.createExt(path.c_str(), "P100", "Sign", 200, 100, 20, 0, 0, 50, 1), 0);
    for (int block = 0; block < 2; ++block) {
        EXPECT_EQ(api.text("AB"), 1);
        EXPECT_EQ(api.toolText(block == 0 ? "V-cutter 60" : "Flat 1mm"), 1);
        // Each indexed parameter comes back through ReadBeaGetCurParams: 6 as the tool number, 9
        // as the register, 7 as the radius, 8 as the length, 10 and 11 as the offsets, 0 and 1 as
        // the feeds for index 0 and 1, 2 as the speed, 4 as the maximum speed and 15 as the depth;
        // 5 comes back inverted, so 0 gives notConstant 1.
        api.param(6, 3 + block);
        api.param(9, 13 + block);
        api.param(7, 0.5);
        api.param(8, 35);
        api.param(10, 1.25);
        api.param(11, -2.5);
        api.param(0, 800);
        api.param(1, 150);
        api.param(2, 12000);
        api.param(4, 15000);
        api.param(5, block);
        api.param(15, -0.2);
        // Each character is written as a text followed by one rapid, one line and two arcs; two
        // blocks of two characters give the 4 tool, 4 rapid, 4 line and 8 arc records counted at
        // the end.
        for (const char* ch : {"A", "B"}) {
            api.text(ch);
            api.rapid(0, 0, 5);
            api.line(10, 0, -0.2);
            // Arc from the line's end (10, 0) to (10, 10) around (10, 5); its last argument 0
            // comes back as cw 0 on the even-numbered arcs.
            api.arcXYZ(10, 10, -0.2, 10, 5, 0);
            // No centre is passed: the reader gives one near (5, 10), which lies 5 from both (10,
            // 10) and (0, 10), so the check uses a tolerance; the 1 comes back as cw 1.
            api.arcXY(0, 10, 5, 1);
        }
    }
    ASSERT_EQ(api.close(), 0);

    ASSERT_EQ(api.openW(widePath.c_str()), 1);
    EXPECT_EQ(api.isTurn(), 1);
    int tools = 0, rapids = 0, lines = 0, arcs = 0;
    int r;
    // ReadBeaGetNextObj gives 1 per record and 0 at the plain end; the loop stops on anything but
    // 1, and the check after it demands 0.
    while ((r = api.next()) == 1) {
        switch (api.type()) {
        case 1: {
            int tool = 0, reg = 0, notConstant = -1;
            double length, radius, ox, oy, speed, maxSpeed, feed, depth;
            // 504 bytes is what the export may fill: at most 503 characters and a NUL.
            char toolText[504];
            api.params(0, &tool, &reg, &length, toolText, &radius, &ox, &oy, &speed, &maxSpeed,
                       &notConstant, &feed, &depth);
            // Two characters per block give two tool records each, so tool records 0 and 1 belong
            // to block 0 and records 2 and 3 to block 1.
            const int block = tools / 2;
            EXPECT_EQ(tool, 3 + block);
            EXPECT_EQ(reg, 13 + block);
            EXPECT_STREQ(toolText, block == 0 ? "V-cutter 60" : "Flat 1mm");
            EXPECT_EQ(length, 35.0);
            EXPECT_EQ(radius, 0.5);
            EXPECT_EQ(ox, 1.25);
            EXPECT_EQ(oy, -2.5);
            EXPECT_EQ(speed, 12000.0);
            EXPECT_EQ(maxSpeed, 15000.0);
            EXPECT_EQ(notConstant, block == 0 ? 1 : 0);
            EXPECT_EQ(feed, 800.0);
            EXPECT_EQ(depth, -0.2);
            // Null outputs are skipped, so only the feed is written; index 1 selects the second
            // feed, 150, where index 0 gave 800.
            api.params(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, &feed, nullptr);
            EXPECT_EQ(feed, 150.0);
            int tool2 = 0, reg2 = 0;
            api.toolNr(&tool2, &reg2);
            EXPECT_EQ(tool2, tool);
            EXPECT_EQ(reg2, reg);
            ++tools;
            break;
        }
        case 2:
            ++rapids;
            break;
        case 3: {
            double sx, sy, ex, ey;
            api.curLine(&sx, &sy, &ex, &ey);
            EXPECT_EQ(sx, 0.0);
            EXPECT_EQ(ex, 10.0);
            ++lines;
            break;
        }
        case 4: {
            double sx, sy, ex, ey, cx, cy;
            // Preset to 9 so an arc query that leaves cw unwritten fails both the 0 and the 1
            // check.
            char cw = 9;
            api.curArc(&sx, &sy, &ex, &ey, &cx, &cy, &cw);
            // Arcs come back in the order written: an even count is the XYZ arc, an odd count the
            // XY arc after it.
            if (arcs % 2 == 0) {
                EXPECT_EQ(cw, 0);
                EXPECT_EQ(cx, 10.0);
                EXPECT_EQ(cy, 5.0);
                EXPECT_NEAR(ey, 10.0, 1e-12);
            } else {
                EXPECT_EQ(cw, 1);
                EXPECT_NEAR(cx, 5.0, 1e-9);
                EXPECT_NEAR(cy, 10.0, 1e-9);
                EXPECT_EQ(sx, 10.0);
                EXPECT_EQ(ex, 0.0);
            }
            ++arcs;
            break;
        }
        default:
            ADD_FAILURE() << "unexpected record type " << api.type();
        }
    }
    EXPECT_EQ(r, 0);
    EXPECT_EQ(tools, 4);  // one per character
    EXPECT_EQ(rapids, 4);
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(arcs, 8);
    EXPECT_EQ(api.closeRead(), 1);
}

}  // namespace

TEST(BeaExports, RoundTripThroughWidePath)
{
    const std::string folder = beatest::TempPath("");
    // Only the file name holds a non-ASCII character and the folder is widened byte by byte, so
    // the wide open finds the file only if it turns the wide name into the UTF-8 bytes the narrow
    // create used.
    const std::string path = folder + "rund\xC3\xA5tur.bea";  // UTF-8 of the wide name below
    RoundTrip(BeaApi{}, path, std::wstring(folder.begin(), folder.end()) + L"rund\u00E5tur.bea");
    std::remove(path.c_str());
}

TEST(BeaExports, StagedLibraryExportsEveryName)
{
    const std::string libPath = std::string(TARNVIK_STAGE_DIR) + "/libzekpp.so";
    // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here rather than
    // at a later call; RTLD_LOCAL keeps the library's symbols out of the global lookup.
    void* lib = dlopen(libPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    // The list also holds CreateBeaFile and ReadBeaOpenFile, which the round trip below does not
    // call.
    for (const char* name : {"CreateBeaFile", "CreateBeaFileExt", "WriteBeaLine", "WriteBeaArc_XY",
                             "WriteBeaArc_XYZ", "WriteBeaFastTravel", "WriteBeaParam", "WriteBeaText",
                             "WriteBeaToolText", "CloseBeaFile", "ReadBeaOpenFile", "ReadBeaOpenFileW",
                             "ReadBeaGetNextObj", "ReadBeaGetCurType", "ReadBeaGetCurToolNr",
                             "ReadBeaGetCurParams", "ReadBeaGetCurLine", "ReadBeaGetCurArc", "ReadBeaIsTurn",
                             "ReadBeaCloseFile"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // Internal classes stay inside.
    EXPECT_EQ(dlsym(lib, "_ZN5zekpp9BeaWriter5CloseEv"), nullptr);

    // Every field starts at the in-process function and is replaced here by the library's symbol,
    // so the round trip calls only the staged library.
    BeaApi api;
    Lookup(lib, "CreateBeaFileExt", api.createExt);
    Lookup(lib, "WriteBeaFastTravel", api.rapid);
    Lookup(lib, "WriteBeaLine", api.line);
    Lookup(lib, "WriteBeaArc_XYZ", api.arcXYZ);
    Lookup(lib, "WriteBeaArc_XY", api.arcXY);
    Lookup(lib, "WriteBeaParam", api.param);
    Lookup(lib, "WriteBeaText", api.text);
    Lookup(lib, "WriteBeaToolText", api.toolText);
    Lookup(lib, "CloseBeaFile", api.close);
    Lookup(lib, "ReadBeaOpenFileW", api.openW);
    Lookup(lib, "ReadBeaGetNextObj", api.next);
    Lookup(lib, "ReadBeaGetCurType", api.type);
    Lookup(lib, "ReadBeaGetCurToolNr", api.toolNr);
    Lookup(lib, "ReadBeaGetCurParams", api.params);
    Lookup(lib, "ReadBeaGetCurLine", api.curLine);
    Lookup(lib, "ReadBeaGetCurArc", api.curArc);
    Lookup(lib, "ReadBeaIsTurn", api.isTurn);
    Lookup(lib, "ReadBeaCloseFile", api.closeRead);
    const std::string path = beatest::TempPath("staged.bea");
    RoundTrip(api, path, std::wstring(path.begin(), path.end()));
    std::remove(path.c_str());
    // Closed only after the last call through the looked-up pointers.
    dlclose(lib);
}
