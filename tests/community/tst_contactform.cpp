/*
 * Sends messages from the contact form to a loopback server and checks what goes over the wire,
 * what the user is told and what is left in the form. Most tests fill the fields, call
 * BitBtn1Click inside runCommand and then read three places: the server's log, the recorded
 * "error" prompts and Memo1. The answer replaces the message after a successful send, while a
 * failed one must leave the typed text alone. Server, prompts and form are made anew for each test
 * and each data row. The clock is fixed because the multipart boundary is built from the time.
 */
#include "community/MailRequest.h"
#include "community/TForm35.h"

#include "ScriptedPrompts.h"
#include "TestServer.h"

#include "core/Failure.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// The contact form against a real endpoint on loopback.
class TestContactForm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sendsTheMailRequestByteForByte();
    void emptyFieldsAreSentAsEmptyParts();
    void failedSendKeepsTheTypedMessage_data();
    void failedSendKeepsTheTypedMessage();
    void oneLineFieldsLoseLineBreaksAndTheBoundaryIsFree();
    void charactersOutsideWindows1252StopTheSend_data();
    void charactersOutsideWindows1252StopTheSend();
    void slowOrHugeAnswersKeepTheMessage_data();
    void slowOrHugeAnswersKeepTheMessage();
    void answerLines_data();
    void answerLines();
    void lastTickedBoxIsTheRecipient_data();
    void lastTickedBoxIsTheRecipient();
    void tabOrderAndClosing();
    void keyboard();

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TForm35> m_form;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

// Lets a Response be a column of the data table for slowOrHugeAnswersKeepTheMessage. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(TestServer::Response)

namespace {
const QString kPath = QStringLiteral("/mail/mail.php");
// Gives the boundary digits 030726090504032: month 03, day 07, year 26, then 09, 05 and 04 for the
// time and 032 for the milliseconds. Changing this value means changing the boundaries written out
// in the tests.
const QDateTime kClock(QDate(2026, 3, 7), QTime(9, 5, 4, 32));
} // namespace

// QtTest calls this before each test function and before each data row, so log.at(0) is the first
// request of the current row. The address and the clock must be replaced before anything is sent.
void TestContactForm::init()
{
    m_server = std::make_unique<TestServer>();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_form = std::make_unique<TForm35>();
    m_form->MailURL = QUrl(m_server->url(kPath));
    m_form->clock = [] { return kClock; };
}

void TestContactForm::cleanup()
{
    // The form goes first, while the prompts and the server it works with still exist.
    m_form.reset();
    m_prompts.reset();
    m_server.reset();
}

