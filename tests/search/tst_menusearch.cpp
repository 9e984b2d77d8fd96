#include "core/MenuCommand.h"
#include "search/MainMenuSearch.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <memory>

namespace {

// A small menu bar with the shapes the search has to get right: accelerator
// marks, items without a handler, separators, a hyphen in a caption,
// disabled and hidden items and a top-level item that is itself a command.
struct Fixture {
    QMenuBar bar;
    int textSuche = 0, windowsSuche = 0;
    QAction *windowsSucheItem = nullptr;

    Fixture()
    {
        QMenu *datei = bar.addMenu(QStringLiteral("Da&tei"));
        menucommand::add(datei, QStringLiteral("&Neu"), [] {});
        datei->addAction(QStringLiteral("Öffnen")); // no handler
        datei->addSeparator();
        menucommand::add(datei, QStringLiteral("Beenden"), [] {});

        QMenu *sonstiges = bar.addMenu(QStringLiteral("Sonstiges"));
        QMenu *suche = sonstiges->addMenu(QStringLiteral("Suche"));
        menucommand::add(suche, QStringLiteral("Text Suche"), [this] { ++textSuche; });
        windowsSucheItem = menucommand::add(suche, QStringLiteral("Windows Suche"), [this] { ++windowsSuche; });
        windowsSucheItem->setEnabled(false);
        menucommand::add(sonstiges, QStringLiteral("Autosave"), [] {})->setVisible(false);

        QMenu *variablen = bar.addMenu(QStringLiteral("Event Variablen"));
        QMenu *hurt = variablen->addMenu(QStringLiteral("player_hurt"));
        menucommand::add(hurt->addMenu(QStringLiteral("x-pos")), QStringLiteral("Variable adden"), [] {});
        menucommand::add(hurt->addMenu(QStringLiteral("userid")), QStringLiteral("Variable adden"), [] {});
        variablen->addSeparator();

        menucommand::bind(bar.addAction(QStringLiteral("Kontakt")), [] {});
    }
};

QStringList paths(const TMainMenuSearchResults &results)
{
    QStringList out;
    for (int i = 0; i < results.count(); ++i)
        out << results[i]->Path;
    return out;
}

} // namespace

class TestMenuSearch : public QObject
{
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void emptyTextOrNoMenuKeepsResults();
    void clickHandlerRunsDisabledItemAsAtSearchTime();
};

void TestMenuSearch::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    const QString text = QStringLiteral("Sonstiges > Suche > Text Suche");
    const QString windows = QStringLiteral("Sonstiges > Suche > Windows Suche");

    // The heading matches and is no result; "Text Suche" matches on its own
    // and through the heading and comes once; disabled items count.
    QTest::newRow("heading matches, children are the results") << "Suche" << QStringList{text, windows};
    QTest::newRow("case-sensitive") << "suche" << QStringList{};
    // Depth first, each item before its children; hidden items count.
    QTest::newRow("whole subtree in menu order")
        << "Sonstiges" << QStringList{text, windows, QStringLiteral("Sonstiges > Autosave")};
    QTest::newRow("separators are never results")
        << "-" << QStringList{QStringLiteral("Event Variablen > player_hurt > x-pos > Variable adden")};
    // The mark is part of the caption when matching and gone from the path;
    // "Öffnen" has no handler.
    QTest::newRow("text across the mark") << "Dat" << QStringList{};
    QTest::newRow("text with the mark")
        << "Da&t" << QStringList{QStringLiteral("Datei > Neu"), QStringLiteral("Datei > Beenden")};
    QTest::newRow("item without handler, searched for itself") << "Öffnen" << QStringList{};
    QTest::newRow("top-level command") << "Kontakt" << QStringList{QStringLiteral("Kontakt")};
    QTest::newRow("blank")
        << " "
        << QStringList{text, windows, QStringLiteral("Event Variablen > player_hurt > x-pos > Variable adden"),
                       QStringLiteral("Event Variablen > player_hurt > userid > Variable adden")};
    QTest::newRow("no trimming") << "Suche " << QStringList{};
}

void TestMenuSearch::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    Fixture f;
    TMainMenuSearch search;
    search.MainMenu = &f.bar;
    search.Search(text);
    QCOMPARE(paths(search.Results()), expected);
    for (int i = 0; i < search.Results().count(); ++i) {
        const TMainMenuSearchResult *r = search.Results()[i];
        QVERIFY(r->ClickHandler);
        QVERIFY(r->MenuItem && !r->MenuItem->isSeparator() && !r->MenuItem->menu());
    }
}

void TestMenuSearch::emptyTextOrNoMenuKeepsResults()
{
    auto f = std::make_unique<Fixture>();
    TMainMenuSearch search;
    search.MainMenu = &f->bar;
    search.Search(QStringLiteral("Suche"));
    QCOMPARE(search.Results().count(), 2);

    search.Search(QString());
    QCOMPARE(search.Results().count(), 2);

    f.reset(); // the menu bar goes away under the search
    QVERIFY(!search.MainMenu);
    search.Search(QStringLiteral("Kontakt"));
    QCOMPARE(paths(search.Results()),
             (QStringList{"Sonstiges > Suche > Text Suche", "Sonstiges > Suche > Windows Suche"}));
}

void TestMenuSearch::clickHandlerRunsDisabledItemAsAtSearchTime()
{
    Fixture f;
    TMainMenuSearch search;
    search.MainMenu = &f.bar;
    search.Search(QStringLiteral("Windows"));
    QCOMPARE(search.Results().count(), 1);
    const TMainMenuSearchResult *found = search.Results()[0];
    QCOMPARE(found->MenuItem, f.windowsSucheItem);

    // The disabled action ignores trigger(); the kept handler still runs.
    f.windowsSucheItem->trigger();
    QCOMPARE(f.windowsSuche, 0);
    found->ClickHandler();
    QCOMPARE(f.windowsSuche, 1);

    // Rebinding the item later does not change what the result runs.
    menucommand::bind(f.windowsSucheItem, [&f] { ++f.textSuche; });
    found->ClickHandler();
    QCOMPARE(f.windowsSuche, 2);
    QCOMPARE(f.textSuche, 0);
}

QTEST_MAIN(TestMenuSearch)
#include "tst_menusearch.moc"
