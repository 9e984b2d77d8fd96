#include "BenchClock.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "core/Application.h"

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // as the program does
    VeltranoApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    Program program;
    program.start();
    benchclock::reportWhenShown(program.mainWindow());
    return app.exec();
}
