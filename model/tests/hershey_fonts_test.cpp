// The stroke fonts of the installation, made from the Hershey fonts at build time.

#include "TextTestSupport.h"

#include "model/CTextFont.h"
#include "platform/MessageHook.h"
#include "platform/TextCodec.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Lists the staged .fnt files in sorted order, so the tests run in a stable sequence.
std::vector<std::string> stagedFonts()
{
    std::vector<std::string> out;
    const std::filesystem::path folder = std::filesystem::path(TARNVIK_STAGE_DIR) / "FONTS";
    std::error_code ec;
    // With an error_code a missing folder gives an empty list instead of throwing; the render test
    // then fails on that empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".fnt")
            out.push_back(entry.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(InstalledFonts, PlainSerifAndScriptFacesWithTheirAcknowledgement)
{
    const auto fonts = stagedFonts();
    std::vector<std::string> names;
    for (const auto& f : fonts)
        names.push_back(std::filesystem::path(f).filename().string());
    for (const char* face : {"HersheySans.fnt", "HersheySerif.fnt", "HersheyScript.fnt"})
        EXPECT_NE(std::find(names.begin(), names.end(), face), names.end()) << face;
    // The licence file has to sit beside the fonts and carry the acknowledgement of the Hershey
    // fonts' author and their converter.
    const auto licence = std::filesystem::path(TARNVIK_STAGE_DIR) / "FONTS" / "HERSHEY-FONTS-LICENSE.txt";
    std::string text;
    ASSERT_TRUE(platform::readFileBytes(licence.string(), text));
    EXPECT_NE(text.find("A. V. Hershey"), std::string::npos);
    EXPECT_NE(text.find("James Hurt"), std::string::npos);
}

TEST(InstalledFonts, EveryFontLoadsAndRendersAB)
{
    texttest::plainDisplay();
    const auto fonts = stagedFonts();
    ASSERT_FALSE(fonts.empty());
    for (const auto& path : fonts) {
        platform::ScriptedMessageHook hook;
        CTextFont font;
        ASSERT_EQ(font.LoadFont(path), 1) << path;
        // A font that loads but raises a message box still fails here.
        EXPECT_TRUE(hook.boxes().empty()) << path;
        EXPECT_GT(font.lineHeight, 0.0);

        texttest::Recorder rit;
        font.ritTarget = &rit;
        font.RenderTextLine("AB", nullptr, 0, 0, 0);
        // Cleared so that the Bea pass below emits nothing through the Rit output.
        font.ritTarget = nullptr;
        EXPECT_GE(rit.calls.size(), 5u) << path;

        texttest::Recorder bea;
        font.beaPass = 1;
        font.beaTarget = &bea;
        font.RenderTextLine("AB", nullptr, 0, 0, 0);
        font.beaPass = 0;
        ASSERT_FALSE(bea.calls.empty());
        // The Bea output starts with the hex code of 'A', and 'B' appears exactly once.
        EXPECT_EQ(bea.calls[0], "Text(41)");
        EXPECT_EQ(std::count(bea.calls.begin(), bea.calls.end(), "Text(42)"), 1);

        // Letters, digits, punctuation and the Nordic and accented letters are there, not the fallback.
        for (int c : {int('a'), int('z'), int('Z'), int('0'), int('9'), int('.'), int(','), int('!'), int('?'), 229, 228, 246, 230, 248, 197, 196, 214, 198, 216,
                      233, 252, 220}) {
            int32_t code = c;
            // The test expects MapChar to leave each code unchanged, meaning the font has its own
            // glyph for it.
            font.MapChar(code);
            EXPECT_EQ(code, c) << path << " " << c;
            const CFontTecken* g = font.GetCharacter(static_cast<char>(c));
            ASSERT_NE(g, nullptr) << path << " " << c;
            EXPECT_FALSE(g->strokes.empty()) << path << " " << c;
        }
        // A blank measures its advance, so spaces never collapse.
        const CFontTecken* space = font.GetCharacter(' ');
        ASSERT_NE(space, nullptr);
        double w, h;
        // A blank has no strokes, so its width comes from the advance, not from any drawn extent.
        space->GetExtents(w, h);
        EXPECT_GT(w, 0.0);
        EXPECT_EQ(w, space->width);
        // The space between the letters must add width.
        EXPECT_GT(font.GetTextExtentExact("A A"), font.GetTextExtentExact("AA"));
    }
}
