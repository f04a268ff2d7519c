#include "platform/ReplacingFile.h"
#include "platform/qt/QtText.h"
#include "shell/CTarnvik4App.h"

#include <QApplication>

#include <cstring>
#include <string>
#include <vector>

// The main program: the application object starts the run, Qt's event loop
// carries it, and the application object ends it.
int main(int argc, char** argv)
{
    // Qt takes its own options only before a "--": what follows are paths,
    // also one that looks like an option of Qt's.
    int qtArgc = 1;
    while (qtArgc < argc && std::strcmp(argv[qtArgc], "--") != 0)
        ++qtArgc;
    const std::vector<std::string> paths(argv + qtArgc, argv + argc);
    QApplication qapp(qtArgc, argv);
    // A run ended from outside leaves no half-written file beside an output or a store.
    platform::removeWriteFilesOnSignals();
    platform::installSystemTranslations();
    CTarnvik4App app;
    app.InstallQtMessageHook();
    std::vector<std::string> arguments(argv, argv + qtArgc);
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    if (!app.InitInstance(arguments))
        return 1;
    const int result = QApplication::exec();
    app.ExitInstance();
    return result;
}
