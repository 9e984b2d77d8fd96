/*
 * Starts the full program and hands its main window to the start-up clock before entering the
 * event loop.
 */
#include "BenchClock.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "core/Application.h"

int main(int argc, char **argv)
{
    const auto app = createApplication(argc, argv);
    Program program;
    program.start();
    benchclock::reportWhenShown(program.mainWindow());
    return app->exec();
}
