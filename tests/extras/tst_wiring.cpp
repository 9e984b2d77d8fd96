/*
 * Triggers the five radio menu items with a recording opener in place of the real one and takes
 * the captured addresses apart, then builds the extras' windows through a registry and inspects
 * them. An item passes when it hands over one player page address whose single query value names a
 * stream. The windows have to come from registration followed by creation, and must exist without
 * being shown or raising a prompt.
 */
#include "ScriptedPrompts.h"

#include "core/WindowRegistry.h"
#include "extras/Extras.h"
#include "extras/Radio.h"

#include <QMenu>
#include <QUrlQuery>
#include <QtTest>

class TestWiring : public QObject
{
    Q_OBJECT
private slots:
    void radioPresetsOpenTheirPlayerPages();
    void windowsAreCreatedOnceAndHidden();
};

namespace {

bool onExampleDomain(const QString &host)
{
    // The name must start the host or follow a dot: "radio.example.org" matches, "myexample.org"
    // does not. The optional port is for stream hosts cut from plain text, such as
    // "example.org:8000".
    static const QRegularExpression example(QStringLiteral("(^|\\.)example\\.(org|net|com)(:\\d+)?$"));
    return example.match(host).hasMatch();
}

} // namespace

void TestWiring::radioPresetsOpenTheirPlayerPages()
{
    QList<QUrl> opened;
    radio::setUrlOpener([&](const QUrl &url) { opened << url; });

    QMenu menu;
    fillRadioMenu(&menu);
    const QList<QAction *> items = menu.actions();
    QCOMPARE(items.size(), 5);

    QSet<QString> captions;
    QSet<QUrl> addresses;
    for (QAction *item : items) {
        opened.clear();
        item->trigger();
        QCOMPARE(opened.size(), 1);
        const QUrl url = opened.first();
        QVERIFY2(url.isValid(), qPrintable(url.toString()));
        QVERIFY(url.scheme() == "http" || url.scheme() == "https");
        QVERIFY2(onExampleDomain(url.host()), qPrintable(url.host()));
        QCOMPARE(url.path(), QString("/wmplayer.php"));

        const QUrlQuery query(url);
        QCOMPARE(query.queryItems().size(), 1);
        const QString stream = query.queryItemValue("Stream", QUrl::FullyDecoded);
        QVERIFY2(stream.endsWith("/listen.asx"), qPrintable(stream));
        // Cutting the 11 characters of "/listen.asx" from "radio.example.org:8000/listen.asx"
        // leaves "radio.example.org:8000"; a slash still left would mean a deeper path.
        const QString streamHost = stream.chopped(int(qstrlen("/listen.asx")));
        QVERIFY2(!streamHost.contains('/') && onExampleDomain(streamHost), qPrintable(streamHost));

        QVERIFY(!item->text().isEmpty());
        captions << item->text();
        addresses << url;
    }
    // Sets drop duplicates, so a count of five proves that no two items share a caption or an
    // address.
    QCOMPARE(captions.size(), 5);
    QCOMPARE(addresses.size(), 5);
    // The recorder holds a reference to the local list, so it is taken out before that list goes
    // away.
    radio::setUrlOpener({});
}

void TestWiring::windowsAreCreatedOnceAndHidden()
{
    ScriptedPrompts prompts;
    WindowRegistry registry;
    registerExtras(registry);
    registry.createAll();
    QCOMPARE(registry.created(), (QList<int>{267, 273, 274, 275}));
    for (const int number : {267, 273, 274, 275}) {
        QWidget *w = registry.window(QStringLiteral("TForm%1").arg(number));
        QVERIFY(w);
        // Lookup by name and by number must give the same object, not a second window.
        QCOMPARE(w, registry.window(number));
        QCOMPARE(QString(w->metaObject()->className()), QStringLiteral("TForm%1").arg(number));
        QVERIFY(w->isWindow());
        QVERIFY(w->isHidden());
        // Closing one of these while the main window sits in the tray must
        // not end the program.
        QVERIFY(!w->testAttribute(Qt::WA_QuitOnClose));
    }
    QCOMPARE(registry.window(267)->windowTitle(), QString("MediaPlayer"));
    QVERIFY(prompts.calls.isEmpty());
}

QTEST_MAIN(TestWiring)
#include "tst_wiring.moc"
