#pragma once
// A document with its view in a sandbox of its own, for the targets that read
// files into the document.

#include "document/AppProfile.h"
#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "platform/MessageHook.h"
#include "platform/ProgramFolder.h"
#include "platform/fuzz/FuzzSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fuzzsupport {

class QuietHook : public platform::MessageHook {
public:
    int messageBox(const platform::MessageBoxRequest& request) override { return platform::defaultAnswer(request.flags); }
    std::optional<std::string> fileDialog(const platform::FileDialogRequest&) override { return std::nullopt; }
};

struct FuzzDocument {
    // The program folder is a folder of the sandbox, or the given one.
    explicit FuzzDocument(const char* name, const std::string& programFolder = {})
        : sandbox(name)
    {
        // The program folder of the sandbox holds a stroke font and the texts, as an installation does.
        std::filesystem::create_directories(sandbox.path("program/FONTS"));
        std::filesystem::copy_file(TARNVIK_SOURCE_DIR "/document/tests/data/FONTS/small.fnt",
                                   sandbox.path("program/FONTS/small.fnt"));
        std::filesystem::copy_file(TARNVIK_SOURCE_DIR "/data/language.ini", sandbox.path("program/language.ini"));
        platform::setProgramFolderForTests(programFolder.empty() ? sandbox.path("program") : programFolder);
        AppProfile::SetStoreFile(sandbox.path("registry.ini"));
        platform::setMessageHook(&hook);
        doc = std::make_unique<CTarnvik4Doc>();
        RequireRegistered({"TextMaterial", "StdText", "TrueTypeText", "CFontTecken", "CFontLines", "CMMDisplay",
                           "CRitData"});
        view.AttachDocument(doc.get());
        doc->AttachView(&view);
        view.OnSize(640, 480);
    }

    // The input as a file of the sandbox.
    std::string Write(const uint8_t* data, size_t size, const std::string& name)
    {
        const std::string file = sandbox.path(name);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return file;
    }

    // First member: made before the document and removed after it.
    Sandbox sandbox;
    QuietHook hook;
    std::unique_ptr<CTarnvik4Doc> doc;
    CTarnvik4View view;
};

} // namespace fuzzsupport
