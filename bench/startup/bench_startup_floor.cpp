/*
 * Shows a plain maximized window with a one-item menu and an empty QsciScintilla, timed by the
 * same clock as the full program for comparison.
 */
#include "BenchClock.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Datei"))->addAction(QStringLiteral("Beenden"));
    window.setCentralWidget(new QsciScintilla(&window));
    window.showMaximized();
    benchclock::reportWhenShown(&window);
    return app.exec();
}
