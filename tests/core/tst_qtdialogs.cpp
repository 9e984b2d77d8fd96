// Qt's own dialogs in the program: German, as the rest of the program,
// whatever the desktop's language; the texts the program gives in English
// stay English.
#include "core/Application.h"
#include "core/Prompts.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// Collects label texts first and button texts after them. The '&' that marks a shortcut letter is
// removed, since its place differs between translations and styles and would break a comparison
// with "Abbrechen".
QStringList texts(const QWidget *w)
{
    QStringList out;
    for (const QLabel *label : w->findChildren<QLabel *>())
        out << label->text().remove(QLatin1Char('&'));
    for (const QAbstractButton *button : w->findChildren<QAbstractButton *>())
        out << button->text().remove(QLatin1Char('&'));
    return out;
}

} // namespace

class TestQtDialogs : public QObject
{
    Q_OBJECT
private slots:
    void fileDialogsAreGermanWithRoomForTheirColumns_data();
    void fileDialogsAreGermanWithRoomForTheirColumns();
    void saveQuestionKeepsItsEnglishButtons();
    void choiceShowsItsTextAsWrittenAndWantsAnAnswer();
};

void TestQtDialogs::fileDialogsAreGermanWithRoomForTheirColumns_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("accept");
    // The accepting button is the one text that differs between the two modes; the file name label
    // and the cancel button are checked for both.
    QTest::newRow("open") << false << QStringLiteral("Öffnen");
    QTest::newRow("save") << true << QStringLiteral("Speichern");
}

void TestQtDialogs::fileDialogsAreGermanWithRoomForTheirColumns()
{
    QFETCH(bool, save);
    QFETCH(QString, accept);
    // The desktop asks for English; the program's Qt texts are German anyway.
    QCOMPARE(QLocale().language(), QLocale::English);
    QTemporaryDir dir;
    const auto dialog = QtPrompts::makeFileDialog(QStringLiteral("Speichern unter"), dir.path(),
                                                  {QStringLiteral("Python (*.py)")}, save);
    // The columns get their final widths when the dialog is laid out, so it has to be shown before
    // they are measured.
    dialog->show();
    const QStringList shown = texts(dialog.get());
    QVERIFY2(shown.contains(QStringLiteral("Dateiname:")), qPrintable(shown.join(u'|')));
    QVERIFY2(shown.contains(QStringLiteral("Abbrechen")), qPrintable(shown.join(u'|')));
    QVERIFY2(shown.contains(accept), qPrintable(shown.join(u'|')));

    // Every column title fits its column.
    const auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    // The view is found by the object name that Qt's own file dialog gives it. A native dialog
    // would have no such child, and the test must stop here before using the pointer.
    QVERIFY(view);
    const QHeaderView *header = view->header();
    QVERIFY(header->sectionSize(0) >= 300);
    for (int column = 0; column < header->count(); ++column) {
        const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
        // The title needs its text width plus 8 pixels of room, measured in the header's own font,
        // so that the check holds on systems with other fonts.
        QVERIFY2(header->sectionSize(column) >= header->fontMetrics().horizontalAdvance(title) + 8,
                 qPrintable(title));
    }
    dialog->hide();
}

void TestQtDialogs::saveQuestionKeepsItsEnglishButtons()
{
    const auto box = QtPrompts::makeConfirmBox(QStringLiteral("Wollen sie ihr Script Speichern?"));
    QCOMPARE(box->windowTitle(), QStringLiteral("Confirm"));
    QCOMPARE(box->button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Yes"));
    QCOMPARE(box->button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("No"));
    QCOMPARE(box->button(QMessageBox::Abort)->text().remove(u'&'), QStringLiteral("Abort"));
    // The cast gives both sides the same pointer type, which QCOMPARE requires: defaultButton()
    // returns a QPushButton, button() a QAbstractButton.
    QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), box->button(QMessageBox::Yes));
    // Escape means Abort and not No. The two are separate answers, and closing the question must
    // not count as a decision against saving.
    QCOMPARE(box->escapeButton(), box->button(QMessageBox::Abort));
}

void TestQtDialogs::choiceShowsItsTextAsWrittenAndWantsAnAnswer()
{
    QCoreApplication::setApplicationName(QStringLiteral("Veltrano"));
    const QStringList captions{QStringLiteral("Wiederherstellen"), QStringLiteral("Verwerfen")};
    // The text contains a tag on purpose. With Qt's automatic format it would be taken for rich
    // text and "x" shown in bold; as plain text the tag stays readable. The 0 makes the first
    // caption the default.
    const auto box = QtPrompts::makeChoiceBox(QStringLiteral("Erste Zeile: <b>x</b>"), captions, 0);
    QCOMPARE(box->windowTitle(), QStringLiteral("Veltrano"));
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QStringList shown;
    for (const QAbstractButton *button : box->buttons())
        shown << button->text();
    QCOMPARE(shown, captions);
    QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), box->buttons().constFirst());
    // Escape picks nothing; Enter the default.
    box->show();
    // Key presses are sent only once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QTest::keyClick(box.get(), Qt::Key_Escape);
    // The box has no button that Escape could stand for, so the key must leave it open; otherwise
    // the caller would get no choice at all.
    QVERIFY(box->isVisible());
    QTest::keyClick(box.get(), Qt::Key_Return);
    QCOMPARE(box->clickedButton(), box->buttons().constFirst());
}

int main(int argc, char **argv)
{
    // As on an English desktop.
    qputenv("LANG", "en_US.UTF-8");
    // LC_ALL overrides LANG and the single LC_ settings, so the machine's own language has no say.
    // The variables are set before the application object exists, because it reads the locale
    // while it is being constructed.
    qputenv("LC_ALL", "en_US.UTF-8");
    // Sets the default that QLocale() returns; the file dialog test checks that it is still
    // English after the application has started, and so that the German texts do not come from it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    VeltranoApplication app(argc, argv);
    TestQtDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qtdialogs.moc"