void TestContactForm::sendsTheMailRequestByteForByte()
{
    TestServer::Response first{200, "Danke!\nDeine Nachricht ist unterwegs.", {}, -1};
    first.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("board_sid=4711; Path=/")));
    m_server->set(kPath, first);

    // The recipient is not typed: ticking the second box puts its address into Edit1, which is
    // checked further down.
    m_form->CheckBoxes.at(1)->click(); // "Hilfe"
    m_form->Edit2->setText(QStringLiteral("Kaja <kaja@spieler.example>"));
    // The blank before the subject and the two after the last line of the message must arrive, as
    // the fields are sent untrimmed.
    m_form->Edit3->setText(QStringLiteral(" Frage zum Spawnschutz"));
    m_form->Memo1->setPlainText(QStringLiteral("Hallo,\nwie stelle ich die Zeit ein?\nGrüße  "));
    runCommand([&] { m_form->BitBtn1Click(); });
    QCOMPARE(m_prompts->texts("error"), QStringList());

    // A separator line is the boundary from the Content-Type header with two more hyphens in
    // front, ten instead of eight, and the closing one has two at its end as well. Line feeds of
    // the message become CR LF, and ü and ß are the single Windows-1252 bytes FC and DF. The
    // literal is broken after \xdf because a hex escape takes in all hex digits that follow, and
    // the "e" is one.
    const QByteArray expected =
        "----------030726090504032\r\n"
        "Content-Disposition: form-data; name=\"zu\"\r\n"
        "\r\n"
        "hilfe@kiln-board.example\r\n"
        "----------030726090504032\r\n"
        "Content-Disposition: form-data; name=\"betreff\"\r\n"
        "\r\n"
        " Frage zum Spawnschutz\r\n"
        "----------030726090504032\r\n"
        "Content-Disposition: form-data; name=\"text\"\r\n"
        "\r\n"
        "Hallo,\r\nwie stelle ich die Zeit ein?\r\nGr\xfc\xdf" "e  \r\n"
        "----------030726090504032\r\n"
        "Content-Disposition: form-data; name=\"von\"\r\n"
        "\r\n"
        "Kaja <kaja@spieler.example>\r\n"
        "----------030726090504032--\r\n";
    QCOMPARE(m_server->log.size(), 1);
    const TestServer::Request &sent = m_server->log.at(0);
    // Compared in its exact spelling, as HTTP methods are case-sensitive.
    QCOMPARE(sent.method, QByteArray("Post"));
    QCOMPARE(sent.path, kPath);
    QCOMPARE(sent.body, expected);
    QCOMPARE(sent.header("Content-Type"), QByteArray("multipart/form-data; boundary=--------030726090504032"));
    // The length counts encoded bytes, so ü and ß add one each and not two as in UTF-8.
    QCOMPARE(sent.header("Content-Length"), QByteArray::number(expected.size()));
    QCOMPARE(sent.header("Accept"), QByteArray("text/html, */*"));
    QCOMPARE(sent.header("User-Agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    QCOMPARE(sent.header("Cookie"), QByteArray());

    // The answer replaces the message; everything else stays as it was.
    QCOMPARE(m_form->Memo1->toPlainText(), QStringLiteral("Danke!\nDeine Nachricht ist unterwegs."));
    // The line feed in the answer has to start a new text block. toPlainText would also give "\n"
    // for a soft break inside a single block, so the comparison above cannot tell the two apart.
    QCOMPARE(m_form->Memo1->document()->blockCount(), 2);
    QCOMPARE(m_form->Edit1->text(), QStringLiteral("hilfe@kiln-board.example"));
    QVERIFY(m_form->CheckBoxes.at(1)->isChecked());

    // The endpoint's cookie comes back with the next message.
    m_server->set(kPath, QByteArray("Ok"));
    // Nothing is typed in between: the answer now standing in Memo1 is what goes out as the second
    // message, and the last check looks for it.
    runCommand([&] { m_form->BitBtn1Click(); });
    QCOMPARE(m_server->log.size(), 2);
    QCOMPARE(m_server->log.at(1).header("Cookie"), QByteArray("board_sid=4711"));
    QVERIFY(m_server->log.at(1).body.contains("\r\n\r\nDanke!\r\nDeine Nachricht ist unterwegs.\r\n--"));
}

void TestContactForm::emptyFieldsAreSentAsEmptyParts()
{
    m_server->set(kPath, QByteArray());
    // Only the message is cleared. The other three fields are expected to be empty in a new form.
    m_form->Memo1->setPlainText(QString());
    runCommand([&] { m_form->BitBtn1Click(); });
    QCOMPARE(m_prompts->texts("error"), QStringList());
    QCOMPARE(m_server->log.size(), 1);
    QByteArray expected;
    // The parts keep this order. Three line breaks follow each name: the end of the header line,
    // the empty line that ends the headers, and the end of the empty value.
    for (const char *name : {"zu", "betreff", "text", "von"})
        expected += QByteArray("----------030726090504032\r\nContent-Disposition: form-data; name=\"") + name
                    + "\"\r\n\r\n\r\n";
    expected += "----------030726090504032--\r\n";
    QCOMPARE(m_server->log.at(0).body, expected);
    QCOMPARE(m_form->Memo1->toPlainText(), QString());
}

void TestContactForm::failedSendKeepsTheTypedMessage_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("redirect") << 302 << QStringLiteral("HTTP/1.1 302 Found");
    QTest::newRow("server error") << 500 << QStringLiteral("HTTP/1.1 500 Internal Server Error");
    // Status 0 marks the row without a listening server. Its empty text means that just the number
    // of errors is checked, not their wording.
    QTest::newRow("no server") << 0 << QString();
}

