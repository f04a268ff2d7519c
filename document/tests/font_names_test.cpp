// Stroke fonts whose file names have letters beyond ASCII: a document stores
// the name in Windows-1252, finds the font again by it, and every message names
// it as written. A name that Windows-1252 cannot hold is refused with its reason.

#include "DocTestEnv.h"

#include "document/FavoritesStore.h"
#include "model/StdText.h"
#include "platform/TextCodec.h"
#include "shared/LangText.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"

#include <cstring>

namespace {

using doctest::DocEnv;
using doctest::readBytes;
using doctest::writeBytes;

// "Skylt-ÅÄÖ.fnt" as the file system holds it (UTF-8) and as a document stores it (Windows-1252).
const std::string kUtf8Name = "Skylt-\xC3\x85\xC3\x84\xC3\x96.fnt";
const std::string kStoredName = "Skylt-\xC5\xC4\xD6.fnt";
const std::wstring kWrittenName = L"Skylt-\u00C5\u00C4\u00D6.fnt";

std::string i32(int32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return out;
}
std::string f64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return out;
}
// A narrow string of the archive: one length byte (below 255), then the bytes.
std::string str(const std::string& s) { return static_cast<char>(s.size()) + s; }

class FontNames : public DocEnv {
protected:
    void SetUp() override
    {
        DocEnv::SetUp();
        WriteSettingInt(1, "Settings.UseInch", 0);
        fontBytes = readBytes(std::string(TARNVIK_TEST_DATA) + "/FONTS/small.fnt");
        writeBytes(programDir + "/FONTS/" + kUtf8Name, fontBytes);
    }

    // A document with one text "AB" in the font, saved to the path; the text's own record.
    std::string saveText(const std::string& path)
    {
        auto p = start();
        const CTextFont* font = p->doc->FindFontByFile(kStoredName);
        EXPECT_NE(font, nullptr);
        if (!font)
            return {};
        auto text = std::make_unique<StdText>(*font, "AB", &p->doc->m_defaultParams);
        text->MoveTo(20.0, 30.0);
        text->SetSize(40.0, 10.0);
        const std::string record = str("AB") + f64(text->xScale) + f64(text->yScale) + i32(text->usesArcs)
                                   + str(kStoredName) + f64(text->startOffset);
        p->doc->AddObject(std::move(text));
        EXPECT_TRUE(p->doc->OnSaveDocument(path));
        return record;
    }

    std::string fontBytes;
};

} // namespace

// The stored record holds the name in Windows-1252; the document reads it back
// with its font, also as earlier builds stored it (UTF-8); without the font the
// message names it as written.
TEST_F(FontNames, StoredInWindows1252AndNamedAsWritten)
{
    const std::string path = root + "/sign.vrl5";
    const std::string record = saveText(path);
    const std::string bytes = readBytes(path);
    ASSERT_NE(bytes.find(record), std::string::npos);
    EXPECT_EQ(bytes.find(kUtf8Name), std::string::npos);

    // A file of an earlier build: the same record with the UTF-8 name.
    std::string earlier = bytes;
    earlier.replace(earlier.find(str(kStoredName)), kStoredName.size() + 1, str(kUtf8Name));
    const std::string earlierPath = root + "/earlier.vrl5";
    writeBytes(earlierPath, earlier);

    for (const std::string& file : {path, earlierPath}) {
        SCOPED_TRACE(file);
        auto p = start();
        ASSERT_TRUE(p->doc->OnOpenDocument(file));
        ASSERT_EQ(p->doc->GetObjectCount(), 2);
        const auto* text = dynamic_cast<const StdText*>(p->doc->GetObjectAt(1));
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text->Font(), nullptr);
        EXPECT_EQ(text->Font()->FileName(), kStoredName);
        EXPECT_EQ(text->text, "AB");
    }
    EXPECT_TRUE(hook.boxes().empty());

    // Without the font both files open with the message naming it as written;
    // the text is kept, and saved again its record holds the name in Windows-1252.
    std::filesystem::remove(programDir + "/FONTS/" + kUtf8Name);
    for (const std::string& file : {path, earlierPath}) {
        SCOPED_TRACE(file);
        auto p = start();
        hook.clear();
        ASSERT_TRUE(p->doc->OnOpenDocument(file));
        EXPECT_EQ(hook.boxTexts(),
                  std::vector<std::wstring>{L"StdText::Serialize(CArchive &ar) Cant't find font  " + kWrittenName + L"\nTexts in this font: 1"});
        ASSERT_EQ(p->doc->GetObjectCount(), 2);
        const std::string again = root + "/again.vrl5";
        ASSERT_TRUE(p->doc->OnSaveDocument(again));
        EXPECT_NE(readBytes(again).find(record), std::string::npos);
    }

    // An earlier build's file naming a font Windows-1252 cannot hold (no such
    // font is listed now) still opens, names it as written and keeps its text.
    std::string cyrillic = bytes;
    const std::string sign = "\xD0\x97\xD0\xBD\xD0\xB0\xD0\xBA.fnt";
    cyrillic.replace(cyrillic.find(str(kStoredName)), kStoredName.size() + 1, str(sign));
    writeBytes(earlierPath, cyrillic);
    auto p = start();
    hook.clear();
    ASSERT_TRUE(p->doc->OnOpenDocument(earlierPath));
    EXPECT_EQ(hook.boxTexts(),
              std::vector<std::wstring>{L"StdText::Serialize(CArchive &ar) Cant't find font  \u0417\u043d\u0430\u043a.fnt\nTexts in this font: 1"});
    ASSERT_EQ(p->doc->GetObjectCount(), 2);
    const auto* kept = dynamic_cast<const StdText*>(p->doc->GetObjectAt(1));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->text, "AB");
}

// A favourite keeps the font's name as written in the settings file and finds the font by it.
TEST_F(FontNames, FavouriteKeepsTheNameAsWritten)
{
    auto p = start();
    const CTextFont* font = p->doc->FindFontByFile(kStoredName);
    ASSERT_NE(font, nullptr);
    StdText text(*font, "AB", &p->doc->m_defaultParams);
    AddFavorite(&text);
    std::wstring stored;
    ASSERT_TRUE(ReadIniValueW(2, L"SPEEDTXT.1.Font", stored));
    EXPECT_EQ(stored, kWrittenName);
}

// Windows-1252 holds no Cyrillic or Polish letters: such fonts are not listed,
// and one message at start says which files and why; the other fonts load.
TEST_F(FontNames, NameTheCodePageCannotHoldIsRefusedWithItsReason)
{
    for (const char* name : {"\xD0\x97\xD0\xBD\xD0\xB0\xD0\xBA.fnt", "\xC5\x81\xC3\xB3" "d\xC5\xBA.fnt"})
        writeBytes(programDir + "/FONTS/" + name, fontBytes);
    auto p = start();
    ASSERT_EQ(p->doc->StrokeFonts().size(), 1u);
    EXPECT_EQ(p->doc->StrokeFonts().front()->FileName(), kStoredName);
    ASSERT_EQ(hook.boxes().size(), 1u);
    const std::wstring text = hook.boxTexts().front();
    EXPECT_NE(text.find(L"not listed"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"\u0417\u043d\u0430\u043a.fnt"), std::wstring::npos);
    EXPECT_NE(text.find(L"\u0141\u00f3d\u017a.fnt"), std::wstring::npos);

    WriteLanguage("SVE");
    hook.clear();
    auto q = start();
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_NE(hook.boxTexts().front().find(L"visas inte"), std::wstring::npos) << hook.boxTexts().front();
}
