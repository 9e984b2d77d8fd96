// Times what the catalogue costs at start-up: loading the data, building the
// four menus and creating every description page window.
//   QT_QPA_PLATFORM=offscreen catalogue-bench [data files ...]
// Without files it times the shipped catalogue.
#include "catalogue/Catalogue.h"
#include "core/Failure.h"
#include "core/WindowRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTextStream>

using namespace catalogue;

// Each stage is timed on its own, and the results are printed only after the last stage, so
// console output is not part of any figure.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    try {
        QElapsedTimer timer;
        timer.start();
        const QStringList files = app.arguments().mid(1);
        const Catalogue loaded = files.isEmpty() ? Catalogue() : Catalogue::fromFiles(files);
        // With files, `c` refers to `loaded`, which lives to the end of the try block and so
        // outlasts the menus and windows built from it.
        const Catalogue &c = files.isEmpty() ? Catalogue::shipped() : loaded;
        const qint64 load = timer.nsecsElapsed();

        QMenu imports, events, variables, befehle;
        // Restarting here leaves the construction of the four empty menus out of the figure; the
        // registry below is treated the same way.
        timer.restart();
        populateMenus(c, &imports, &events, &variables, &befehle, [](const QString &) {});
        const qint64 menus = timer.nsecsElapsed();

        WindowRegistry registry;
        timer.restart();
        registerPages(registry, c, [](const QString &) {});
        registry.createAll();
        const qint64 pages = timer.nsecsElapsed();

        int nodes = 0;
        // A named std::function lets the lambda call itself. Submenus count as well as leaves: a
        // top menu with two leaves adds 3.
        std::function<void(const Node &)> count = [&](const Node &n) {
            ++nodes;
            for (const Node &child : n.children)
                count(child);
        };
        for (const Node &top : c.topMenus())
            count(top);

        out << "nodes " << nodes << ", pages " << c.pages().size() << '\n';
        // Dividing by a floating-point value keeps the fraction: 1500000 ns prints as 1.5 ms.
        out << "load data        " << load / 1000000.0 << " ms\n";
        out << "populate menus   " << menus / 1000000.0 << " ms\n";
        out << "create pages     " << pages / 1000000.0 << " ms\n";
    } catch (const Failure &f) {
        QTextStream(stderr) << f.message() << '\n';
        return 1;
    }
    return 0;
}