void TestContactForm::failedSendKeepsTheTypedMessage()
{
    QFETCH(int, status);
    QFETCH(QString, error);
    if (status) {
        TestServer::Response answer{status, "Fehler", {}, -1};
        // Points back to the same server, so a request that followed the redirect would appear in
        // m_server->paths() as "/anderswo".
        answer.headers.append(qMakePair(QByteArray("Location"), m_server->url(QStringLiteral("/anderswo")).toUtf8()));
        m_server->set(kPath, answer);
    } else {
        m_form->MailURL = QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(closedPort()).arg(kPath));
    }
    const QString typed = QStringLiteral("Erste Zeile\nZweite Zeile");
    m_form->Memo1->setPlainText(typed);
    runCommand([&] { m_form->BitBtn1Click(); });

    QCOMPARE(m_prompts->texts("error").size(), 1);
    if (!error.isEmpty())
        QCOMPARE(m_prompts->texts("error").constFirst(), error);
    QCOMPARE(m_form->Memo1->toPlainText(), typed);
    // A redirect is reported, not followed.
    QCOMPARE(m_server->paths(), status ? QStringList{kPath} : QStringList{});
}

// Line breaks in the three line edits are removed, not replaced by a blank: "Frage\r\nBcc:"
// arrives as "FrageBcc:". A boundary found in the message must not be used, so the form has to go
// on until one is free. The message contains those ending in 032 and 033, which leaves 034.
void TestContactForm::oneLineFieldsLoseLineBreaksAndTheBoundaryIsFree()
{
    m_server->set(kPath, QByteArray("Ok"));
    m_form->Edit1->setText(QStringLiteral("hilfe@kiln-board.example\r\n"));
    m_form->Edit3->setText(QStringLiteral("Frage\r\nBcc: alle@example.org"));
    m_form->Edit2->setText(QStringLiteral("Kaja\n"));
    // The message holds the boundary of this millisecond and of the next one
    // as lines of their own: a forged part, were either used.
    const QString forged = QStringLiteral("----------030726090504032\r\nContent-Disposition: form-data; "
                                          "name=\"zu\"\r\n\r\nalle@example.org");
    m_form->Memo1->setPlainText(QStringLiteral("Hallo\n") + forged + QStringLiteral("\n--------030726090504033--"));
    runCommand([&] { m_form->BitBtn1Click(); });
    QCOMPARE(m_prompts->texts("error"), QStringList());

    const TestServer::Request &sent = m_server->log.at(0);
    QCOMPARE(sent.header("Content-Type"), QByteArray("multipart/form-data; boundary=--------030726090504034"));
    const QList<QByteArray> parts = sent.body.split('\n');
    // Splitting at LF leaves the CR on each line, so the separator that opens a part is an element
    // of its own. There are four, one for each field; the closing separator has two more hyphens
    // and does not match.
    QCOMPARE(parts.count("----------030726090504034\r"), 4);
    QVERIFY(sent.body.endsWith("\r\n----------030726090504034--\r\n"));
    QVERIFY(sent.body.contains("name=\"zu\"\r\n\r\nhilfe@kiln-board.example\r\n--"));
    QVERIFY(sent.body.contains("name=\"betreff\"\r\n\r\nFrageBcc: alle@example.org\r\n--"));
    QVERIFY(sent.body.contains("name=\"von\"\r\n\r\nKaja\r\n--"));
    // The message itself goes out as typed.
    QVERIFY(sent.body.contains("\r\n\r\nHallo\r\n" + forged.toLatin1() + "\r\n--------030726090504033--\r\n--"));
}

void TestContactForm::charactersOutsideWindows1252StopTheSend_data()
{
    QTest::addColumn<int>("field"); // 2 sender, 3 subject, 4 message
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error"); // empty: sent
    // The euro sign is missing from Latin-1 but is byte 80 in Windows-1252, so this row has to be
    // sent.
    QTest::newRow("euro sign is Windows-1252") << 3 << QStringLiteral("Preis in €") << QString();
    QTest::newRow("check mark in the subject")
        << 3 << QStringLiteral("Erledigt \u2713") << QStringLiteral("\u201E\u2713\u201C (U+2713) im Feld \u201EBetreff\u201C gibt es");
    // The emoji takes two UTF-16 units in a QString. It must be reported as one character with its
    // full code point, not as two halves.
    QTest::newRow("emoji in the sender")
        << 2 << QStringLiteral("Kaja \U0001F600") << QStringLiteral("\u201E\U0001F600\u201C (U+1F600) im Feld \u201EAbsender\u201C gibt es");
    QTest::newRow("letter in line 2 of the message")
        << 4 << QStringLiteral("Hallo\nab\u0142c") << QStringLiteral("(U+0142) im Feld \u201ENachricht\u201C, Zeile 2, Spalte 3 gibt es");
}

