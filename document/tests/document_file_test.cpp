// The document file: its framing byte for byte, round trips, older files,
// and files that must not replace the open document.
#include "DocTestEnv.h"

#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "model/TextMaterial.h"
#include "model/TrueTypeText.h"
#include "platform/RasterSurface.h"
#include "platform/SystemTexts.h"
#include "platform/TextCodec.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <sys/stat.h>

using doctest::DocEnv;
using doctest::readBytes;
using doctest::writeBytes;

namespace {

// Little-endian pieces of the expected bytes, written out from the format.
std::string u16(unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string i32(int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    return u16(u & 0xFFFF) + u16(u >> 16);
}
std::string f64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    std::string out;
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return out;
}

class DocFile : public DocEnv {
protected:
    void SetUp() override
    {
        DocEnv::SetUp();
        WriteSettingInt(1, "Settings.UseInch", 0);
    }

    // Opens the saved bytes with the double at offset replaced by value: the
    // file is refused as an unexpected file format, and the document that was
    // open (saved as good) stays.
    void expectUnexpectedFormat(CTarnvik4Doc& doc, const std::string& bytes, size_t offset, double value,
                                const std::string& good)
    {
        std::string damaged = bytes;
        damaged.replace(offset, 8, f64(value));
        const std::string path = root + "/damaged.vrl5";
        writeBytes(path, damaged);
        hook.clear();
        EXPECT_FALSE(doc.OnOpenDocument(path));
        ASSERT_FALSE(hook.boxes().empty());
        EXPECT_NE(hook.boxTexts().back().find(platform::systemText("Unexpected file format.")), std::wstring::npos)
            << platform::wideToUtf8(hook.boxTexts().back());
        EXPECT_EQ(doc.GetPathName(), good);
    }
};

// The workpiece record's place in a file: the array's count (2), the class
// tag (2 + 2 + 2 + 12), then three flags, the rectangle and X, Y, W, H.
constexpr size_t kKindOffset = 2 + 6 + 12 + 12 + 16 + 32;
// Fields written from version 2000 on: layout flags, box width, two ratios.
constexpr size_t kNewerFieldsOffset = kKindOffset + 4 + 24 + 12;
constexpr size_t kNewerFieldsSize = 4 + 8 + 16;
// The background block of a view without a drawing.
constexpr size_t kBackgroundSize = 4 + 2 + 6 + 8 + 4 + 56 + 16;
constexpr size_t kDisplaySize = 64;

} // namespace

TEST_F(DocFile, WorkpieceOnlyDocumentBytes)
{
    auto p = start();
    const std::string path = root + "/only.vrl5";
    ASSERT_TRUE(p->doc->OnSaveDocument(path));
    const std::string bytes = readBytes(path);

    // Selected: after New the workpiece is the current object.
    const std::string head = u16(1) + u16(0xFFFF) + u16(1) + u16(12) + "TextMaterial" + i32(1) + i32(0) + i32(1);
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    EXPECT_EQ(bytes.substr(kKindOffset - 32, 32), f64(0) + f64(0) + f64(300) + f64(200));
    EXPECT_EQ(bytes.substr(kKindOffset, 4), i32(2000));

    std::string tail;
    // The workpiece's visible flag and shape close its record.
    tail += i32(1) + i32(0);
    for (double d : {theDisplay.x0, theDisplay.y0, theDisplay.width, theDisplay.height, theDisplay.clientWidth,
                     theDisplay.clientHeight, theDisplay.scale, theDisplay.fitMargin})
        tail += f64(d);
    // Show flag, then the placeholder drawing: one line of no length at the origin.
    tail += i32(0) + u16(1) + u16(0xFFFF) + u16(1) + u16(8) + "CRitData" + i32(2 | 8);
    for (int i = 0; i < 7; ++i)
        tail += f64(0.0);
    tail += f64(0.0) + f64(0.0);
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);

    // Saving left the workpiece as it was.
    EXPECT_EQ(p->doc->GetObjectAt(0)->kind, TextObject::KindMaterial);
    EXPECT_FALSE(p->doc->IsModified());

    // Read back: the placeholder is no background drawing.
    ASSERT_TRUE(p->doc->OnOpenDocument(path));
    EXPECT_EQ(p->doc->GetFileVersion(), 2000);
    EXPECT_EQ(p->doc->GetObjectCount(), 1);
    EXPECT_FALSE(p->view.HasBackground());
}

