#pragma once
// A sandbox for the document's tests: settings, registry store, temporary
// folder and program folder in a fresh folder, the language file of the
// installation, scripted message boxes, a recording main frame.

#include <gtest/gtest.h>

#include "document/AppProfile.h"
#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "document/DocumentFrame.h"
#include "model/CMMDisplay.h"
#include "platform/MessageHook.h"
#include "platform/ProgramFolder.h"
#include "platform/TextCodec.h"
#include "shared/SettingsFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace doctest {

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class RecordingFrame : public DocumentFrame {
public:
    void SetFrameTitle(const std::wstring& t) override { title = t; }
    void UpdateCamParamPane(TextObject*) override { ++camFills; }
    void UpdatePropertiesPane(TextObject*) override { ++propFills; }
    void FillPropertiesFontList(CTarnvik4Doc&) override { ++fontFills; }
    platform::RibbonEdits* Ribbon() override { return nullptr; }
    void UpdateLanguageTexts() override { ++languageRefreshes; }
    void SetStatusPosition(double, double) override {}
    void InvalidateView() override { ++invalidations; }

    std::wstring title;
    int camFills = 0, propFills = 0, fontFills = 0, languageRefreshes = 0, invalidations = 0;
};

class DocEnv : public ::testing::Test {
protected:
    // The sandbox is in place before the members of a fixture built on this
    // one are made (a view reads the settings as it is made), and it goes
    // after they are gone, with whatever they wrote.
    DocEnv()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tvdoc-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a sandbox in " + pattern + ": " + std::strerror(errno));
        root = pattern;
        programDir = root + "/program";
        std::filesystem::create_directories(programDir + "/FONTS");
        std::filesystem::create_directories(root + "/common");
        ::setenv("TARNVIK_USER_APPDATA", (root + "/user").c_str(), 1);
        ::setenv("TARNVIK_COMMON_APPDATA", (root + "/common").c_str(), 1);
        ::setenv("TARNVIK_USER_DATA", (root + "/userdata").c_str(), 1);
        ::setenv("TARNVIK_TMPDIR", root.c_str(), 1);
        std::filesystem::copy_file(std::string(TARNVIK_SOURCE_DIR) + "/data/language.ini",
                                   programDir + "/language.ini");
        platform::setProgramFolderForTests(programDir);
        AppProfile::SetStoreFile(root + "/registry.ini");
        // Each test is a run of its own.
        shared::BeginSettingsRun();
    }
    ~DocEnv() override
    {
        AppProfile::SetStoreFile("");
        platform::setProgramFolderForTests("");
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    void SetUp() override
    {
        theDisplay = CMMDisplay(); // the display's mapping and grid as a new run finds them
        CTarnvik4Doc::SetUnitDialogRunner(nullptr);
    }

    void TearDown() override { CTarnvik4Doc::SetUnitDialogRunner(nullptr); }

    void useStrokeFont()
    {
        std::filesystem::copy_file(std::string(TARNVIK_TEST_DATA) + "/FONTS/small.fnt", programDir + "/FONTS/small.fnt");
    }

    // The real post library and a definition in the program folder, as installed.
    void useRealPostLibrary()
    {
        std::filesystem::copy_file(std::string(TARNVIK_STAGE_DIR) + "/libzekpp.so", programDir + "/libzekpp.so");
        std::filesystem::create_directories(programDir + "/PP");
        std::filesystem::copy_file(std::string(TARNVIK_SOURCE_DIR) + "/data/PP/Fanuc_mm.fgf",
                                   programDir + "/PP/Fanuc_mm.fgf");
    }

    // Answers the unit question: IDOK with the choice, or IDCANCEL.
    void answerUnits(int result, int choice)
    {
        CTarnvik4Doc::SetUnitDialogRunner([this, result, choice](int* out) {
            ++unitQuestions;
            *out = choice;
            return result;
        });
    }

    // Create NC's dialog answered OK with a part of 100 x 50 x 2 and the definition
    // PP/Fanuc_mm.fgf of the program folder.
    void answerCreateNcWithFanuc()
    {
        CTarnvik4Doc::SetCreateNcDialogRunner([this](CreateNcDialogData& data) {
            data.partX = 100;
            data.partY = 50;
            data.partZ = 2;
            data.chosenPostFolder = platform::utf8ToWide(programDir + "/PP");
            data.chosenPostFileName = L"Fanuc_mm.fgf";
            return platform::IDOK;
        });
    }

    // Document, view and frame wired as the program wires them.
    struct Program {
        std::unique_ptr<CTarnvik4Doc> doc;
        CTarnvik4View view;
        RecordingFrame frame;
    };
    std::unique_ptr<Program> start()
    {
        auto p = std::make_unique<Program>();
        p->doc = std::make_unique<CTarnvik4Doc>();
        p->view.AttachDocument(p->doc.get());
        p->view.AttachFrame(&p->frame);
        p->doc->AttachView(&p->view);
        p->doc->AttachFrame(&p->frame);
        p->view.OnSize(800, 600);
        p->doc->OnNewDocument();
        return p;
    }

    std::string settingsText()
    {
        std::string file;
        shared::SettingsFilePath(1, file);
        const std::string bytes = readBytes(file);
        std::string ascii;
        for (size_t i = 0; i < bytes.size(); i += 2)
            ascii += bytes[i];
        return ascii;
    }

    std::string root;
    std::string programDir;
    int unitQuestions = 0;
    platform::ScriptedMessageHook hook;
};

} // namespace doctest
