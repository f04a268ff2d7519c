#include <QApplication>
#include <QMainWindow>

// The main program. The application object, frame, document and view land with the main program;
// until then the program opens its main window and waits.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarnvik5"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
