#pragma once
// A sandbox for the main program's window tests on Qt's offscreen platform:
// settings, registry store, temporary and program folders in a fresh folder,
// the installation's language file, scripted message boxes.

#include <gtest/gtest.h>

#include "Steps.h"

#include "document/AppProfile.h"
#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "document/DocumentFrame.h"
#include "model/CMMDisplay.h"
#include "platform/MessageHook.h"
#include "platform/ProgramFolder.h"
#include "shared/SettingsFile.h"
#include "platform/qt/ModalActivation.h"
#include "shared/LangText.h"

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QPixmapCache>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace shelltest {

inline QApplication& qtApp()
{
    static int argc = 1;
    static char name[] = "shell_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (!std::getenv("QT_QPA_PLATFORM"))
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// A stroke font of two letters, "A" and "B", drawn with lines.
inline std::string lineFont()
{
    std::string f = "35 32\n0 6 space\n";
    for (int c = 33; c < 65; ++c)
        f += "-1\n";
    f += "3 8 A 0 0 0 1 4 10 1 8 0\n";
    f += "4 6 B 0 0 0 1 0 10 1 6 10 1 6 0\n";
    return f;
}

// The selection as a click and Ctrl+clicks leave it: the first object the
// view's current one, the others co-selected, the frame's count of them.
inline void markSelected(CTarnvik4View& view, DocumentFrame& frame, std::initializer_list<TextObject*> objects)
{
    bool first = true;
    for (TextObject* o : objects) {
        o->selected = 1;
        o->groupSelected = first ? 0 : 1;
        if (first)
            view.m_currentObject = o;
        first = false;
    }
    frame.SetSelectionCount(static_cast<int>(objects.size()));
}

class ShellEnv : public ::testing::Test {
protected:
    // The sandbox is in place before the members of a fixture built on this
    // one are made, and it goes after they are gone, with whatever they
    // wrote.
    ShellEnv()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tvshell-XXXXXX").string();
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
    ~ShellEnv() override
    {
        AppProfile::SetStoreFile("");
        platform::setProgramFolderForTests("");
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    void SetUp() override
    {
        qtApp();
        // Qt's caches of font engines and pixmaps live as long as the process
        // and, once earlier tests have filled them, tidy themselves on timers
        // of their own: each test starts with them empty, as a program does.
        QFont::cleanup();
        QPixmapCache::clear();
        theDisplay = CMMDisplay(); // the display's mapping and grid as a new run finds them
        // The pointer off every window: where an earlier test left it, a move
        // of this one to the same place would be no move.
        QCursor::setPos(QPoint(-1000, -1000));
        // As in the program, whether or not a test started it.
        platform::returnActivationAfterModalDialogs();
        CTarnvik4Doc::SetUnitDialogRunner(nullptr);
    }

    void TearDown() override
    {
        // Nothing the test set going is left for the next one: its steps have
        // run, and no mouse button stays down in QTest's record of them (a
        // move would be a drag then).
        settle();
        if (QTestPrivate::qtestMouseButtons != Qt::NoButton) {
            ADD_FAILURE() << "the test left a mouse button pressed";
            QTestPrivate::qtestMouseButtons = Qt::NoButton;
        }
        CTarnvik4Doc::SetUnitDialogRunner(nullptr);
    }

    // Every later start finds the unit chosen.
    void millimetres() { CTarnvik4Doc::SetUnitDialogRunner([](int* c) { *c = 1; return platform::IDOK; }); }

    std::string root;
    std::string programDir;
    platform::ScriptedMessageHook hook;
};

} // namespace shelltest