TEST_F(DocFile, RoundTripOfTexts)
{
    useStrokeFont();
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    ASSERT_FALSE(doc.StrokeFonts().empty());
    auto std = std::make_unique<StdText>(*doc.StrokeFonts().front(), "AB", &doc.m_defaultParams);
    std->MoveTo(20.0, 30.0);
    std->SetSize(40.0, 10.0);
    doc.AddObject(std::move(std));
    const bool haveTrueType = !doc.TrueTypeFonts().empty();
    std::string face;
    if (haveTrueType) {
        CFontList* font = doc.TrueTypeFonts().front().get();
        face = font->faceName;
        auto tt = std::make_unique<TrueTypeText>(font, "Hi", doc.m_linesBezier, &doc.m_defaultParams);
        tt->MoveTo(50.0, 60.0);
        tt->SetSize(30.0, 12.0);
        doc.AddObject(std::move(tt));
    }
    // An empty single-line text is dropped when the file is read.
    doc.AddObject(std::make_unique<StdText>(*doc.StrokeFonts().front(), "", &doc.m_defaultParams));
    const std::string path = root + "/texts.vrl5";
    ASSERT_TRUE(doc.OnSaveDocument(path));

    auto q = start();
    ASSERT_TRUE(q->doc->OnOpenDocument(path));
    ASSERT_EQ(q->doc->GetObjectCount(), haveTrueType ? 3 : 2);
    auto* readStd = dynamic_cast<StdText*>(q->doc->GetObjectAt(1));
    ASSERT_NE(readStd, nullptr);
    EXPECT_EQ(readStd->text, "AB");
    EXPECT_DOUBLE_EQ(readStd->X, 20.0);
    EXPECT_DOUBLE_EQ(readStd->Y, 30.0);
    EXPECT_NE(readStd->Font(), nullptr);
    if (haveTrueType) {
        auto* readTt = dynamic_cast<TrueTypeText*>(q->doc->GetObjectAt(2));
        ASSERT_NE(readTt, nullptr);
        EXPECT_STREQ(readTt->GetText(), "Hi");
        EXPECT_DOUBLE_EQ(readTt->X, 50.0);
    }
    EXPECT_EQ(q->frame.title, L"Tarnvik [5.45.0.0]   -   texts.vrl5");
}

TEST_F(DocFile, OlderVersionOneFile)
{
    auto p = start();
    const std::string path = root + "/current.vrl5";
    ASSERT_TRUE(p->doc->OnSaveDocument(path));
    std::string bytes = readBytes(path);
    // The same document as the older program wrote it: kind 2, no newer
    // fields, no shape, no background block.
    const size_t objectEnd = bytes.size() - kDisplaySize - kBackgroundSize;
    bytes.erase(bytes.size() - kBackgroundSize);
    bytes.erase(objectEnd - 4, 4);
    bytes.erase(kNewerFieldsOffset, kNewerFieldsSize);
    bytes.replace(kKindOffset, 4, i32(2));
    const std::string old = root + "/old.vrl4";
    writeBytes(old, bytes);

    auto q = start();
    ASSERT_TRUE(q->doc->OnOpenDocument(old)) << platform::wideToUtf8(hook.boxTexts().empty() ? L"" : hook.boxTexts().back());
    EXPECT_EQ(q->doc->GetFileVersion(), 1);
    ASSERT_EQ(q->doc->GetObjectCount(), 1);
    EXPECT_EQ(q->doc->GetObjectAt(0)->kind, TextObject::KindMaterial);
    EXPECT_DOUBLE_EQ(q->doc->GetObjectAt(0)->W, 300.0);

    // Read right after a current file: the version starts again at 0.
    ASSERT_TRUE(q->doc->OnOpenDocument(path));
    EXPECT_EQ(q->doc->GetFileVersion(), 2000);
    ASSERT_TRUE(q->doc->OnOpenDocument(old));
    EXPECT_EQ(q->doc->GetFileVersion(), 1);
}

