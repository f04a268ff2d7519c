// The placed objects' records in the document file, against bytes written by
// hand from the archive layout: a workpiece-only document, one with
// single-line texts, the file-version rules, round trips and damaged files.

#include "TextTestSupport.h"

#include "model/MissingFontReport.h"
#include "model/StdText.h"
#include "platform/MessageHook.h"

#include <gtest/gtest.h>

using texttest::Bytes;
using texttest::StubDocument;
using texttest::TestMaterial;
using texttest::Recorder;
using texttest::TestRitData;

namespace {

// The document's frame of the file: object array, display, background block.
struct Doc {
    // Fields are read and written in the order Serialize gives them, which is the order of the
    // document file.
    std::vector<std::unique_ptr<TextObject>> objects;
    int32_t showBackground = 0;
    std::vector<std::unique_ptr<TestRitData>> background;
    double offsetX = 0, offsetY = 0;

    // Files from before version 2000 end after the display record. Storing always writes the
    // background block, because storing writes the current layout.
    void Serialize(platform::Archive& ar)
    {
        ar.objectArray(objects);
        theDisplay.Serialize(ar);
        if (ar.isStoring() || ar.version >= 2000) {
            ar.io(showBackground);
            ar.objectArray(background);
            ar.io(offsetX).io(offsetY);
        }
    }
};

// Holds the values of one base record in the order baseRecord writes them. The golden-byte tests
// compare these defaults with what the stored objects write, so the two must match.
struct BaseRecord {
    int32_t selected = 0, movable = 1, shown = 1;
    int32_t rect[4] = {0, 0, 0, 0};
    double X = 0, Y = 0, W = 0, H = 0;
    int32_t kind = 0;
    double angle = 0, endAngle = 0, radius = 1;
    int32_t onArc = 0, mirrorX = 0, mirrorY = 0;
    // Tells whether the layout flags, box and two ratio fields are present; files from version
    // 2000 on carry them.
    bool newer = true;
    int32_t flags = 0;
    double box = 0, ratioWH = 1, ratioHW = 1;
    // A CharSpace slot that sits before DepthZ and is separate from p.CharSpace. On load only the
    // later p.CharSpace value is kept.
    double firstCharSpace = 0.75;
    CFrasParams p;
};

// The frame bytes go between the base fields and the milling parameters, as in the archive layout.
Bytes baseRecord(const BaseRecord& r, const std::vector<uint8_t>& frame)
{
    Bytes b;
    b.i32(r.selected).i32(r.movable).i32(r.shown);
    for (int32_t v : r.rect)
        b.i32(v);
    b.f64(r.X).f64(r.Y).f64(r.W).f64(r.H).i32(r.kind).f64(r.angle).f64(r.endAngle).f64(r.radius);
    b.i32(r.onArc).i32(r.mirrorX).i32(r.mirrorY);
    if (r.newer)
        b.i32(r.flags).f64(r.box).f64(r.ratioWH).f64(r.ratioHW);
    b.raw(frame);
    b.f64(r.p.ToolDia).f64(r.firstCharSpace).f64(r.p.DepthZ).f64(r.p.FeedXY).f64(r.p.FeedZ).f64(r.p.FastHeightZ);
    b.f64(r.p.CharSpace).f64(r.p.Speed).i32(r.p.ToolNr);
    return b;
}

// The eight doubles of the global display, in the order the display writes them.
Bytes displayRecord()
{
    Bytes b;
    b.f64(theDisplay.x0).f64(theDisplay.y0).f64(theDisplay.width).f64(theDisplay.height);
    b.f64(theDisplay.clientWidth).f64(theDisplay.clientHeight).f64(theDisplay.scale).f64(theDisplay.fitMargin);
    return b;
}

// The placeholder drawing: one zero-length line element.
Bytes backgroundBlock(uint16_t classTagOrNew)
{
    Bytes b;
    // The i32 is showBackground and the u16 is the element count of 1. The class tag follows,
    // either a new "CRitData" class (0xFFFF) or a tag given by the caller.
    b.i32(0).u16(1);
    if (classTagOrNew == 0xFFFF)
        b.newClass("CRitData");
    else
        b.u16(classTagOrNew);
    // Element type 2|8 and seven zero doubles; the last two doubles are the document's offsetX and
    // offsetY.
    b.u32(2 | 8);
    for (int i = 0; i < 7; ++i)
        b.f64(0);
    b.f64(0).f64(0);
    return b;
}

class Archive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The loaded document's fonts list holds the fixture's font, so a text record that names
        // "Lines.fnt" can find it by file name.
        texttest::registerStandIns();
        texttest::plainDisplay();
        platform::ScriptedMessageHook hook;
        fontPath = folder.write("Lines.fnt", texttest::smallFont());
        ASSERT_EQ(lines.LoadFont(fontPath), 1);
        doc.fonts.push_back(&lines);
        // Every record in these tests carries the bytes of an empty rotated frame.
        frame = texttest::frameBytes(emptyFrame);
    }
    void TearDown() override { theDisplay = CMMDisplay(); }

    std::unique_ptr<TestMaterial> material() const
    {
        auto m = std::make_unique<TestMaterial>();
        m->X = -10;
        m->Y = -20;
        m->W = 300;
        m->H = 200;
        return m;
    }
    // The kind stored in the file is 2000 by default. Older files store 2 or 1500 there, and the
    // first record's kind sets the file version.
    BaseRecord materialRecord(int32_t kind = 2000) const
    {
        BaseRecord r;
        r.X = -10;
        r.Y = -20;
        r.W = 300;
        r.H = 200;
        r.kind = kind;
        return r;
    }
    // After the base record a workpiece writes visible (1) and, when shape is true, its shape (0).
    Bytes materialBytes(int32_t kind = 2000, bool newer = true, bool shape = true) const
    {
        BaseRecord r = materialRecord(kind);
        r.newer = newer;
        Bytes b = baseRecord(r, frame);
        b.i32(1);
        if (shape)
            b.i32(0);
        return b;
    }
    // Gives the same values that textBytes writes, so storing this text must reproduce those bytes
    // exactly.
    std::unique_ptr<StdText> text(const char* s) const
    {
        auto t = std::make_unique<StdText>(lines, s, nullptr);
        t->X = 5;
        t->Y = 6;
        t->W = 30;
        t->H = 10;
        t->xScale = 1.5;
        t->yScale = 1.25;
        t->startOffset = -0.5;
        return t;
    }
    // Kind 4 and flags 1 mark a single-line text. After the base record come the string, xScale
    // 1.5, yScale 1.25, an i32 of 0 and the font file name. The start offset follows only in newer
    // files.
    Bytes textBytes(const char* s, bool newer = true, const char* fontFile = "Lines.fnt") const
    {
        BaseRecord r;
        r.X = 5;
        r.Y = 6;
        r.W = 30;
        r.H = 10;
        r.kind = 4;
        r.flags = 1;
        r.newer = newer;
        Bytes b = baseRecord(r, frame);
        b.str(s).f64(1.5).f64(1.25).i32(0).str(fontFile);
        if (newer)
            b.f64(-0.5);
        return b;
    }
    // A document of the workpiece and two texts, "AB" and "B".
    Bytes textDocumentBytes() const
    {
        Bytes b;
        b.u16(3).newClass("TextMaterial").raw(materialBytes().b); // class 1, object 2
        b.newClass("StdText").raw(textBytes("AB").b);             // class 3, object 4
        b.u16(0x8003).raw(textBytes("B").b);                      // object 5
        b.raw(displayRecord().b).raw(backgroundBlock(0xFFFF).b);  // class 6, object 7
        return b;
    }

    // The archive is given the services before Serialize, because a text record looks its font up
    // through them. The file version and any message box texts are kept for the test to check.
    Doc load(const std::vector<uint8_t>& bytes, StubDocument* services)
    {
        platform::ScriptedMessageHook hook;
        platform::Archive ar = platform::Archive::forLoading(bytes);
        model::SetLoadDocument(ar, services);
        Doc d;
        d.Serialize(ar);
        EXPECT_TRUE(ar.atEnd());
        lastVersion = ar.version;
        messages = hook.boxTexts();
        return d;
    }
    std::vector<uint8_t> store(Doc& d)
    {
        platform::Archive ar = platform::Archive::forStoring();
        d.Serialize(ar);
        return ar.bytes();
    }
    // The type must match the 2|8 that backgroundBlock writes.
    static std::unique_ptr<TestRitData> placeholder()
    {
        auto e = std::make_unique<TestRitData>();
        e->type = 2 | 8;
        return e;
    }

    texttest::TempFolder folder;
    std::string fontPath;
    CTextFont lines;
    StubDocument doc;
    CRotateBox emptyFrame{platform::Rect{}};
    std::vector<uint8_t> frame;
    int lastVersion = 0;
    std::vector<std::wstring> messages;
};

} // namespace