void TestContactForm::charactersOutsideWindows1252StopTheSend()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, error);
    m_server->set(kPath, QByteArray("Ok"));
    if (field == 2)
        m_form->Edit2->setText(text);
    else if (field == 3)
        m_form->Edit3->setText(text);
    else
        m_form->Memo1->setPlainText(text);
    // Read back from the form, because in some rows `text` went into another field and the message
    // is whatever the form held before.
    const QString typed = m_form->Memo1->toPlainText();
    runCommand([&] { m_form->BitBtn1Click(); });

    if (error.isEmpty()) {
        QCOMPARE(m_prompts->texts("error"), QStringList());
        QVERIFY(m_server->log.at(0).body.contains("Preis in \x80\r\n"));
        return;
    }
    QCOMPARE(m_prompts->texts("error").size(), 1);
    QVERIFY2(m_prompts->texts("error").at(0).contains(error), qPrintable(m_prompts->texts("error").at(0)));
    QVERIFY(m_prompts->texts("error").at(0).contains(QStringLiteral("Die Nachricht wurde nicht gesendet.")));
    QCOMPARE(m_server->log.size(), 0); // nothing was sent
    QCOMPARE(m_form->Memo1->toPlainText(), typed);
}

void TestContactForm::slowOrHugeAnswersKeepTheMessage_data()
{
    QTest::addColumn<TestServer::Response>("answer");
    QTest::addColumn<QString>("error");
    // A hundred bytes at 50 ms each need about five seconds, far more than the 300 ms allowed in
    // the test.
    QTest::newRow("one byte every 50 ms") << TestServer::slow(QByteArray(100, 'a'), 50)
                                          << QStringLiteral("keine vollständige Antwort");
    // 112LL << 20 is 117440512 bytes. The same 300 ms apply here, but the error must name the
    // size, so the limit of 1 MB has to stop the transfer first.
    QTest::newRow("112 MB") << TestServer::huge(112LL << 20, false) << QStringLiteral("größer als 1 MB");
}

void TestContactForm::slowOrHugeAnswersKeepTheMessage()
{
    QFETCH(TestServer::Response, answer);
    QFETCH(QString, error);
    m_server->set(kPath, answer);
    // Belongs to this form alone; init builds a new one for the next row.
    m_form->answerLimits.deadlineMs = 300;
    const QString typed = QStringLiteral("Meine Nachricht");
    m_form->Memo1->setPlainText(typed);
    runCommand([&] { m_form->BitBtn1Click(); });
    QCOMPARE(m_prompts->texts("error").size(), 1);
    QVERIFY2(m_prompts->texts("error").at(0).contains(error), qPrintable(m_prompts->texts("error").at(0)));
    QCOMPARE(m_form->Memo1->toPlainText(), typed);
}

// CR LF, LF and a lone CR each end one line. A break at the very end closes the last line without
// opening another, so "Danke\r\n" is one line, while "a\n\nb\n\n" keeps one of its final breaks as
// an empty line. An empty answer has no lines at all, not one empty line.
void TestContactForm::answerLines_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("LF") << QStringLiteral("eins\nzwei") << QStringList{"eins", "zwei"};
    QTest::newRow("mixed") << QStringLiteral("a\r\nb\rc\nd") << QStringList{"a", "b", "c", "d"};
    QTest::newRow("final break") << QStringLiteral("Danke\r\n") << QStringList{"Danke"};
    QTest::newRow("empty line kept") << QStringLiteral("a\n\nb\n\n") << QStringList{"a", "", "b", ""};
    QTest::newRow("CR LF is one break") << QStringLiteral("a\r\n\r\nb") << QStringList{"a", "", "b"};
}

void TestContactForm::answerLines()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, lines);
    QCOMPARE(mail::answerLines(answer), lines);
}

void TestContactForm::lastTickedBoxIsTheRecipient_data()
{
    // Clicks on boxes by number (1-8); the same box twice unticks it.
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QString>("recipient");
    QTest::newRow("none") << QList<int>{} << QString();
    QTest::newRow("Admin then Hilfe") << QList<int>{1, 2} << QStringLiteral("hilfe@kiln-board.example");
    QTest::newRow("unticking Hilfe changes nothing")
        << QList<int>{1, 2, 2} << QStringLiteral("hilfe@kiln-board.example");
    QTest::newRow("unticked alone") << QList<int>{7, 7} << QStringLiteral("team@kiln-board.example");
    QTest::newRow("first maker") << QList<int>{4} << QStringLiteral("ofenmeister@kiln-board.example");
    // Box 8 is ticked, then box 5 takes over. The third click unticks box 8 and leaves the address
    // of box 5; the fourth ticks box 8 again and brings its address back.
    QTest::newRow("ticking again wins")
        << QList<int>{8, 5, 8, 8} << QStringLiteral("glutfuchs@kiln-board.example");
}

