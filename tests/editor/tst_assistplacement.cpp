#include "editor/CatalogueAssist.h"
#include "editor/Completion.h"
#include "editor/ScriptEditor.h"

#include <QScreen>
#include <QTest>

namespace {

// The editor's popups on screen: the call tip and the completion list are
// top-level windows that Scintilla makes as the editor's children.
QList<QWidget *> popups(ScriptEditor &editor)
{
    QList<QWidget *> out;
    for (QWidget *w : editor.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isWindow() && w->isVisible())
            out << w;
    return out;
}

} // namespace

// Run at 1280x1024 and at 1024x768: an editor in the screen's lower right
// corner, the caret near its right edge.
class TestAssistPlacement : public QObject
{
    Q_OBJECT
private slots:
    void popupsStayOnTheScreen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("list"); // a completion list, else a call tip
        QTest::addColumn<int>("above"); // lines above the caret's
        QTest::newRow("long call tip") << "cmdlib.registerSayCommand(" << false << 1;
        QTest::newRow("call tip") << "es.tell(" << false << 1;
        QTest::newRow("completion list") << "x = cmdlib." << true << 1;
        QTest::newRow("completion list of es") << "es.ad" << true << 1;
        QTest::newRow("call tip, last line on screen") << "cmdlib.registerSayCommand(" << false << 11;
        QTest::newRow("completion list, last line on screen") << "es.ad" << true << 11;
    }

    void popupsStayOnTheScreen()
    {
        QFETCH(QString, typed);
        QFETCH(bool, list);
        QFETCH(int, above);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        ScriptEditor editor;
        attachCatalogueAssist(&editor);
        editor.resize(520, 240);
        editor.move(area.right() - 520, area.bottom() - 240);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QStringList lines(above, QStringLiteral("def load():"));
        editor.setScriptLines(lines << QString(30, QLatin1Char(' ')));
        editor.SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
        QTest::keyClicks(&editor, typed);
        // Scintilla replaces its list on every refilter and deletes the old
        // one later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (list)
            QVERIFY(editor.findChild<Completion *>()->isShowing());
        else
            QVERIFY(editor.isCallTipActive());
        const QList<QWidget *> shown = popups(editor);
        QCOMPARE(shown.size(), 1);
        const QRect g = shown.first()->frameGeometry();
        QVERIFY2(area.contains(g), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                  .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                                                  .arg(area.width()).arg(area.height())));
        // It does not cover the caret's line (Scintilla lets a list above it
        // touch the line's top pixel, which is line spacing).
        const long pos = editor.SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
        const int y = int(editor.SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, pos));
        const QPoint caret = editor.viewport()->mapToGlobal(QPoint(0, y));
        const int lineHeight = int(editor.SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0UL));
        QVERIFY(g.bottom() <= caret.y() || g.top() >= caret.y() + lineHeight);
    }
};

QTEST_MAIN(TestAssistPlacement)
#include "tst_assistplacement.moc"