TEST_F(Archive, WorkpieceOnlyDocumentGoldenBytes)
{
    Bytes expected;
    expected.u16(1).newClass("TextMaterial").raw(materialBytes().b);
    expected.raw(displayRecord().b).raw(backgroundBlock(0xFFFF).b);

    Doc d;
    d.objects.push_back(material());
    d.background.push_back(placeholder());
    EXPECT_EQ(store(d), expected.b);
    EXPECT_EQ(d.objects[0]->kind, TextObject::KindMaterial); // 2000 only in the file

    Doc loaded = load(expected.b, &doc);
    ASSERT_EQ(loaded.objects.size(), 1u);
    // Loading sets the document's version from the file as well as the archive's.
    EXPECT_EQ(doc.version, 2000);
    EXPECT_EQ(lastVersion, 2000);
    const TextObject& m = *loaded.objects[0];
    EXPECT_EQ(m.kind, TextObject::KindMaterial);
    EXPECT_EQ(m.W, 300.0);
    EXPECT_EQ(m.ratioHW, 1.0);
    EXPECT_EQ(loaded.background.size(), 1u);
}

// The second text refers back to the StdText class instead of naming it again, so after loading
// both texts must be StdText objects.
TEST_F(Archive, TextDocumentGoldenBytesWithClassReferences)
{
    const Bytes expected = textDocumentBytes();
    Doc d;
    d.objects.push_back(material());
    d.objects.push_back(text("AB"));
    d.objects.push_back(text("B"));
    d.background.push_back(placeholder());
    EXPECT_EQ(store(d), expected.b);

    Doc loaded = load(expected.b, &doc);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(loaded.objects.size(), 3u);
    const auto* t = dynamic_cast<const StdText*>(loaded.objects[1].get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, "AB");
    EXPECT_EQ(t->kind, TextObject::KindStdText);
    ASSERT_NE(t->Font(), nullptr);
    EXPECT_EQ(t->Font()->path, fontPath);
    EXPECT_NE(t->Font(), &lines); // a private copy
    EXPECT_EQ(t->xScale, 1.5);
    EXPECT_EQ(t->startOffset, -0.5);
    EXPECT_EQ(t->layoutFlags, 1);
    EXPECT_EQ(dynamic_cast<const StdText&>(*loaded.objects[2]).text, "B");

    // Stored again, the loaded document gives the same bytes.
    EXPECT_EQ(store(loaded), expected.b);
}

