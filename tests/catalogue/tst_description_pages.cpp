/*
 * Tests the description pages as live widgets: buttons, links between pages, insertion into an
 * editor, modality, layout and accessibility. One registry built from the shipped catalogue and
 * one editor are shared by the test functions, which reach pages by their number. The pages live
 * for the whole run, so cleanup() hides them and empties the editor between tests. Cases that need
 * special data build their own catalogue and registry from a Fixture. A modal page blocks its
 * caller, so checks made while it is open are passed to openModally().
 */
#include "catalogue/Catalogue.h"
#include "catalogue/DescriptionPage.h"
#include "core/WindowRegistry.h"
#include "editor/InsertSnippet.h"
#include "editor/ScriptEditor.h"

#include "Fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

using namespace catalogue;

class DescriptionPagesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowRegistry> m_registry;
    // The insert callback of the shared pages reads this pointer at the moment of the click, so
    // the editor has to exist as long as a page can be clicked.
    std::unique_ptr<ScriptEditor> m_editor;

    // Callers dereference the result straight away, so `id` must belong to a registered page.
    DescriptionPage *page(int id) const { return m_registry->as<DescriptionPage>(id); }

    // Opens `id` modally; `inside` runs while it is the modal window. A guard
    // hides it after a while so a broken page cannot hang the test.
    void openModally(int id, const std::function<void()> &inside)
    {
        DescriptionPage *p = page(id);
        // Queued before openWindow(), which does not return until the modal page is hidden; the
        // zero timer then fires inside the page's own event loop. Because of this blocking,
        // callers can let `inside` capture their locals by reference.
        QTimer::singleShot(0, p, inside);
        // A local timer: leaving the function destroys it, so it cannot hide the page during a
        // later test.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, p, &QWidget::hide);
        guard.start(3000);
        openWindow(id, true);
    }

