// The highlighter's tokeniser, stage by stage and as a whole line, without
// an editor: each token as its text and style, and the state the line ends
// in.
#include "editor/PythonLexer.h"
#include "editor/PythonTokens.h"

#include <QtTest>

using namespace pythontokens;

namespace {

using P = PythonLexer;

// "text|style" per token.
QStringList tokens(const QByteArray &line, LineState state, LineState *end)
{
    QStringList out;
    int at = 0;
    *end = lexLine(line, state, [&](int length, int style) {
        out << QString::fromUtf8(line.mid(at, length)) + QLatin1Char('|') + QString::number(style);
        at += length;
    });
    return out;
}

QString t(const char *text, int style)
{
    return QString::fromUtf8(text) + QLatin1Char('|') + QString::number(style);
}

} // namespace

Q_DECLARE_METATYPE(LineState)

class TestPythonTokens : public QObject
{
    Q_OBJECT
private slots:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<LineState>("state");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<LineState>("end");
        const LineState code = LineState::Code;
        QTest::newRow("call") << QByteArray("\tes.msg(x, 1) # hi") << code
                              << QStringList{t("\t", P::Identifier), t("es", P::Identifier), t(".", P::Symbol),
                                             t("msg", P::Identifier), t("(", P::Symbol), t("x", P::Identifier),
                                             t(",", P::Symbol), t(" ", P::Identifier), t("1", P::Number),
                                             t(")", P::Symbol), t(" ", P::Identifier), t("# hi", P::Comment)}
                              << code;
        QTest::newRow("words") << QByteArray("def self __init__") << code
                               << QStringList{t("def", P::Reserved), t(" ", P::Identifier), t("self", P::Keyword),
                                              t(" ", P::Identifier), t("__init__", P::SystemName)}
                               << code;
        QTest::newRow("prefixed string") << QByteArray("ur'a\\'b'+x") << code
                                         << QStringList{t("ur'a\\'b'", P::String), t("+", P::Symbol),
                                                        t("x", P::Identifier)}
                                         << code;
        QTest::newRow("prefix-like word") << QByteArray("bar'x'") << code
                                          << QStringList{t("bar", P::Identifier), t("'x'", P::String)} << code;
        QTest::newRow("doc string opens") << QByteArray("x = \"\"\"doc") << code
                                          << QStringList{t("x", P::Identifier), t(" ", P::Identifier),
                                                         t("=", P::Symbol), t(" ", P::Identifier),
                                                         t("\"\"\"doc", P::DocString)}
                                          << LineState::TripleDouble;
        QTest::newRow("doc string closes") << QByteArray("end''' + 1") << LineState::TripleSingle
                                           << QStringList{t("end'''", P::DocString), t(" ", P::Identifier),
                                                          t("+", P::Symbol), t(" ", P::Identifier),
                                                          t("1", P::Number)}
                                           << code;
        QTest::newRow("doc string goes on") << QByteArray("still '' open") << LineState::TripleSingle
                                            << QStringList{t("still '' open", P::DocString)}
                                            << LineState::TripleSingle;
        QTest::newRow("continued string") << QByteArray("'abc\\") << code
                                          << QStringList{t("'abc\\", P::String)} << LineState::Single;
        QTest::newRow("continued string ends") << QByteArray("def\" x") << LineState::Double
                                               << QStringList{t("def\"", P::String), t(" ", P::Identifier),
                                                              t("x", P::Identifier)}
                                               << code;
        QTest::newRow("continued string not ended") << QByteArray("no end") << LineState::Double
                                                    << QStringList{t("no end", P::String)} << code;
        QTest::newRow("never closed") << QByteArray("x('open") << code
                                      << QStringList{t("x", P::Identifier), t("(", P::Symbol),
                                                     t("'open", P::SyntaxError)}
                                      << code;
        QTest::newRow("not python") << QByteArray("a != b $") << code
                                    << QStringList{t("a", P::Identifier), t(" ", P::Identifier), t("!=", P::Symbol),
                                                   t(" ", P::Identifier), t("b", P::Identifier),
                                                   t(" ", P::Identifier), t("$", P::SyntaxError)}
                                    << code;
        QTest::newRow("empty, string open") << QByteArray() << LineState::TripleDouble
                                            << QStringList{t("", P::DocString)} << LineState::TripleDouble;
    }

    void lines()
    {
        QFETCH(QByteArray, line);
        QFETCH(LineState, state);
        QFETCH(QStringList, expected);
        QFETCH(LineState, end);
        LineState got = LineState::Code;
        QCOMPARE(tokens(line, state, &got), expected);
        QCOMPARE(int(got), int(end));
    }

    void numbers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("style");
        QTest::newRow("decimal") << QByteArray("42)") << 2 << int(P::Number);
        QTest::newRow("long") << QByteArray("42L") << 3 << int(P::Number);
        QTest::newRow("hex") << QByteArray("0x1fA+") << 5 << int(P::Hex);
        QTest::newRow("octal 0o") << QByteArray("0o17 ") << 4 << int(P::Octal);
        QTest::newRow("octal as in Python 2") << QByteArray("0755") << 4 << int(P::Octal);
        QTest::newRow("zero") << QByteArray("0,") << 1 << int(P::Number);
        QTest::newRow("fraction") << QByteArray("1.5.") << 3 << int(P::Float);
        QTest::newRow("leading point") << QByteArray(".5") << 2 << int(P::Float);
        QTest::newRow("exponent") << QByteArray("1e-3*") << 4 << int(P::Float);
        QTest::newRow("no exponent without digits") << QByteArray("1e+") << 2 << int(P::SyntaxError);
        QTest::newRow("imaginary") << QByteArray("2.0j") << 4 << int(P::Float);
        QTest::newRow("runs into letters") << QByteArray("12abc d") << 5 << int(P::SyntaxError);
    }

    void numbers()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, length);
        QFETCH(int, style);
        const Token token = number(text, 0);
        QCOMPARE(token.end, length);
        QCOMPARE(token.style, style);
    }

    void stringEnds()
    {
        QCOMPARE(stringEnd("a\\'b' c", 0, '\'', false), 5);
        QCOMPARE(stringEnd("a\\", 0, '\'', false), -1);
        QCOMPARE(stringEnd("x'' '''y", 0, '\'', true), 7);
        QCOMPARE(stringEnd("x\"\"\" ", 0, '\'', true), -1);
    }
};

QTEST_GUILESS_MAIN(TestPythonTokens)
#include "tst_pythontokens.moc"