// The record carries 9.0 in the first CharSpace slot and 0.25 in the second; the loaded parameters
// must have 0.25.
TEST_F(Archive, MillingParametersKeepTheSecondCharSpace)
{
    BaseRecord r = materialRecord();
    r.firstCharSpace = 9.0;
    r.p.CharSpace = 0.25;
    Bytes b;
    b.u16(1).newClass("TextMaterial").raw(baseRecord(r, frame).b).i32(1).i32(0);
    b.raw(displayRecord().b).raw(backgroundBlock(0xFFFF).b);
    Doc loaded = load(b.b, &doc);
    ASSERT_EQ(loaded.objects.size(), 1u);
    EXPECT_EQ(loaded.objects[0]->params.CharSpace, 0.25);
}

TEST_F(Archive, VersionOneFileAfterACurrentOne)
{
    // A current file is loaded first, so the next check shows that the version of 1 is taken from
    // the older file and not left over from the earlier load.
    load(textDocumentBytes().b, &doc);
    ASSERT_EQ(doc.version, 2000);

    // The older format: no newer base fields, no shape, no start offset, no background block.
    Bytes old;
    // Kind 2 marks a version-1 file: no newer base fields, no shape, no start offset, and no
    // background block after the display.
    old.u16(2).newClass("TextMaterial").raw(materialBytes(2, false, false).b);
    old.newClass("StdText").raw(textBytes("AB", false).b);
    old.raw(displayRecord().b);
    Doc loaded = load(old.b, &doc);
    EXPECT_EQ(doc.version, 1);
    ASSERT_EQ(loaded.objects.size(), 2u);
    const auto& t = dynamic_cast<const StdText&>(*loaded.objects[1]);
    EXPECT_EQ(t.layoutFlags, 1);
    EXPECT_EQ(t.startOffset, 0.0);
    EXPECT_TRUE(loaded.background.empty());
}

