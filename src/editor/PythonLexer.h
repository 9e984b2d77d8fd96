#pragma once

#include <Qsci/qscilexercustom.h>

#include <QFont>

// Python highlighting (SynPythonSyn1): the token classes, word lists and
// colours the program's users know. Works on the UTF-8 bytes Scintilla
// stores; a line's state records an open triple-quoted string.
class PythonLexer : public QsciLexerCustom
{
    Q_OBJECT
public:
    enum Style {
        Identifier = 0, // also white space
        Comment,
        Reserved,
        Keyword,
        SystemName,
        String,
        DocString,
        Number,
        Hex,
        Octal,
        Float,
        Symbol,
        SyntaxError,
        StyleCount
    };

    explicit PythonLexer(QObject *parent = nullptr);

    const char *language() const override { return "Python"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;

    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    bool defaultEolFill(int style) const override;

    void setBaseFont(const QFont &font);

    static bool isReserved(const QByteArray &word);
    static bool isKeyword(const QByteArray &word);
    static bool isSystemName(const QByteArray &word);

    // The desktop background colour of the classic Windows scheme; Qt has no
    // palette role for it.
    static QColor desktopColor() { return QColor(0x3A, 0x6E, 0xA5); }

private:
    QFont m_font;
};