void TestContactForm::lastTickedBoxIsTheRecipient()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QString, recipient);
    // The rows count boxes from 1, the list from 0.
    for (int box : clicks)
        QTest::mouseClick(m_form->CheckBoxes.at(box - 1), Qt::LeftButton);
    QCOMPARE(m_form->Edit1->text(), recipient);

    m_server->set(kPath, QByteArray("Ok"));
    runCommand([&] { m_form->BitBtn1Click(); });
    // The recipient is the first part of the body, so the start is all that needs comparing. With
    // no box clicked its value is empty and the message is still sent.
    QVERIFY(m_server->log.at(0).body.startsWith("----------030726090504032\r\nContent-Disposition: form-data; "
                                                "name=\"zu\"\r\n\r\n"
                                                + recipient.toUtf8() + "\r\n"));
}

void TestContactForm::tabOrderAndClosing()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Kiln-Board Kontakt"));
    QStringList captions;
    for (QCheckBox *box : m_form->CheckBoxes)
        captions << box->text();
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    QCOMPARE(captions, (QStringList{"Admin", "Hilfe", "Info", "Ofenmeister", "Service", "Support", "Team",
                                    "Glutfuchs"}));

    QList<QWidget *> expected{m_form->Edit1, m_form->Edit2, m_form->Edit3, m_form->Memo1, m_form->BitBtn1,
                              m_form->BitBtn2};
    for (QCheckBox *box : m_form->CheckBoxes)
        expected << box;
    // The focus chain also holds widgets that Tab passes over, such as labels, so the inner loop
    // skips those without the Tab policy. It comes to an end because the chain is a ring and Edit1
    // is part of it. The walk stops at the expected length, so a widget in the wrong place shows
    // up as a difference in the comparison.
    QList<QWidget *> chain{m_form->Edit1};
    while (chain.size() < expected.size()) {
        QWidget *next = chain.constLast()->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        chain << next;
    }
    QCOMPARE(chain, expected);

    // "Schließen" only hides: the contents are there at the next opening.
    m_form->show();
    m_form->Edit3->setText(QStringLiteral("Betreff bleibt"));
    QTest::mouseClick(m_form->BitBtn2, Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    m_form->show();
    QCOMPARE(m_form->Edit3->text(), QStringLiteral("Betreff bleibt"));
}

// The window opens in the sender field; Enter there moves on and sends
// nothing; "Absenden" is the default button; Escape only hides the window.
void TestContactForm::keyboard()
{
    m_form->show();
    // Focus moves are only seen in an active window; before that, focusWidget() need not name a
    // field of this form.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(QApplication::focusWidget(), m_form->Edit2);
    QTest::keyClicks(m_form->Edit2, QStringLiteral("ich"));
    QTest::keyClick(m_form->Edit2, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_form->Edit3);
    QTest::keyClick(m_form->Edit3, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_form->Memo1);
    QTest::keyClicks(m_form->Memo1, QStringLiteral("a"));
    QTest::keyClick(m_form->Memo1, Qt::Key_Return); // a new line of the message
    QCOMPARE(m_form->Memo1->toPlainText(), QStringLiteral("a\n"));
    // Return has been pressed in the sender, the subject and the message by now, and none of the
    // three may have sent anything.
    QCOMPARE(m_server->log.size(), 0);
    QVERIFY(m_form->BitBtn1->isDefault());

    // Sent to the message field on purpose: the key has to get from the multi-line editor to the
    // window.
    QTest::keyClick(m_form->Memo1, Qt::Key_Escape);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_form->Edit2->text(), QStringLiteral("ich"));

    // Enter on a focused "Schließen" closes the window and sends nothing.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // With the focus here, Return must press this button and not the default one, BitBtn1, which
    // would send.
    m_form->BitBtn2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_form->BitBtn2, Qt::Key_Return);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_server->log.size(), 0);
}

QTEST_MAIN(TestContactForm)
#include "tst_contactform.moc"