TEST_F(Archive, VersionBetweenTheGates)
{
    // 1500: the workpiece's shape is read, the newer base fields are not.
    Bytes b;
    // At 1500 the workpiece's shape is read but the newer base fields are not, and the kind
    // becomes KindMaterial.
    b.u16(1).newClass("TextMaterial").raw(materialBytes(1500, false, true).b);
    b.raw(displayRecord().b);
    Doc loaded = load(b.b, &doc);
    EXPECT_EQ(doc.version, 1500);
    ASSERT_EQ(loaded.objects.size(), 1u);
    EXPECT_EQ(loaded.objects[0]->kind, TextObject::KindMaterial);
}

TEST_F(Archive, OnlyTheFirstRecordSetsTheVersion)
{
    // A second record carrying a workpiece kind must not turn the file into an older one.
    BaseRecord second = materialRecord(2);
    Bytes b;
    b.u16(3).newClass("TextMaterial").raw(materialBytes().b);
    // A second workpiece record reuses class 1 and stores kind 2. If it reset the version to 1,
    // the text after it would be read without its start offset, so the count of 3 and the offset
    // of -0.5 both check this.
    b.u16(0x8001).raw(baseRecord(second, frame).b).i32(1).i32(0);
    b.newClass("StdText").raw(textBytes("AB").b);
    b.raw(displayRecord().b).raw(backgroundBlock(0xFFFF).b);
    Doc loaded = load(b.b, &doc);
    EXPECT_EQ(doc.version, 2000);
    EXPECT_EQ(lastVersion, 2000);
    ASSERT_EQ(loaded.objects.size(), 3u);
    EXPECT_EQ(dynamic_cast<const StdText&>(*loaded.objects[2]).startOffset, -0.5);
}

TEST_F(Archive, TextWithAMissingFontIsKeptAndSavedBackUnchanged)
{
    StubDocument noFonts;
    const Bytes original = textDocumentBytes();
    // No fonts are available. Each text is still loaded with a null font, and the expected message
    // gives the font file name and the count of texts in that font.
    Doc loaded = load(original.b, &noFonts);
    ASSERT_EQ(loaded.objects.size(), 3u);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], L"StdText::Serialize(CArchive &ar) Cant't find font  Lines.fnt\nTexts in this font: 1");
    auto& t = dynamic_cast<StdText&>(*loaded.objects[1]);
    EXPECT_EQ(t.text, "AB");
    EXPECT_EQ(t.Font(), nullptr);
    // It can be laid out and drawn (as nothing) and is written back as it was read.
    t.Relayout();
    Recorder rec;
    t.WriteBea(&rec);
    EXPECT_TRUE(rec.calls.empty());
    // The missing font's file name is kept, so storing the loaded document gives the original
    // bytes again.
    Doc again = load(original.b, &noFonts);
    EXPECT_EQ(store(again), original.b);
}

TEST_F(Archive, LoadingWithoutADocumentReportsIt)
{
    // Without services two messages come first: one that the document cannot be reached and one
    // for the missing font. The version still comes from the archive.
    load(textDocumentBytes().b, nullptr);
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], L"StdText::Serialize(CArchive &ar) do not get access to m_pMainWnd");
    EXPECT_EQ(messages[1], L"StdText::Serialize(CArchive &ar) Cant't find font  Lines.fnt\nTexts in this font: 1");
    EXPECT_EQ(lastVersion, 2000); // the version travels with the archive
}

