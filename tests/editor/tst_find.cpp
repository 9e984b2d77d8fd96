#include "ScriptedPrompts.h"
#include "editor/DesktopSearch.h"
#include "editor/FindDialog.h"
#include "editor/ScriptEditor.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using B = QsciScintillaBase;

// Selection as (start, length) in characters of the searched text.
QPair<int, int> selection(ScriptEditor &e)
{
    const long from = e.SendScintilla(B::SCI_GETSELECTIONSTART);
    const long to = e.SendScintilla(B::SCI_GETSELECTIONEND);
    return {int(e.textRange(0, from).size()), int(e.textRange(from, to).size())};
}

void placeCaret(ScriptEditor &e, int character)
{
    const QString text = QString::fromUtf8(e.rawBytes(0, e.length()));
    e.SendScintilla(B::SCI_GOTOPOS, long(text.left(character).toUtf8().size()));
}

} // namespace

class TestFind : public QObject
{
    Q_OBJECT
private slots:
    void findNext_data();
    void findNext();
    void dialogKeepsItsSettings();
    void wordCharacters();
    void desktopSearch();
};

void TestFind::findNext_data()
{
    QTest::addColumn<QString>("text"); // lines joined by CR LF
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QList<int>>("hits"); // start of each hit, one find next each

    using L = QList<int>;
    QTest::newRow("successive hits, then nothing") << "foo bar foo" << 0 << "foo" << false << false << false
                                                   << L{0, 8};
    QTest::newRow("direction up changes nothing") << "foo bar foo" << 0 << "foo" << false << false << true
                                                  << L{0, 8};
    QTest::newRow("hit before the caret not found") << "foo bar" << 4 << "foo" << false << false << false << L{};
    QTest::newRow("case off") << "import es\r\nes.msg('hi')" << 0 << "ES.MSG" << false << false << false
                              << L{11};
    QTest::newRow("case on") << "import es\r\nes.msg('hi')" << 0 << "ES.MSG" << true << false << false << L{};
    QTest::newRow("umlauts by case, ß is not SS")
        << QString::fromUtf8("Grüße, GRÜSSE und grüße") << 0 << QString::fromUtf8("GRÜßE") << false << false
        << false << L{0, 18};
    QTest::newRow("accented capitals, other lead bytes")
        << QString::fromUtf8("x Ÿes Été") << 0 << QString::fromUtf8("ÿES éTÉ") << false
        << false << false << L{2};
    QTest::newRow("positions after line breaks and €")
        << QString::fromUtf8("a\r\nb€c\r\nfoo") << 0 << "foo" << true << false << false << L{8};
    QTest::newRow("underscore separates words") << "def player_death(ev):" << 0 << "player" << false << true
                                                << false << L{4};
    QTest::newRow("part of a word only") << "import playerlib" << 0 << "player" << false << true << false
                                            << L{};
    QTest::newRow("word character at the very end") << "fox" << 0 << "fo" << false << true << false << L{};
    QTest::newRow("overlapping occurrences examined") << "aaa aa" << 0 << "aa" << false << true << false
                                                      << L{4};
    QTest::newRow("umlaut is a word character")
        << QString::fromUtf8("Spieler Spielerä") << 1 << "spieler" << false << true << false << L{};
    QTest::newRow("no word start after an umlaut")
        << QString::fromUtf8("über ber") << 0 << "ber" << false << true << false << L{5};
    QTest::newRow("no word end before an umlaut")
        << QString::fromUtf8("Grü grün") << 0 << "gr" << false << true << false << L{};
    QTest::newRow("the rest begins right after the caret") << "xfoo bar" << 1 << "foo" << false << true << false
                                                           << L{1};
}

void TestFind::findNext()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(bool, up);
    QFETCH(QList<int>, hits);

    QWidget main;
    auto *editor = new ScriptEditor(&main);
    FindController find(editor, &main);
    editor->setScriptLines(text.split("\r\n"));
    placeCaret(*editor, caret);
    main.show();
    find.show();
    FindDialog *d = find.dialog();
    d->edtFindText->setText(needle);
    d->chkMatchCase->setChecked(matchCase);
    d->chkWholeWord->setChecked(wholeWord);
    (up ? d->rbUp : d->rbDown)->setChecked(true);

    QPair<int, int> last{caret, 0};
    for (const int hit : hits) {
        d->btnFindNext->click();
        last = {hit, int(needle.size())};
        QCOMPARE(selection(*editor), last);
        QVERIFY(d->isVisible());
    }
    QVERIFY(d->lblResult->text().isEmpty());
    d->btnFindNext->click();
    QCOMPARE(selection(*editor), last); // nothing more: the selection stays
    // ... and so do the dialog and its focus: it says so itself, and the
    // Enter meant for it does not replace the last hit in the script.
    QVERIFY(d->isVisible());
    QVERIFY(!d->lblResult->text().isEmpty());
    QTRY_VERIFY(d->isActiveWindow());
    QVERIFY(!editor->hasFocus());
    const QByteArray before = editor->rawBytes(0, editor->length());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
    QCOMPARE(editor->rawBytes(0, editor->length()), before);
    QCOMPARE(selection(*editor), last);
    d->edtFindText->setText(needle + "!");
    QVERIFY(d->lblResult->text().isEmpty()); // a new text, a new search
}

void TestFind::dialogKeepsItsSettings()
{
    QWidget main;
    auto *editor = new ScriptEditor(&main);
    FindController find(editor, &main);
    FindDialog *d = find.dialog();
    QVERIFY(d->rbDown->isChecked());
    QVERIFY(!d->btnFindNext->isEnabled()); // nothing to look for yet
    find.show();
    QVERIFY(!d->isModal());
    d->edtFindText->setText("es.msg");
    d->chkWholeWord->setChecked(true);
    d->btnCancel->click();
    QVERIFY(!d->isVisible());
    find.show();
    QCOMPARE(find.dialog(), d);
    QCOMPARE(d->findText(), QStringLiteral("es.msg"));
    QVERIFY(d->chkWholeWord->isChecked());
    QVERIFY(d->btnFindNext->isEnabled());
}

void TestFind::wordCharacters()
{
    const QString words = QString::fromUtf8("09@AZ`az\u00B4ÄÖÜßäöü");
    const QString separators = QString::fromUtf8("/:?[_{ .()\r\n\t\u00E9\u00C0\u00B5\u20AC\u0142");
    for (const QChar ch : words)
        QVERIFY2(textfind::isWordCharacter(ch), qPrintable(QString(ch)));
    for (const QChar ch : separators)
        QVERIFY2(!textfind::isWordCharacter(ch), qPrintable(QString(ch)));
}

void TestFind::desktopSearch()
{
    ScriptedPrompts prompts;
    QTemporaryDir bin;
    QStringList launched;
    DesktopSearch search;
    search.searchPaths = {bin.path()};
    search.launch = [&launched](const QString &program) { launched << program; };

    search.run();
    QVERIFY(launched.isEmpty());
    QCOMPARE(prompts.texts("information").size(), 1);
    QVERIFY(prompts.texts("information").first().contains("keine Dateisuche gefunden"));

    auto install = [&](const QString &name) {
        QFile f(bin.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    install("kfind");
    install("catfish");
    search.run();
    QCOMPARE(launched, QStringList{bin.filePath("catfish")}); // tried in order
    QCOMPARE(prompts.texts("information").size(), 1);
}

QTEST_MAIN(TestFind)
#include "tst_find.moc"
