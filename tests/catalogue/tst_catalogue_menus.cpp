/*
 * Checks the menus built from a catalogue: when items come into being, which of them carry a click
 * handler, and what running a handler inserts or opens. The tests fill local QMenu objects through
 * populateMenus and record inserted text in a callback. Since items are created lazily, the
 * tree-walking helpers call menucommand::complete before they read a menu's actions. Opening a
 * page goes through the WindowRegistry instance, which has to be set before such a handler runs.
 */
#include "catalogue/Catalogue.h"
#include "core/MenuCommand.h"
#include "core/WindowRegistry.h"

#include "Fixture.h"

#include <QMenu>
#include <QtTest>

using namespace catalogue;

namespace {

// Returns the actions without a submenu, depth first and in menu order. Without the complete()
// call a menu that was never opened would look empty and its items would escape the checks.
QList<QAction *> leaves(QMenu *menu)
{
    menucommand::complete(menu);
    QList<QAction *> out;
    for (QAction *a : menu->actions()) {
        if (a->menu())
            out << leaves(a->menu());
        else
            out << a;
    }
    return out;
}

// Matches one caption per level and hands the rest of the path to the submenu. The first action
// with a matching caption decides: if the path fails below it, later siblings with the same
// caption are not tried. `path` must not be empty, because first() needs an element.
QAction *find(QMenu *menu, const QStringList &path)
{
    menucommand::complete(menu);
    for (QAction *a : menu->actions()) {
        if (a->text() != path.first())
            continue;
        if (path.size() == 1)
            return a;
        return a->menu() ? find(a->menu(), path.mid(1)) : nullptr;
    }
    return nullptr;
}

// Calls the stored handler directly instead of triggering the action. A failing QVERIFY returns
// from this helper alone, so a missing item is reported with its path and the caller then
// continues.
void run(QMenu *menu, const QStringList &path)
{
    QAction *a = find(menu, path);
    QVERIFY2(a, qPrintable(path.join(" > ")));
    const menucommand::Handler h = menucommand::handler(a);
    QVERIFY(h);
    h();
}

} // namespace

class CatalogueMenusTest : public QObject
{
    Q_OBJECT

private slots:
    void treeBecomesPlainMenus()
    {
        QMenu imports, events, variables, befehle;
        populateMenus(Catalogue::shipped(), &imports, &events, &variables, &befehle, [](const QString &) {});

        // Items are made when their menu first opens.
        QVERIFY(imports.actions().isEmpty());
        // Emitting the signal by hand fills the menu as opening it would, without a popup on the
        // screen.
        emit imports.aboutToShow();
        QCOMPARE(imports.actions().size(), 37);
        // Opening fills one level: the entry already has its submenu, but that is still empty
        // until complete() runs.
        QVERIFY(imports.actions().first()->menu()->actions().isEmpty());
        menucommand::complete(&imports);
        emit imports.aboutToShow(); // a second opening adds nothing
        QCOMPARE(imports.actions().size(), 37);
        for (QAction *entry : imports.actions()) {
            QVERIFY(entry->menu());
            QCOMPARE(entry->menu()->actions().size(), 2);
        }
        // Opening a submenu runs nothing.
        QVERIFY(!menucommand::handler(imports.actions().first()));
        // Only placeholder and information items are without a click action.
        const QStringList doNothing = {"Keine Beschreibung vorhanden", "Keine Beschreibug vorhanden",
                                       "Zur Zeit nicht Verfügbar", "KEINE VARIABLEN!!!",
                                       "Zurzeit nicht Verfügbar"};
        // The caption check limits which items may lack a handler, the total limits how many. An
        // item that lost its handler but has a listed caption would pass the first and change the
        // second.
        int withoutAction = 0;
        for (QMenu *menu : {&imports, &events, &variables, &befehle}) {
            for (QAction *a : leaves(menu)) {
                if (!menucommand::handler(a)) {
                    QVERIFY2(doNothing.contains(a->text()), qPrintable(a->text()));
                    ++withoutAction;
                }
                QVERIFY(a->isEnabled() && a->isVisible());
                QVERIFY(a->shortcut().isEmpty());
                QVERIFY(a->icon().isNull());
                QVERIFY(!a->isCheckable());
                QVERIFY(a->statusTip().isEmpty());
            }
        }
        QCOMPARE(withoutAction, 35);
    }