private slots:
    void initTestCase()
    {
        m_editor = std::make_unique<ScriptEditor>();
        m_editor->show();
        m_registry = std::make_unique<WindowRegistry>();
        // openWindow() takes just a page number, so it needs the registry to be set as the
        // instance.
        WindowRegistry::setInstance(m_registry.get());
        registerPages(*m_registry, Catalogue::shipped(),
                      [this](const QString &s) { InsertSnippet(m_editor.get(), s); });
        m_registry->createAll();
    }

    // Takes things down in reverse order of use: first the global pointer to the registry, then
    // the registry with its pages, and last the editor those pages insert into.
    void cleanupTestCase()
    {
        WindowRegistry::setInstance(nullptr);
        m_registry.reset();
        m_editor.reset();
    }

    // Qt Test runs this after each test function and after each data row, so a row that compares
    // the whole editor text starts from an empty editor. Text typed into an example box is not
    // reset and stays for later tests.
    void cleanup()
    {
        for (const Page &p : Catalogue::shipped().pages())
            page(p.id)->hide();
        m_editor->clearScriptLines();
    }

    // The rows cover both ends and the middle of a chain of links; a missing link must show as a
    // missing button.
    void arrowButtonsFollowTheLinks_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("hasPrev");
        QTest::addColumn<bool>("hasNext");
        QTest::newRow("first of the list") << 36 << false << true;
        QTest::newRow("middle") << 59 << true << true;
        QTest::newRow("last of the list") << 276 << true << false;
    }

    void arrowButtonsFollowTheLinks()
    {
        QFETCH(int, id);
        QFETCH(bool, hasPrev);
        QFETCH(bool, hasNext);
        DescriptionPage *p = page(id);
        QCOMPARE(p->objectName(), QString("TForm%1").arg(id));
        QCOMPARE(p->okButton()->text(), QString("Ok"));
        QVERIFY(!p->okButton()->icon().isNull());
        QVERIFY(p->insertButton());
        // A button without a link is a null pointer, not a hidden or disabled widget, so the cast
        // to bool tells whether it exists.
        QCOMPARE(bool(p->previousButton()), hasPrev);
        QCOMPARE(bool(p->nextButton()), hasNext);

        // "Ok" at the left; the picture buttons at the right, insert first.
        int x = p->width() / 2;
        QVERIFY(p->okButton()->geometry().right() < x);
        // `x` moves along with the loop: it starts at the middle of the page, and each button
        // present must begin further right than the one before. On page 36, which has no previous
        // button, next is compared directly with insert.
        for (QAbstractButton *b : {p->insertButton(), p->previousButton(), p->nextButton()}) {
            if (!b)
                continue;
            QVERIFY(b->x() > x);
            QVERIFY(b->text().isEmpty() && !b->icon().isNull());
            x = b->x();
        }
    }

    void tooltipsOnTheirButtons()
    {
        DescriptionPage *p = page(37);
        QCOMPARE(p->okButton()->toolTip(), QString("Schließen"));
        QCOMPARE(p->insertButton()->toolTip(), QString("Adden"));
        QCOMPARE(p->previousButton()->toolTip(), QString("base64"));
        QCOMPARE(p->nextButton()->toolTip(), QString("Cmdlib"));
        // The contrary case: "Schließen" is not a default that each Ok button receives.
        QVERIFY(page(43)->okButton()->toolTip().isEmpty());
    }

    // Next on a modal page: the next page is shown beside the main window,
    // not modal, and the main window takes input again.
    void nextFromModalPageLeavesMainWindowFree()
    {
        // Starts as false so that the test fails if the guard closes the page before the lambda
        // has run.
        bool wasModal = false;
        openModally(59, [&] {
            wasModal = QApplication::activeModalWidget() == page(59);
            // The click hides page 59, which ends its modal loop and lets openModally() return;
            // the checks on page 276 therefore run after that.
            page(59)->nextButton()->click();
        });
        QVERIFY(wasModal);
        QVERIFY(page(276)->isVisible());
        QVERIFY(!page(59)->isVisible());
        QVERIFY(!page(276)->isModal());
        QCOMPARE(page(276)->windowModality(), Qt::NonModal);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void navigationReusesAnOpenPage()
    {
        openWindow(57, false);
        openWindow(58, false);
        // Counts the top-level widgets named like page 57. Going back must show the existing
        // window, so the count stays 1; a page built anew for the navigation would make it 2.
        const auto instances = [] {
            int n = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                n += w->objectName() == "TForm57";
            return n;
        };
        page(58)->previousButton()->click();
        QVERIFY(page(57)->isVisible());
        QVERIFY(!page(58)->isVisible());
        QCOMPARE(instances(), 1);
    }

    // The two pages form a ring through their next links alone: 71 leads to 70 and 70 back to 71,
    // with no previous button on 71.
    void bombPagesLeadToEachOther()
    {
        QVERIFY(Catalogue::shipped().page(70) && Catalogue::shipped().page(71));
        openWindow(71, false);
        QVERIFY(!page(71)->previousButton());
        page(71)->nextButton()->click();
        QVERIFY(page(70)->isVisible() && !page(71)->isVisible());
        page(70)->nextButton()->click();
        QVERIFY(page(71)->isVisible() && !page(70)->isVisible());
    }

    // The expected text is the editor's complete content, so a surplus or missing line break at
    // the end makes the row fail.
    void insertButtonKeepsThePageOpen_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("import page: no line break") << 41 << "import es";
        QTest::newRow("event page: one line break") << 60 << "def load():\r\n";
    }

    void insertButtonKeepsThePageOpen()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        QVERIFY(Catalogue::shipped().page(id));
        bool stayed = false;
        openModally(id, [&] {
            page(id)->insertButton()->click();
            // Read before Ok is clicked, while the page should still be visible and modal. After
            // the click the page is hidden in either case, so the result has to be kept in
            // `stayed`.
            stayed = page(id)->isVisible() && QApplication::activeModalWidget() == page(id);
            page(id)->okButton()->click();
        });
        QVERIFY(stayed);
        QVERIFY(!page(id)->isVisible());
        QCOMPARE(m_editor->text(), text);
    }

    void typedExampleSurvivesCloseAndReopen()
    {
        // value(0) yields null for a page without example boxes, and the cast yields null for
        // another widget type, so the following QVERIFY covers both.
        auto *box = qobject_cast<QPlainTextEdit *>(page(40)->exampleBoxes().value(0));
        QVERIFY(box);
        QVERIFY(!box->isReadOnly());
        openWindow(40, false);
        // Typing starts at the cursor, so it is moved to the end first; otherwise the endsWith()
        // check below would not hold for a box that already has text.
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, "# mein Test");
        page(40)->okButton()->click();
        QVERIFY(!page(40)->isVisible());
        openWindow(40, false);
        // Comparing the pointers proves that the same widget came back, not a new one with its
        // text copied over.
        QCOMPARE(page(40)->exampleBoxes().value(0), box);
        QVERIFY(box->toPlainText().endsWith("# mein Test"));

        auto *readOnly = qobject_cast<QPlainTextEdit *>(page(59)->exampleBoxes().value(0));
        QVERIFY(readOnly && readOnly->isReadOnly());
    }

    // The widget type follows the example: page 36 gets a QLineEdit, page 276 a QPlainTextEdit.
    void oneLineExampleIsAField()
    {
        auto *field = qobject_cast<QLineEdit *>(page(36)->exampleBoxes().value(0));
        QVERIFY(field);
        QVERIFY(field->isReadOnly());
        auto *box = qobject_cast<QPlainTextEdit *>(page(276)->exampleBoxes().value(0));
        QVERIFY(box);
        // With both scroll bars off, lines beyond the box would have no visible way to be reached.
        // Long lines must therefore wrap at the box width and the box must be tall enough for the
        // result.
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    }

    // Examples are code in a fixed-width font; a box the user may type into
    // looks like a field, a read-only one does not.
    void exampleBoxesLookAsTheyBehave_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("editable");
        QTest::newRow("read-only box") << 59 << false;
        QTest::newRow("read-only line") << 36 << false;
        QTest::newRow("editable line") << 40 << true;
        QTest::newRow("editable box") << 169 << true;
    }

    void exampleBoxesLookAsTheyBehave()
    {
        QFETCH(int, id);
        QFETCH(bool, editable);
        DescriptionPage *p = page(id);
        QWidget *box = p->exampleBoxes().value(0);
        QVERIFY(box);
        // Read as a Qt property because the box may be a QLineEdit or a QPlainTextEdit, which both
        // have `readOnly` but share no base class that declares it.
        QCOMPARE(box->property("readOnly").toBool(), !editable);
        // QFontInfo describes the font really in use, so a fixed-width request that fell back to a
        // proportional font is noticed too.
        QVERIFY(QFontInfo(box->font()).fixedPitch());
        const QColor base = box->palette().color(QPalette::Base);
        if (editable)
            QCOMPARE(base, QColor(Qt::white));
        else
            QCOMPARE(base, p->palette().color(QPalette::Window));
    }

    // A screen reader finds the page's text lines as text and a name on
    // every button, the picture buttons included.
    void pageIsReadableByScreenReaders()
    {
        DescriptionPage *p = page(37); // insert, previous and next, with tooltips
        p->show();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(p);
        QVERIFY(iface);
        QStringList texts, buttons;
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface *child = iface->child(i);
            if (child->role() == QAccessible::StaticText)
                texts << child->text(QAccessible::Name);
            else if (child->role() == QAccessible::Button || child->role() == QAccessible::PushButton)
                buttons << child->text(QAccessible::Name);
        }
        // Compares order as well as content: the lines must be read out in the order in which the
        // page lists them.
        QCOMPARE(texts, p->textLines());
        QVERIFY(!texts.isEmpty());
        // Ok, insert, previous and next.
        QCOMPARE(buttons.size(), 4);
        // A null QString equals an empty one, so a single button without a name is enough to fail.
        QVERIFY2(!buttons.contains(QString()), qPrintable(buttons.join(u'|')));
        QCOMPARE(p->previousButton()->accessibleDescription(), QStringLiteral("base64"));
        QCOMPARE(p->previousButton()->toolTip(), QStringLiteral("base64"));
    }

    void titleBarCloseOnlyHides()
    {
        // QPointer turns null once the page is destroyed, so `p &&` below tests that it still
        // exists before its visibility is read.
        QPointer<DescriptionPage> p = page(36);
        openWindow(36, false);
        QVERIFY(p->close());
        QVERIFY(p && !p->isVisible());
        openWindow(36, false);
        QVERIFY(p->isVisible());
    }

    // Nothing is cut off: every control and text line lies inside the window,
    // and every read-only example box shows all its lines without scrolling.
    void everyPageFitsItsWindow()
    {
        for (const Page &data : Catalogue::shipped().pages()) {
            DescriptionPage *p = page(data.id);
            const QString where = QString("page %1").arg(data.id);
            p->show();
            // Lets pending show and layout events run, so that the geometry read below is the
            // final one.
            QCoreApplication::processEvents();
            const QRect client = p->rect();
            // Limited to direct children because geometry() is relative to the parent widget; for
            // deeper widgets the comparison with the page's rectangle would mix two coordinate
            // systems.
            for (QWidget *child : p->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                QVERIFY2(client.contains(child->geometry()), qPrintable(where + " " + child->metaObject()->className()));
            for (const QRect &line : p->textLineRects())
                QVERIFY2(client.contains(line), qPrintable(where));
            for (QWidget *box : p->exampleBoxes()) {
                // Editable boxes hold whatever the user typed (see above).
                auto *edit = qobject_cast<QPlainTextEdit *>(box);
                // The scroll range is kept up to date even while the bar is hidden. A maximum of 0
                // means there is nothing left to scroll to, so the whole example is in view.
                if (edit && edit->isReadOnly())
                    QVERIFY2(edit->verticalScrollBar()->maximum() == 0, qPrintable(where + " example box too short"));
            }
            p->hide();
        }
    }

    void longExampleLinesWrapInsideTheBox()
    {
        Fixture fixture;
        // 8 + 40 + 30 * 11 + 2 = 380 characters in one line, far more than a box is expected to
        // hold. The blanks in the repeated part give places to wrap.
        const QByteArray longLine = "es.msg('" + QByteArray(40, 'x') + QByteArray(" Hallo Welt").repeated(30) + "')";
        fixture.add("pages.json", R"({"pages": [{"id": 229, "category": "command", "title": "es.msg", "template": "name",
           "body": ["Beispiel:", {"example": ["import es", ")" + longLine + R"(", "ende"]}]}]})");
        const Catalogue c = Catalogue::fromFiles(fixture.paths());
        WindowRegistry registry;
        // The insert callback is left empty because this test clicks no button.
        registerPages(registry, c, {});
        registry.createAll();
        auto *p = registry.as<DescriptionPage>(229);
        auto *box = qobject_cast<QPlainTextEdit *>(p->exampleBoxes().value(0));
        QVERIFY(box);
        p->show();
        QCoreApplication::processEvents();
        // For a plain text edit lineCount() counts lines as laid out. The example has three source
        // lines, so a value above 3 can come from wrapping alone.
        QVERIFY(box->document()->lineCount() > 3); // the long line wrapped
        QCOMPARE(box->verticalScrollBar()->maximum(), 0);
        QVERIFY(p->rect().contains(box->geometry()));
    }

    void nameButtonPagesAndPlacement()
    {
        Fixture fixture;
        // The raw string needs its own delimiter: the data contains a closing parenthesis followed
        // by a quote, as in "player.isOnline()", which would end a plain raw string there.
        fixture.add("pages.json", R"json({"pages": [
          {"id": 400, "category": "command", "title": "player.isOnline()", "template": "name", "next": 401,
           "nextCaption": "player.getOnline", "pos": [192, 122], "size": [100, 50], "okCaption": "Button1",
           "body": ["Beschreibung:", "Ob der Spieler noch da ist", {"example": ["player.isOnline()"]}]},
          {"id": 401, "category": "command", "title": "playerg.getOnline", "template": "name",
           "body": ["Beschreibung:"]}]})json");
        const Catalogue c = Catalogue::fromFiles(fixture.paths());
        WindowRegistry registry;
        registerPages(registry, c, {});
        registry.createAll();
        auto *online = registry.as<DescriptionPage>(400);
        auto *last = registry.as<DescriptionPage>(401);

        // The caption belongs to the link: nextCaption is "player.getOnline", while the title of
        // page 401 is spelled "playerg.getOnline".
        QCOMPARE(online->nextButton()->text(), QString("player.getOnline"));
        QCOMPARE(online->okButton()->text(), QString("Button1"));
        QVERIFY(online->okButton()->x() < online->nextButton()->x());
        QVERIFY(!online->insertButton() && !online->previousButton());
        // A stored position is taken over exactly; page 401 has none and is centred instead, as
        // checked below.
        QCOMPARE(online->pos(), QPoint(192, 122));
        // A stored size too small for the content grows to fit it.
        QVERIFY(online->width() > 100 && online->height() > 50);

        // Without a next link "Ok" stands alone in the middle, and the page
        // is centred on the screen.
        QVERIFY(!last->nextButton());
        // The tolerance absorbs integer rounding. A button 80 wide at x = 10 on a page 100 wide
        // spans 10 to 89, so its centre is 49, while half the page width is 50.
        QVERIFY(qAbs(last->okButton()->geometry().center().x() - last->width() / 2) <= 1);
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Allows the same one pixel of rounding on each axis, added up by manhattanLength().
        QVERIFY((last->geometry().center() - screenCentre).manhattanLength() <= 2);

        online->show();
        // This registry was not made the instance, so next has to find page 401 among the pages
        // registered together with page 400.
        online->nextButton()->click();
        QVERIFY(last->isVisible() && !online->isVisible());
    }
};

QTEST_MAIN(DescriptionPagesTest)
#include "tst_description_pages.moc"