// While a report is open, the texts of a font that cannot be used are
// counted, and its end shows one box for each font (its name in any letter
// case, as the fonts are looked up), in the order first met;
// a report inside another hands its counts on, and one left by an exception
// (the load failed) shows nothing.
TEST_F(Archive, MissingFontsAreToldOnceForEachFontWithTheirTexts)
{
    StubDocument noFonts;
    Bytes b;
    b.u16(7).newClass("TextMaterial").raw(materialBytes().b);
    b.newClass("StdText").raw(textBytes("AB").b);
    // "LINES.fnt" counts with "Lines.fnt", giving 4 texts with the "AB" text. "Other.fnt" gets 2
    // from the file and 1 from the later ReportMissingFont call, giving 3. "Lines.fnt" is met
    // first, so its box comes first.
    for (const char* font : {"Other.fnt", "LINES.fnt", "Lines.fnt", "Other.fnt", "Lines.fnt"})
        b.u16(0x8003).raw(textBytes("B", true, font).b);
    b.raw(displayRecord().b).raw(backgroundBlock(0xFFFF).b);
    const std::vector<std::wstring> expected = {
        L"StdText::Serialize(CArchive &ar) Cant't find font  Lines.fnt\nTexts in this font: 4",
        L"StdText::Serialize(CArchive &ar) Cant't find font  Other.fnt\nTexts in this font: 3",
    };
    platform::ScriptedMessageHook hook;
    {
        model::MissingFontReport outer;
        {
            // The inner report ends inside the outer one, so it hands its counts on and shows no
            // box; the boxes appear only when the outer report ends.
            model::MissingFontReport report;
            Doc loaded = load(b.b, &noFonts);
            EXPECT_EQ(loaded.objects.size(), 7u);
            EXPECT_TRUE(messages.empty());
        }
        EXPECT_TRUE(hook.boxTexts().empty());
        // A second load inside the same command adds to the same boxes.
        model::ReportMissingFont(L"StdText::Serialize(CArchive &ar) Cant't find font  other.FNT");
    }
    EXPECT_EQ(hook.boxTexts(), expected);

    hook.clear();
    try {
        // The report is destroyed while the exception unwinds, so nothing is shown.
        model::MissingFontReport report;
        load(b.b, &noFonts);
        throw platform::ArchiveError("archive: the rest of the file is damaged");
    } catch (const platform::ArchiveError&) {
    }
    EXPECT_TRUE(hook.boxTexts().empty());
    {
        model::MissingFontReport report;
        load(b.b, &noFonts);
        // Discard drops what was counted, so the report shows nothing when it ends.
        report.Discard();
    }
    EXPECT_TRUE(hook.boxTexts().empty());
}

TEST_F(Archive, DamagedFilesFailCleanly)
{
    const std::vector<uint8_t> good = textDocumentBytes().b;
    platform::ScriptedMessageHook hook;
    // Every prefix of a good file must end in an ArchiveError. Prefixes are taken byte by byte for
    // the first 200 bytes and every 7 bytes after that.
    for (size_t n = 0; n < good.size(); n += (n < 200 ? 1 : 7)) {
        platform::Archive ar = platform::Archive::forLoading(std::vector<uint8_t>(good.begin(), good.begin() + n));
        model::SetLoadDocument(ar, &doc);
        Doc d;
        EXPECT_THROW(d.Serialize(ar), platform::ArchiveError) << n;
    }
    struct Case {
        const char* name;
        size_t offset;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"schema 2", 4, {2, 0}},
        {"unknown class", 8, {'X'}},
        {"huge count", 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"back-reference", 2, {0x01, 0x00}},
    };
    // Each case overwrites bytes of the good file at its offset, and Serialize must throw
    // ArchiveError.
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<long>(c.offset));
        platform::Archive ar = platform::Archive::forLoading(bad);
        model::SetLoadDocument(ar, &doc);
        Doc d;
        EXPECT_THROW(d.Serialize(ar), platform::ArchiveError) << c.name;
    }
}