    // The 37 "Import adden" items share a caption and each inserts its own line.
    void sameCaptionOwnAction()
    {
        QStringList inserted;
        QMenu imports;
        populateMenus(Catalogue::shipped(), &imports, nullptr, nullptr, nullptr,
                      [&](const QString &s) { inserted << s; });
        // Running the first item twice shows that a handler can be used again; the third run takes
        // the same caption under another parent and must give that parent's line.
        run(&imports, {"Import Es", "Import adden"});
        run(&imports, {"Import Es", "Import adden"});
        run(&imports, {"import os.path", "Import adden"});
        QCOMPARE(inserted, QStringList({"import es\r", "import es\r", "import os.path\r"}));
    }

    void sameCaptionInTwoCategoriesOpensItsOwnPage()
    {
        Fixture fixture;
        fixture.add("pages.json", R"({"pages": [
          {"id": 421, "category": "command", "title": "meinpopup.delete", "template": "name", "body": []},
          {"id": 437, "category": "command", "title": "meinpopup.delete", "template": "name", "body": []}]})");
        fixture.add("befehle.json", R"({"menu": "Befehle", "position": 1, "nodes": [
          {"caption": "Popuplib", "children": [{"caption": "meinpopup.delete", "children": [
            {"caption": "Beschreibung", "open": 421, "mode": "modeless"},
            {"caption": "Modul adden", "insert": "meinpopup.delete()\r"}]}]},
          {"caption": "Easymenü", "children": [{"caption": "meinpopup.delete", "children": [
            {"caption": "Beschreibung", "open": 437, "mode": "modeless"},
            {"caption": "Modul adden", "insert": "meinmenu.delete()\r"}]},
            {"caption": "Keine Beschreibung vorhanden"}]}]})");
        const Catalogue c = Catalogue::fromFiles(fixture.paths());

        WindowRegistry registry;
        // The menu is not given this registry, so it has to be the instance before "Beschreibung"
        // runs. Bare widgets are enough, as just their visibility is checked.
        WindowRegistry::setInstance(&registry);
        registry.add(421, [] { return new QWidget; });
        registry.add(437, [] { return new QWidget; });
        registry.createAll();

        QStringList inserted;
        QMenu befehle;
        populateMenus(c, nullptr, nullptr, nullptr, &befehle, [&](const QString &s) { inserted << s; });

        // Resolves Easymenü, then meinpopup.delete, then the item with "open": 437. A lookup by
        // title could just as well land on 421, which has the same title.
        run(&befehle, {"Easymenü", "meinpopup.delete", "Beschreibung"});
        QVERIFY(registry.window(437)->isVisible());
        QVERIFY(!registry.window(421)->isVisible());
        run(&befehle, {"Popuplib", "meinpopup.delete", "Modul adden"});
        run(&befehle, {"Easymenü", "meinpopup.delete", "Modul adden"});
        QCOMPARE(inserted, QStringList({"meinpopup.delete()\r", "meinmenu.delete()\r"}));

        // A placeholder has no click action: choosing it only closes the menu.
        QAction *placeholder = find(&befehle, {"Easymenü", "Keine Beschreibung vorhanden"});
        QVERIFY(placeholder);
        QVERIFY(!menucommand::handler(placeholder));
        // Uses trigger() because run() would fail on an item without a handler.
        placeholder->trigger();
        QCOMPARE(inserted.size(), 2);
        QVERIFY(!registry.window(421)->isVisible());
        // The registry is a local object, so the instance pointer must be cleared before it goes
        // out of scope.
        WindowRegistry::setInstance(nullptr);
    }
};

QTEST_MAIN(CatalogueMenusTest)
#include "tst_catalogue_menus.moc"
