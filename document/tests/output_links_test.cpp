// Every output of the document follows a symbolic link the user keeps at its
// path as the stores do: the link's target gets the new contents and the link
// stays a link. Another user's link, or one that leads nowhere, is refused
// with its reason, and nothing is written anywhere.

#include "DocTestEnv.h"

#include "model/StdText.h"
#include "platform/TextCodec.h"

#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using doctest::readBytes;

namespace {

// The longest text the post-processor hands back.
constexpr std::size_t kPostTextMax = 239;

std::string bytesSeen(const std::string& bytes)
{
    return std::to_string(bytes.size()) + " bytes #" + std::to_string(std::hash<std::string>{}(bytes));
}

class OutputLinks : public doctest::DocEnv {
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
        DocEnv::TearDown();
    }
    void addText(CTarnvik4Doc& doc, const char* text)
    {
        auto std = std::make_unique<StdText>(*doc.StrokeFonts().front(), text, &doc.m_defaultParams);
        std->MoveTo(10.0, 10.0 + 12 * doc.GetObjectCount());
        std->SetSize(40.0, 10.0);
        doc.AddObject(std::move(std));
    }
    // The entries of a folder: a link as "-> its target", a file by its size and a hash of its bytes.
    static std::map<std::string, std::string> entries(const std::string& folder)
    {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string path = entry.path().string();
            found[entry.path().filename().string()]
                = fs::is_symlink(fs::symlink_status(path)) ? "-> " + fs::read_symlink(path).string() : bytesSeen(readBytes(path));
        }
        return found;
    }
};

} // namespace

