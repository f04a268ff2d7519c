// A document file of any content read into the document: never a crash,
// and the document keeps its workpiece at element 0.
#include "document/AppProfile.h"
#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "platform/MessageHook.h"
#include "platform/ProgramFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

class QuietHook : public platform::MessageHook {
public:
    int messageBox(const platform::MessageBoxRequest& request) override { return platform::defaultAnswer(request.flags); }
    std::optional<std::string> fileDialog(const platform::FileDialogRequest&) override { return std::nullopt; }
};

struct Sandbox {
    Sandbox()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tvdocfuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        ::setenv("TARNVIK_USER_APPDATA", (root + "/user").c_str(), 1);
        ::setenv("TARNVIK_COMMON_APPDATA", (root + "/common").c_str(), 1);
        ::setenv("TARNVIK_USER_DATA", (root + "/userdata").c_str(), 1);
        ::setenv("TARNVIK_TMPDIR", root.c_str(), 1);
        std::filesystem::create_directories(root + "/program");
        platform::setProgramFolderForTests(root + "/program");
        AppProfile::SetStoreFile(root + "/registry.ini");
        platform::setMessageHook(&hook);
        doc = std::make_unique<CTarnvik4Doc>();
        view.AttachDocument(doc.get());
        doc->AttachView(&view);
        view.OnSize(640, 480);
        file = root + "/input.vrl5";
    }
    QuietHook hook;
    std::string root;
    std::string file;
    std::unique_ptr<CTarnvik4Doc> doc;
    CTarnvik4View view;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Sandbox sandbox;
    {
        std::ofstream out(sandbox.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    sandbox.doc->OnOpenDocument(sandbox.file);
    if (sandbox.doc->GetObjectCount() < 1 || sandbox.doc->Objects().front()->kind != TextObject::KindMaterial)
        std::abort();
    return 0;
}
