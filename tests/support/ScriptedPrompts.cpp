/*
 * Records each prompt call and answers it at once, so code that would wait for a user runs
 * straight through in a test. Calls that return something take the front of a queue, so replies
 * are used up in the order they were queued. openFile, saveFile and folder share `paths`, whatever
 * the mix of dialogs.
 */
#include "ScriptedPrompts.h"

QStringList ScriptedPrompts::texts(const QString &kind) const
{
    QStringList out;
    for (const Call &c : calls) {
        if (c.kind == kind)
            out << c.text;
    }
    return out;
}

void ScriptedPrompts::error(const QString &text)
{
    // Nothing is returned, so no queue is touched here.
    calls.append({QStringLiteral("error"), text});
}

void ScriptedPrompts::information(const QString &text)
{
    calls.append({QStringLiteral("information"), text});
}

Prompts::Answer ScriptedPrompts::confirm(const QString &text)
{
    calls.append({QStringLiteral("confirm"), text});
    // The queue is tested first because dequeue() needs an entry.
    return answers.isEmpty() ? Answer::Abort : answers.dequeue();
}

int ScriptedPrompts::choose(const QString &text, const QStringList &buttons, int defaultButton)
{
    calls.append({QStringLiteral("choose"), text});
    lastButtons = buttons;
    lastDefaultButton = defaultButton;
    // -1 is no valid button index, so it cannot pass for a choice.
    return choices.isEmpty() ? -1 : choices.dequeue();
}

QString ScriptedPrompts::openFile(const QString &title, const QString &directory, const QStringList &filters)
{
    lastDirectory = directory;
    calls.append({QStringLiteral("open"), title});
    lastFilters = filters;
    return paths.isEmpty() ? QString() : paths.dequeue();
}

QString ScriptedPrompts::saveFile(const QString &title, const QString &directory, const QStringList &filters,
                                  const QString &defaultSuffix, bool confirmOverwrite)
{
    lastDirectory = directory;
    lastConfirmOverwrite = confirmOverwrite;
    calls.append({QStringLiteral("save"), title});
    lastFilters = filters;
    lastSuffix = defaultSuffix;
    // With "a" and "b" queued, an openFile followed by this call gets "b".
    return paths.isEmpty() ? QString() : paths.dequeue();
}

QString ScriptedPrompts::folder(const QString &title, const QString &directory)
{
    lastDirectory = directory;
    calls.append({QStringLiteral("folder"), title});
    return paths.isEmpty() ? QString() : paths.dequeue();
}

bool ScriptedPrompts::printSetup(QPrinter &)
{
    // The empty text still adds an entry, so texts("print") has one item per call. The printer is
    // left untouched.
    calls.append({QStringLiteral("print"), QString()});
    return printAnswers.isEmpty() ? false : printAnswers.dequeue();
}
