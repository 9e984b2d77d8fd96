#pragma once

#include "core/Prompts.h"

#include <QList>
#include <QQueue>
#include <QString>

// Stands in for every message box and dialog in a test. Each call is
// recorded; answers come from queues the test fills beforehand. A dialog
// asked for without a queued answer is cancelled (empty path, Abort, false).
// Installs itself for its lifetime.
class ScriptedPrompts : public Prompts
{
public:
    struct Call {
        QString kind; // "error", "information", "confirm", "choose", "open", "save", "folder", "print"
        QString text; // message text or dialog title
    };

    ScriptedPrompts() { Prompts::install(this); }
    ~ScriptedPrompts() override { Prompts::install(nullptr); }

    QList<Call> calls;
    QQueue<Answer> answers;
    QQueue<int> choices; // button indexes for choose(); none queued: -1
    QQueue<QString> paths;
    QQueue<bool> printAnswers;

    QStringList texts(const QString &kind) const;
    void clear() { calls.clear(); }

    void error(const QString &text) override;
    void information(const QString &text) override;
    Answer confirm(const QString &text) override;
    int choose(const QString &text, const QStringList &buttons, int defaultButton) override;
    QString openFile(const QString &title, const QString &directory,
                     const QStringList &filters) override;
    QString saveFile(const QString &title, const QString &directory,
                     const QStringList &filters, const QString &defaultSuffix,
                     bool confirmOverwrite = true) override;
    QString folder(const QString &title, const QString &directory) override;
    bool printSetup(QPrinter &printer) override;

    // Start folder, filters and suffix of the last file or folder dialog, for
    // tests that check them.
    QString lastDirectory;
    QStringList lastFilters;
    QString lastSuffix;
    bool lastConfirmOverwrite = true;
    // Buttons and default of the last choose().
    QStringList lastButtons;
    int lastDefaultButton = -1;
};
