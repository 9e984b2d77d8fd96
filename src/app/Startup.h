#pragma once

#include "catalogue/Catalogue.h"
#include "core/MainEntries.h"
#include "core/WindowRegistry.h"

#include <memory>

class RecoveryJournal;
class ScriptFiles;
class TForm1;
class TSplashScreen;
class VeltranoApplication;

// The program: start-up in its fixed order, then the event loop.
class Program
{
public:
    Program();
    ~Program();

    // Splash, main window, every other window once, splash gone, main window
    // shown maximised. Throws when a window cannot be created (the splash is
    // gone by then).
    void start();

    TForm1 *mainWindow() const { return m_main.get(); }
    WindowRegistry &registry() { return m_registry; }

    // Hooks for tests: called right after the main window was created and
    // right before the main window is shown.
    std::function<void()> afterMainWindowCreated;
    std::function<void()> beforeMainWindowShown;

private:
    void registerWindows();
    void wireMainWindow();
    // The main window's own commands: "Beenden" and "Drucken".
    MainEntries mainWindowEntries();
    // Hands a snippet to the main window's editor through InsertSnippet.
    catalogue::Inserter snippetInserter() const;

    WindowRegistry m_registry;
    std::unique_ptr<TForm1> m_main;
    ScriptFiles *m_files = nullptr; // owned by the main window
    RecoveryJournal *m_journal = nullptr; // owned by the main window
};

// The application object as the program makes it (name, quit rule).
std::unique_ptr<VeltranoApplication> createApplication(int &argc, char **argv);

// main(): the application object, start-up, the event loop.
int runVeltrano(int argc, char **argv);