TEST_F(DocFile, BrokenFilesLeaveTheOpenDocumentAlone)
{
    useStrokeFont();
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    const std::string good = root + "/good.vrl5";
    ASSERT_TRUE(doc.OnSaveDocument(good));
    const std::string onlyWorkpiece = readBytes(good);
    const size_t workpieceEnd = onlyWorkpiece.size() - kBackgroundSize - kDisplaySize;
    doc.AddObject(std::make_unique<StdText>(*doc.StrokeFonts().front(), "A", &doc.m_defaultParams));
    ASSERT_TRUE(doc.OnSaveDocument(good));
    const std::string bytes = readBytes(good);
    doc.SetModifiedFlag(true);
    TextObject* text = doc.GetObjectAt(1);

    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated", bytes.substr(0, bytes.size() / 2)},
        {"empty file", std::string()},
        {"no objects", u16(0) + std::string(64, '\0') + i32(0)},
        {"unknown class", u16(1) + u16(0xFFFF) + u16(1) + u16(5) + "Bogus"},
        {"text first", bytes.substr(0, 8) + "StdText" + bytes.substr(20)},
        // Null references where an object is required: as the workpiece, and
        // after it (a workpiece-only file whose count says two).
        {"null workpiece", u16(1) + u16(0) + std::string(64, '\0')},
        {"null text", u16(2) + onlyWorkpiece.substr(2, workpieceEnd - 2) + u16(0) + onlyWorkpiece.substr(workpieceEnd)},
    };
    for (const Case& c : cases) {
        const std::string path = root + "/broken.vrl5";
        writeBytes(path, c.bytes);
        hook.clear();
        EXPECT_FALSE(doc.OnOpenDocument(path)) << c.name;
        ASSERT_FALSE(hook.boxes().empty()) << c.name;
        EXPECT_NE(hook.boxTexts().back().find(L"Failed to open document"), std::wstring::npos) << c.name;
        ASSERT_EQ(doc.GetObjectCount(), 2) << c.name;
        EXPECT_EQ(doc.GetObjectAt(1), text) << c.name;
        EXPECT_EQ(doc.GetObjectAt(0)->kind, TextObject::KindMaterial) << c.name;
        EXPECT_TRUE(doc.IsModified()) << c.name;
        EXPECT_EQ(doc.GetPathName(), good) << c.name;
        EXPECT_EQ(doc.m_ready, 1);
    }
}

// A stored number that is not finite makes the file damaged: it is refused as
// an unexpected file format and the open document stays.
TEST_F(DocFile, NumbersThatAreNotFiniteMakeAnUnexpectedFileFormat)
{
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    const std::string good = root + "/good.vrl5";
    ASSERT_TRUE(doc.OnSaveDocument(good));
    const std::string bytes = readBytes(good);
    const size_t background = bytes.size() - kBackgroundSize;
    const size_t element = background + 4 + 2 + 6 + 8 + 4; // show flag, count, class tag, type
    const struct {
        const char* name;
        size_t offset;
    } places[] = {
        {"workpiece width", kKindOffset - 16},
        {"workpiece height", kKindOffset - 8},
        {"drawing element start", element},
        {"drawing element sweep", element + 48},
        {"drawing offset x", bytes.size() - 16},
        {"drawing offset y", bytes.size() - 8},
    };
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    doc.GetObjectAt(0)->SetSize(120, 80);
    doc.SetModifiedFlag(true);
    for (const auto& place : places) {
        for (const double value : values) {
            SCOPED_TRACE(std::string(place.name) + " " + std::to_string(value));
            expectUnexpectedFormat(doc, bytes, place.offset, value, good);
            EXPECT_EQ(doc.GetObjectAt(0)->W, 120);
        }
    }
    // The bytes untouched still open.
    ASSERT_TRUE(doc.OnOpenDocument(good));
    EXPECT_EQ(doc.GetObjectAt(0)->W, 300);
    // A view mapping that is not finite is no part of the drawing: the
    // start-up view takes its place.
    for (const double value : values) {
        std::string damaged = bytes;
        damaged.replace(background - kDisplaySize, 8, f64(value));
        const std::string path = root + "/damaged.vrl5";
        writeBytes(path, damaged);
        ASSERT_TRUE(doc.OnOpenDocument(path)) << value;
        EXPECT_EQ(theDisplay.x0, CMMDisplay().x0) << value;
    }
}

// A value that the panes would show as another number (a field shows at most
// 199 characters of "%f", so 1e308 came out as 0) is refused as the damaged
// values are; one the fields can show opens and keeps its value.
TEST_F(DocFile, ValuesNoFieldCanShowMakeAnUnexpectedFileFormat)
{
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    doc.GetObjectAt(0)->params.ToolDia = 0.123456789;
    const std::string good = root + "/good.vrl5";
    ASSERT_TRUE(doc.OnSaveDocument(good));
    const std::string bytes = readBytes(good);
    const size_t toolDia = bytes.find(f64(0.123456789));
    ASSERT_NE(toolDia, std::string::npos);
    const struct {
        const char* name;
        size_t offset;
    } places[] = {
        {"workpiece x", kKindOffset - 32}, {"workpiece y", kKindOffset - 24},
        {"workpiece width", kKindOffset - 16}, {"workpiece height", kKindOffset - 8},
        {"angle", kKindOffset + 4}, {"end angle", kKindOffset + 12}, {"radius", kKindOffset + 20},
        {"box width", kNewerFieldsOffset + 4}, {"tool diameter", toolDia},
    };
    for (const auto& place : places) {
        for (const double value : {1e308, -1e300, 1e192}) {
            SCOPED_TRACE(std::string(place.name) + " " + std::to_string(value));
            expectUnexpectedFormat(doc, bytes, place.offset, value, good);
        }
    }
    std::string large = bytes;
    large.replace(kKindOffset - 16, 8, f64(1e150));
    const std::string path = root + "/large.vrl5";
    writeBytes(path, large);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.GetObjectAt(0)->W, 1e150);
}

