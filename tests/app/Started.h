#pragma once

#include "ScriptedPrompts.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "core/WindowRegistry.h"
#include "editor/ScriptEditor.h"

#include <QAction>
#include <QTest>

// The program as start-up builds it: every window, the menus made from
// every subsystem's declarations, the main window shown. The prompts are
// scripted for its whole life.
struct Started {
    ScriptedPrompts prompts;
    Program program;
    TForm1 *form = nullptr;

    Started()
    {
        program.start();
        form = program.mainWindow();
    }
    QWidget *window(int number) { return program.registry().window(number); }
    QAction *item(const QStringList &path) const
    {
        QAction *a = form->item(path);
        if (!a)
            qWarning("no item %s", qPrintable(path.join(" > ")));
        return a;
    }
    bool activate()
    {
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            return false;
        form->SynEdit1->setFocus();
        return true;
    }
};
