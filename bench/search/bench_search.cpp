// Times the search bar over the complete menu bar of the started program:
// MainMenuSearch with a blank (it matches nearly every item), then filling and
// showing the result list up to its first paint.
#include "../Median.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "core/Application.h"
#include "core/MenuCommand.h"
#include "search/CommandSearchPanel.h"

#include <QElapsedTimer>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Recurses into submenus and counts only the actions at the ends: a submenu adds its own leaves
// instead of itself, so an empty one adds 0, while a separator counts as 1.
int leafCount(const QMenu *menu)
{
    int n = 0;
    for (const QAction *a : menu->actions())
        n += a->menu() ? leafCount(a->menu()) : 1;
    return n;
}

// Builds one catalogue entry as a submenu: the optional description item first, then the item
// named by `add`, so an entry has two leaves or one.
void addEntry(QMenu *menu, const QString &caption, const char *add, bool description)
{
    QMenu *entry = menu->addMenu(caption);
    if (description)
        menucommand::add(entry, QStringLiteral("Beschreibung"), [] {});
    const QString snippet = caption + QStringLiteral("(\"text\")\r");
    // The snippet is captured by value because the command outlives this call; reading its size
    // merely uses the capture.
    menucommand::add(entry, QString::fromLatin1(add), [snippet] { (void)snippet.size(); });
}

// Without the catalogue built in, the four menus get stand-in content of the
// catalogue's size and shape, so the figures stay comparable.
bool fillStandInCatalogue(TForm1 &form)
{
    // The catalogue menus make their items on first opening; make them now.
    for (QAction *top : form.menuBar()->actions()) {
        if (top->menu())
            menucommand::complete(top->menu());
    }
    // Content in either of these two menus counts as a built-in catalogue, and nothing is added.
    if (!form.menu({"Imports"})->isEmpty() || !form.menu({"Befehle"})->isEmpty())
        return false;
    for (int i = 0; i < 37; ++i)
        addEntry(form.menu({"Imports"}), QStringLiteral("import modul%1").arg(i), "Import adden", true);

    for (int c = 0, e = 0; c < 12; ++c) {
        QMenu *cat = form.menu({"Events"})->addMenu(QStringLiteral("Gruppe %1 Events").arg(c));
        // `e` runs on across the groups and the bound is cumulative, so integer division spreads
        // 71 events without loss: the first group ends at 71 / 12 = 5, the second at 142 / 12 =
        // 11, the last at 71.
        for (; e < (c + 1) * 71 / 12; ++e)
            addEntry(cat, QStringLiteral("event_%1").arg(e), "Event adden", true);
    }
    menucommand::add(form.menu({"Events"}), QStringLiteral("Anmerkung"), [] {});

    for (int c = 0, ev = 0, v = 0; c < 11; ++c) {
        QMenu *cat = form.menu({"Event Variablen"})->addMenu(QStringLiteral("Gruppe %1 Events").arg(c));
        for (; ev < (c + 1) * 69 / 11; ++ev) {
            QMenu *event = cat->addMenu(QStringLiteral("event_%1").arg(ev));
            // The same cumulative split on two levels: 69 events over 11 groups and 460 variables
            // over 69 events. The first event stops at 460 / 69 = 6 variables, the second at 920 /
            // 69 = 13, so it gets 7.
            for (; v < (ev + 1) * 460 / 69; ++v)
                addEntry(event, QStringLiteral("variable_%1").arg(v), "Variable adden", false);
        }
    }
    form.menu({"Event Variablen"})->addAction(QStringLiteral("KEINE VARIABLEN!!!"));

    // Four command categories and "Module" with 15 sub-categories.
    QList<QMenu *> targets;
    for (int c = 0; c < 4; ++c)
        targets << form.menu({"Befehle"})->addMenu(QStringLiteral("ESP Befehle Teil %1").arg(c + 1));
    QMenu *module = form.menu({"Befehle"})->addMenu(QStringLiteral("Module"));
    for (int m = 0; m < 15; ++m)
        targets << module->addMenu(QStringLiteral("Modul %1").arg(m));
    // Scales the index to the 19 targets: entries 0 to 20 go to the first (20 * 19 / 382 = 0),
    // entry 21 starts the second, and entry 381 lands in the last, index 18.
    for (int e = 0; e < 382; ++e)
        addEntry(targets[e * targets.size() / 382], QStringLiteral("es.befehl%1").arg(e), "Befehl adden", true);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    VeltranoApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    Program program;
    program.start();
    TForm1 &form = *program.mainWindow();
    const bool standIn = fillStandInCatalogue(form);
    form.showNormal();
    form.resize(1024, 768);
    QCoreApplication::processEvents();

    // Reuses the panel found under the form and builds one on the same widgets only when there is
    // none, so that two panels never drive one result list.
    auto *own = form.findChild<CommandSearchPanel *>();
    CommandSearchPanel &panel = own ? *own
                                    : *new CommandSearchPanel(form.menuBar(), form.edtCommandSearchValue,
                                                              form.btnCommandSearchStart, form.btnCommandSearchClose,
                                                              form.lstCommandSearchResults, &form);
    TMainMenuSearch &search = *panel.MainMenuSearch();
    QTreeWidget *list = form.lstCommandSearchResults;

    int items = 0;
    for (const QAction *top : form.menuBar()->actions())
        items += top->menu() ? leafCount(top->menu()) : 1;

    const QString blank = QStringLiteral(" ");
    constexpr int kRuns = 25;
    std::vector<double> searchMs, fillMs, clickMs;
    QElapsedTimer t;
    for (int i = 0; i < kRuns; ++i) {
        // Each run starts from an empty, hidden list; otherwise later runs would time a refill of
        // visible rows.
        list->clear();
        list->hide();
        t.start();
        search.Search(blank);
        searchMs.push_back(t.nsecsElapsed() / 1e6);

        t.start();
        panel.ShowSearchResults();
        // Layout and painting normally wait for the event loop. Activating the layout and calling
        // repaint() does both at once, inside the timed span.
        form.centralWidget()->layout()->activate();
        list->repaint();
        fillMs.push_back(t.nsecsElapsed() / 1e6);
        // Leftover events are handled outside the timing, so they don't weigh on the next
        // measurement.
        QCoreApplication::processEvents();

        // The whole "Suche Starten" as the user gets it: clear, search, fill, show.
        form.edtCommandSearchValue->setText(blank);
        // The clock starts after setText(), and the list still shows the results from above, so
        // the click has something to clear.
        t.start();
        panel.btnCommandSearchStartClick();
        form.centralWidget()->layout()->activate();
        list->repaint();
        clickMs.push_back(t.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
    }

    std::printf("search bar (median of %d, %s, %s):\n", kRuns, qPrintable(QGuiApplication::platformName()),
                standIn ? "stand-in catalogue of the shipped size" : "shipped catalogue");
    std::printf("  menu leaves      %8d, %d results for a blank\n", items, search.Results().count());
    std::printf("  search blank     %8.2f ms\n", median(searchMs));
    std::printf("  fill and show    %8.2f ms\n", median(fillMs));
    std::printf("  Suche Starten    %8.2f ms  (clear, search, fill, show)\n", median(clickMs));
    return 0;
}