TEST_F(DocFile, BackgroundBlockWithoutElementsStaysAnEmptyDrawing)
{
    auto p = start();
    const std::string path = root + "/bare.vrl5";
    ASSERT_TRUE(p->doc->OnSaveDocument(path));
    const std::string bytes = readBytes(path);
    // The placeholder (one line of no length) reads as no drawing at all.
    ASSERT_TRUE(p->doc->OnOpenDocument(path));
    EXPECT_FALSE(p->view.HasBackground());
    // Shown, no element, offset (2, 3).
    const std::string empty = bytes.substr(0, bytes.size() - kBackgroundSize) + i32(1) + u16(0) + f64(2) + f64(3);
    writeBytes(path, empty);
    ASSERT_TRUE(p->doc->OnOpenDocument(path));
    ASSERT_TRUE(p->view.HasBackground());
    EXPECT_EQ(p->view.m_background->GetCount(), 0u);
    EXPECT_DOUBLE_EQ(p->view.m_background->m_offsetX, 2.0);
    // And it is written back as it was read.
    ASSERT_TRUE(p->doc->OnSaveDocument(path));
    EXPECT_EQ(readBytes(path), empty);
}

TEST_F(DocFile, AnglesFarOutAreReadAndDrawnInFiniteTime)
{
    // Stored angles beyond what a whole turn can move in a double: the
    // workpiece's frame as an arc band and an arc text.
    useStrokeFont();
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    auto text = std::make_unique<StdText>(*doc.StrokeFonts().front(), "AB", &doc.m_defaultParams);
    text->onArc = 1;
    text->radius = 40.0;
    text->angle = 1e17;
    text->endAngle = 1e17 - 100;
    doc.AddObject(std::move(text));
    TextObject& workpiece = *doc.GetObjectAt(0);
    workpiece.frame.isArc = 1;
    workpiece.frame.angle = 1e17;
    workpiece.frame.endAngle = 1e17 - 100;
    const std::string path = root + "/far.vrl5";
    ASSERT_TRUE(doc.OnSaveDocument(path));

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_EQ(doc.GetObjectCount(), 2);
    platform::RasterSurface surface(800, 600);
    p->view.OnDraw(surface, false);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(DocFile, OpenOffersToSaveChangesFirst)
{
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    const std::string other = root + "/other.vrl5";
    ASSERT_TRUE(doc.OnSaveDocument(other));
    doc.OnNewDocument();
    doc.GetObjectAt(0)->SetSize(111.0, 22.0);
    doc.SetModifiedFlag(true);

    // Cancel at the question: nothing is opened.
    hook.answerFileDialogs({other});
    hook.answerBoxes({platform::IDCANCEL});
    doc.OnFileOpen();
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_NE(hook.boxTexts().front().find(L"Save changes"), std::wstring::npos);
    EXPECT_DOUBLE_EQ(doc.GetObjectAt(0)->W, 111.0);
    EXPECT_TRUE(doc.GetPathName().empty());

    // No: the file replaces the changes, and its folder is remembered.
    hook.clear();
    hook.answerFileDialogs({other});
    hook.answerBoxes({platform::IDNO});
    doc.OnFileOpen();
    EXPECT_DOUBLE_EQ(doc.GetObjectAt(0)->W, 300.0);
    EXPECT_EQ(doc.GetPathName(), other);
    std::string folder;
    ASSERT_TRUE(ReadSettingString(1, "Main.LastUsedVrlDir", folder));
    EXPECT_NE(folder.find(root), std::string::npos);
    ASSERT_EQ(hook.dialogs().size(), 1u);
    EXPECT_EQ(hook.dialogs().front().title, L"Select Tarnvik drawing file");

    // The next Open starts there, also when the store keeps nothing.
    std::string file;
    ASSERT_TRUE(shared::SettingsFilePath(1, file));
    writeBytes(file, std::string("\xFE\xFF\0[\0L\0]\0\r\0\n", 12));
    hook.clear();
    hook.answerFileDialogs({""});
    doc.OnFileOpen();
    ASSERT_EQ(hook.dialogs().size(), 1u);
    EXPECT_EQ(hook.dialogs().front().initialFolder, folder);
}

TEST_F(DocFile, SaveReplacesTheOldFileWhole)
{
    auto p = start();
    const std::string path = root + "/keep.vrl5";
    writeBytes(path, "old contents");
    ASSERT_TRUE(p->doc->OnSaveDocument(path));
    EXPECT_EQ(readBytes(path).substr(0, 2), u16(1));
    // A folder that does not exist: reported, nothing claimed.
    hook.clear();
    EXPECT_FALSE(p->doc->OnSaveDocument(root + "/missing/x.vrl5"));
    EXPECT_FALSE(hook.boxes().empty());
    EXPECT_EQ(p->doc->GetPathName(), path);
    EXPECT_EQ(p->frame.title, L"Tarnvik [5.45.0.0]   -   keep.vrl5");
    // No temporary file is left beside the document.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        if (entry.path().filename().string().find("keep") != std::string::npos)
            ++files;
    }
    EXPECT_EQ(files, 1);
}

