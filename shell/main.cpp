#include "platform/qt/QtText.h"
#include "shell/CTarnvik4App.h"

#include <QApplication>

#include <string>
#include <vector>

// The main program: the application object starts the run, Qt's event loop
// carries it, and the application object ends it.
int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    platform::installSystemTranslations();
    CTarnvik4App app;
    app.InstallQtMessageHook();
    std::vector<std::string> arguments(argv, argv + argc);
    if (!app.InitInstance(arguments))
        return 1;
    const int result = QApplication::exec();
    app.ExitInstance();
    return result;
}