TEST_F(OutputLinks, EveryOutputWritesThroughTheUsersLinkAndRefusesAnotherUsersLink)
{
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    addText(doc, "AB");
    // The document opened again through the link is the one saved, changed.
    const std::string docBefore = root + "/doc-before.vrl5";
    ASSERT_TRUE(doc.OnSaveDocument(docBefore));

    const std::string real = root + "/real";
    const struct {
        const char* name;
        std::vector<std::string> files; // every file the output writes, named as beside the path chosen
        std::function<void(const std::string& folder)> open; // before the link is another user's
        std::function<void(const std::string& folder)> run;
    } outputs[] = {
        {"the document saved",
         {"doc.vrl5"},
         [&](const std::string& folder) {
             // Opened through the link; one that leads nowhere cannot be opened, so the
             // document is opened from its copy and given the link's path.
             const std::string path = folder + "/doc.vrl5";
             if (!doc.OnOpenDocument(path)) {
                 ASSERT_TRUE(doc.OnOpenDocument(docBefore));
                 doc.SetPathName(path);
             }
         },
         [&](const std::string&) {
             addText(doc, "CD");
             doc.OnFileSave();
         }},
        {"the DXF export",
         {"plate.dxf"},
         nullptr,
         [&](const std::string& folder) {
             hook.answerFileDialogs({folder + "/plate.dxf"});
             doc.ExportDxf();
         }},
        {"the drawing and its machining file",
         {"plate.rit", "plate.bea"},
         nullptr,
         [&](const std::string& folder) {
             hook.answerFileDialogs({folder + "/plate.rit"});
             doc.SaveDrawing();
         }},
        {"the NC program of Create NC",
         {"plate.nc"},
         nullptr,
         [&](const std::string& folder) {
             answerCreateNcWithFanuc();
             hook.answerFileDialogs({folder + "/plate.nc"});
             doc.CreateNC();
         }},
    };
    enum class Link { AtTheFile, AtTheFolder, AnotherUsers, Dangling };
    const struct {
        const char* name;
        Link link;
        const char* refusal; // in the box of a refused link; null when written through
    } links[] = {
        {"the user's link at the file", Link::AtTheFile, nullptr},
        {"the user's link at its folder", Link::AtTheFolder, nullptr},
        {"another user's link", Link::AnotherUsers, "belongs to another user."},
        {"a link to nothing", Link::Dangling, "which cannot be used"},
    };
    for (const auto& o : outputs) {
        SCOPED_TRACE(o.name);
        for (const auto& l : links) {
            SCOPED_TRACE(l.name);
            fs::remove_all(real);
            fs::remove_all(root + "/out");
            fs::create_directories(real);
            fs::create_directories(root + "/out");
            for (const std::string& file : o.files) {
                if (l.link == Link::Dangling)
                    continue;
                if (file == "doc.vrl5")
                    fs::copy_file(docBefore, real + "/" + file);
                else
                    doctest::writeBytes(real + "/" + file, "the file before");
            }
            std::string folder = root + "/out";
            if (l.link == Link::AtTheFolder) {
                folder = root + "/outlink";
                fs::remove(folder);
                fs::create_directory_symlink(real, folder);
            } else {
                for (const std::string& file : o.files) {
                    const std::string link = folder + "/" + file;
                    fs::create_symlink(real + "/" + (l.link == Link::Dangling ? "gone-" : "") + file, link);
                }
            }
            if (o.open)
                o.open(folder);
            if (l.link == Link::AnotherUsers) {
                for (const std::string& file : o.files)
                    ASSERT_EQ(::lchown((folder + "/" + file).c_str(), 65534, 65534), 0);
            }
            const auto realBefore = entries(real);
            const auto outBefore = entries(root + "/out");
            hook.clear();
            o.run(folder);

            const auto boxes = hook.boxTexts();
            if (l.refusal) {
                bool said = false;
                for (const std::wstring& box : boxes) {
                    said = said || box.find(platform::utf8ToWide(l.refusal)) != std::wstring::npos;
                    // The post-processor's text comes cut at its bound when the temporary folder is
                    // long: what stays is the start of the text naming the file and its link's reason.
                    const std::size_t end = box.find(L"\nError occurred during post processing.");
                    const std::size_t quote = box.find(L'\'');
                    if (end == kPostTextMax && quote < end) {
                        const std::wstring path = platform::utf8ToWide(folder + "/" + o.files.front());
                        const std::wstring named = path + L"' !\n" + path + L" ";
                        const std::wstring kept = box.substr(quote + 1, end - quote - 1);
                        said = said || kept.starts_with(named) || named.starts_with(kept);
                    }
                }
                EXPECT_TRUE(said) << (boxes.empty() ? "no box" : platform::wideToUtf8(boxes.back()));
                EXPECT_EQ(entries(real), realBefore) << "something was written";
                EXPECT_EQ(entries(root + "/out"), outBefore) << "a link was replaced, or a file left beside it";
                continue;
            }
            for (const std::string& file : o.files) {
                SCOPED_TRACE(file);
                EXPECT_TRUE(fs::is_symlink(fs::symlink_status(l.link == Link::AtTheFolder ? folder : folder + "/" + file)));
                const std::string written = readBytes(real + "/" + file);
                EXPECT_NE(bytesSeen(written), realBefore.at(file)) << "the link's target was not written";
                EXPECT_FALSE(written.empty());
            }
            EXPECT_EQ(entries(real).size(), o.files.size()) << "a file was left beside the targets";
            EXPECT_EQ(entries(root + "/out"), outBefore);
        }
    }
    // The document saved through the link is the one changed: its new text is there.
    fs::remove_all(root + "/out");
    fs::create_directories(root + "/out");
    fs::remove_all(real);
    fs::create_directories(real);
    fs::copy_file(docBefore, real + "/doc.vrl5");
    fs::create_symlink(real + "/doc.vrl5", root + "/out/doc.vrl5");
    outputs[0].open(root + "/out");
    outputs[0].run(root + "/out");
    auto q = start();
    ASSERT_TRUE(q->doc->OnOpenDocument(real + "/doc.vrl5"));
    EXPECT_EQ(q->doc->GetObjectCount(), doc.GetObjectCount());
}