// A document that cannot be opened or saved says why in the system's
// language, as the framework's message above the reason does.
TEST_F(DocFile, FileFailuresSayWhyInTheSystemsLanguage)
{
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    const std::string garbage = root + "/garbage.vrl5";
    writeBytes(garbage, "no document");
    struct Case {
        const char* name;
        std::function<bool()> act;
        std::wstring english, swedish; // the reason line
    };
    const std::string pipe = root + "/pipe.vrl5";
    ::mkfifo(pipe.c_str(), 0600);
    const std::wstring missingFolder = platform::utf8ToWide(root + "/missing/x.vrl5");
    const std::wstring missingFile = platform::utf8ToWide(root + "/nothing.vrl5");
    // Read-only by its mode bits, which hold for root as well.
    const std::string readOnly = root + "/readonly.vrl5";
    writeBytes(readOnly, "kept");
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::group_read
                                               | std::filesystem::perms::others_read);
    const std::wstring readOnlyW = platform::utf8ToWide(readOnly);
    const Case cases[] = {
        {"unexpected format", [&] { return doc.OnOpenDocument(garbage); }, L"Unexpected file format.",
         L"Ov\u00e4ntat filformat."},
        {"missing file", [&] { return doc.OnOpenDocument(root + "/nothing.vrl5"); },
         missingFile + L" cannot be opened: ", missingFile + L" kan inte \u00f6ppnas: "},
        {"named pipe", [&] { return doc.OnOpenDocument(pipe); }, platform::utf8ToWide(pipe) + L" is not a regular file.",
         platform::utf8ToWide(pipe) + L" är ingen vanlig fil."},
        {"folder", [&] { return doc.OnOpenDocument(root); }, platform::utf8ToWide(root) + L" is not a regular file.",
         platform::utf8ToWide(root) + L" är ingen vanlig fil."},
        {"missing folder", [&] { return doc.OnSaveDocument(root + "/missing/x.vrl5"); },
         missingFolder + L" cannot be created: ", missingFolder + L" kan inte skapas: "},
        {"read-only document", [&] { return doc.OnSaveDocument(readOnly); }, readOnlyW + L" cannot be created: ",
         readOnlyW + L" kan inte skapas: "},
        // Saved over, a pipe would become a file; it is left as it is.
        {"saved over a named pipe", [&] { return doc.OnSaveDocument(pipe); },
         platform::utf8ToWide(pipe) + L" is not a regular file.", platform::utf8ToWide(pipe) + L" är ingen vanlig fil."},
    };
    for (const char* locale : {"C", "sv_SE.UTF-8"}) {
        platform::setSystemTextLanguage(locale);
        const bool swedish = platform::systemTextsAreSwedish();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + locale);
            hook.clear();
            EXPECT_FALSE(c.act());
            ASSERT_EQ(hook.boxes().size(), 1u);
            const std::wstring text = hook.boxTexts()[0];
            const std::wstring reason = text.substr(text.find(L'\n') + 1);
            EXPECT_EQ(reason.rfind(swedish ? c.swedish : c.english, 0), 0u) << platform::wideToUtf8(text);
        }
    }
    platform::setSystemTextLanguage("C");
    EXPECT_EQ(readBytes(readOnly), "kept");
    EXPECT_NE(doc.GetPathName(), readOnly);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}
