// Every file the user names is saved under any name the file system takes,
// however long, and a name it refuses is told as the name's fault, in the
// system's language, with nothing made beside it.

#include "DocTestEnv.h"

#include "model/StdText.h"
#include "platform/SideFileName.h"
#include "platform/SystemTexts.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

namespace fs = std::filesystem;
using doctest::readBytes;

namespace {

class LongNames : public doctest::DocEnv {
protected:
    void SetUp() override
    {
        DocEnv::SetUp();
        useStrokeFont();
        useRealPostLibrary();
    }
    void TearDown() override
    {
        CTarnvik4Doc::SetCreateNcDialogRunner(nullptr);
        platform::setSystemTextLanguage("C");
        DocEnv::TearDown();
    }
    static std::set<std::string> entries(const std::string& folder)
    {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.insert(entry.path().filename().string());
        return found;
    }
};

// A name of exactly bytes bytes of the piece repeated (then 'x'), ending in the extension.
std::string NameOf(std::size_t bytes, const std::string& piece, const std::string& extension)
{
    std::string stem;
    while (stem.size() + piece.size() + extension.size() <= bytes)
        stem += piece;
    stem.append(bytes - extension.size() - stem.size(), 'x');
    return stem + extension;
}

} // namespace

TEST_F(LongNames, EveryOutputIsSavedUnderEveryNameTheFileSystemTakesAndARefusedNameIsSaid)
{
    answerUnits(platform::IDOK, 1); // millimetres
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    auto text = std::make_unique<StdText>(*doc.StrokeFonts().front(), "AB", &doc.m_defaultParams);
    text->MoveTo(10.0, 10.0);
    text->SetSize(40.0, 10.0);
    doc.AddObject(std::move(text));

    const std::string out = root + "/out";
    fs::create_directories(out);
    const std::size_t limit = platform::fileNameLimitAt(out);
    const struct {
        const char* name;
        const char* extension; // of the file chosen
        const char* besideIt;  // the extension of the file written beside it under the same stem, or null
        bool besideFirst;      // written before the file chosen, also when that one is refused
        std::function<void(const std::string& path)> run;
    } outputs[] = {
        {"Save As", ".vrl5", nullptr, false,
         [&](const std::string& path) {
             hook.answerFileDialogs({path});
             doc.OnFileSaveAs();
         }},
        {"the DXF export", ".dxf", nullptr, false,
         [&](const std::string& path) {
             hook.answerFileDialogs({path});
             doc.ExportDxf();
         }},
        {"the drawing and its machining file", ".rit", ".bea", true,
         [&](const std::string& path) {
             hook.answerFileDialogs({path});
             doc.SaveDrawing();
         }},
        // A refused name is asked again (and then cancelled here).
        {"the NC program of Create NC", ".nc", nullptr, false,
         [&](const std::string& path) {
             answerCreateNcWithFanuc();
             hook.answerFileDialogs({path});
             doc.CreateNC();
         }},
    };
    const struct {
        const char* name;
        std::size_t bytes;
        std::string piece;
    } names[] = {
        {"well inside the limit", limit - 55, "a"},
        {"leaving less room than a temporary name's tail", limit - 15, "b"},
        {"at the limit", limit, "c"},
        {"at the limit, of two- and three-byte characters", limit, "\xC3\xA5\xE2\x82\xAC"},
        {"one byte past the limit", limit + 1, "d"},
    };
    const std::wstring most = std::to_wstring(limit);
    for (const auto& o : outputs) {
        SCOPED_TRACE(o.name);
        for (const auto& n : names) {
            SCOPED_TRACE(n.name);
            const std::string chosen = NameOf(n.bytes, n.piece, o.extension);
            std::vector<std::string> files{chosen};
            if (o.besideIt && (chosen.size() <= limit || o.besideFirst))
                files.push_back(chosen.substr(0, chosen.size() - std::strlen(o.extension)) + o.besideIt);
            for (const char* locale : {"C", "sv_SE.UTF-8"}) {
                SCOPED_TRACE(locale);
                platform::setSystemTextLanguage(locale);
                fs::remove_all(out);
                fs::create_directories(out);
                hook.clear();
                o.run(out + "/" + chosen);
                std::vector<std::wstring> boxes = hook.boxTexts();
                std::set<std::string> saved;
                for (const std::string& file : files) {
                    SCOPED_TRACE(file.size());
                    if (file.size() <= limit) {
                        saved.insert(file);
                        EXPECT_FALSE(readBytes(out + "/" + file).empty());
                        continue;
                    }
                    // Said once, as the name's fault.
                    const std::wstring shown = platform::utf8ToWide(out + "/" + file),
                                       bytes = std::to_wstring(file.size());
                    const std::wstring said = platform::systemTextsAreSwedish()
                        ? L"Namnet p\u00e5 " + shown + L" \u00e4r " + bytes + L" byte l\u00e5ngt: l\u00e4ngre \u00e4n de " + most
                              + L" byte som ett filnamn kan ha."
                        : L"The name of " + shown + L" is " + bytes + L" bytes long: longer than the " + most
                              + L" bytes a file name can have.";
                    const auto box = std::find_if(boxes.begin(), boxes.end(),
                                                  [&](const std::wstring& b) { return b.find(said) != std::wstring::npos; });
                    ASSERT_NE(box, boxes.end()) << platform::wideToUtf8(said);
                    boxes.erase(box);
                }
                // Nothing else is said but that the NC program was made, and that its
                // simulator definition is not: pellor looks for the machining library
                // beside the program that runs, which a test's program folder is not.
                std::erase_if(boxes, [](const std::wstring& b) {
                    return b.rfind(L"NC program Created.", 0) == 0 || b.find(L"libpellor.so") != std::wstring::npos;
                });
                EXPECT_TRUE(boxes.empty()) << platform::wideToUtf8(boxes.front());
                EXPECT_EQ(entries(out), saved);
            }
        }
    }
    // Opened, the same name is said the same way.
    platform::setSystemTextLanguage("C");
    const std::string tooLong = out + "/" + NameOf(limit + 1, "e", ".vrl5");
    hook.clear();
    EXPECT_FALSE(doc.OnOpenDocument(tooLong));
    ASSERT_EQ(hook.boxTexts().size(), 1u);
    EXPECT_NE(hook.boxTexts()[0].find(L"The name of " + platform::utf8ToWide(tooLong) + L" is "
                                      + std::to_wstring(limit + 1) + L" bytes long"),
              std::wstring::npos)
        << platform::wideToUtf8(hook.boxTexts()[0]);
}
