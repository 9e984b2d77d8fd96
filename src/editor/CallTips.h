#pragma once

#include <QObject>

class ScriptEditor;

// After the opening bracket of a known command, a call tip with its
// signature and the first line of its description, broken into lines and
// kept on the screen where it would not fit. The closing bracket, Escape or
// leaving the line closes it.
class CallTips : public QObject
{
    Q_OBJECT
public:
    explicit CallTips(ScriptEditor *editor);

    // The tip for a call of `name` ("es.msg"), empty for an unknown name.
    static QString tipFor(const QString &name);

private:
    void onCharAdded(int ch);

    ScriptEditor *m_editor;
    int m_line = -1;
};
