#include "app/Startup.h"

#include "app/SplashScreen.h"
#include "app/TForm1.h"
#include "catalogue/Catalogue.h"
#include "community/CommunityWindows.h"
#include "core/Application.h"
#include "core/Failure.h"
#include "core/HttpClient.h"
#include "core/MenuCommand.h"
#include "core/Prompts.h"
#include "editor/DesktopSearch.h"
#include "editor/EditorWindows.h"
#include "editor/FindDialog.h"
#include "editor/InsertSnippet.h"
#include "editor/ScriptEditor.h"
#include "editor/ScriptFiles.h"
#include "extras/Extras.h"
#include "textpages/TextPages.h"
#include "update/Update.h"
#include "update/UpdateCommands.h"

#include <memory>

Program::Program()
{
    WindowRegistry::setInstance(&m_registry);
}

Program::~Program()
{
    // Secondary windows first, the main window last.
    WindowRegistry::setInstance(nullptr);
}

void Program::registerWindows()
{
    // Each subsystem registers its windows; the registry creates them all in
    // the fixed start-up order.
    TForm1 *form = m_main.get();
    m_files = new ScriptFiles(form->SynEdit1, form);
    registerEditorWindows(m_registry, *m_files);
    catalogue::registerPages(m_registry, catalogue::Catalogue::shipped(), snippetInserter());
    registerTextPages(m_registry);
    registerCommunityWindows(m_registry);
    registerExtras(m_registry);
}

catalogue::Inserter Program::snippetInserter() const
{
    ScriptEditor *editor = m_main->SynEdit1;
    return [editor](const QString &snippet) { InsertSnippet(editor, snippet); };
}

void Program::wireMainWindow()
{
    TForm1 *form = m_main.get();
    ScriptFiles *files = m_files;
    auto *find = new FindController(form->SynEdit1, form); // one find dialog for the whole run
    form->setCloseQuery([files] { return files->closeQuery(); });
    form->setSaveAsCommand([files] { files->saveAs(); });
    form->setFindCommand([find] { find->show(); });
    menucommand::bind(form->menus.neu, [] { openWindow(269, false); });
    menucommand::bind(form->menus.oeffnen, [files] { files->open(); });
    menucommand::bind(form->menus.windowsSuche, [] { DesktopSearch().run(); });

    // The catalogue menus, built once from the catalogue read at start-up.
    catalogue::populateMenus(catalogue::Catalogue::shipped(), form->menus.imports, form->menus.events,
                             form->menus.eventVariablen, form->menus.befehle, snippetInserter());

    // The main window's update component; its URLs come from the service host.
    auto *update = new TUpdate(form);
    update->setObjectName(QStringLiteral("Update"));
    bindUpdateMenu(update, form->menus.aufNeueVersionPruefen, form->menus.updateHerunterladen, form);

    fillRadioMenu(form->menus.onlineRadio);
    fillContributorsMenu(form->menus.mitwirkende);
    // The main window's HTTP client of the addon downloads.
    auto *http = new HttpClient(form);
    http->setObjectName(QStringLiteral("IdHTTP1"));
    fillAddonsMenu(form->menus.addons, http);
    bindBoardMenu(form->menus.scriptVeroeffentlichen, form->menus.downloadsAnschauen);
}

void Program::start()
{
    auto splash = std::make_unique<TSplashScreen>();
    splash->showAndPaint();
    try {
        QCoreApplication::setApplicationName(QStringLiteral("Veltrano"));
        m_main = std::make_unique<TForm1>();
        m_registry.setMainWindow(m_main.get());
        if (afterMainWindowCreated)
            afterMainWindowCreated();
        registerWindows();
        m_registry.createAll();
        wireMainWindow();
        splash->hide();
    } catch (...) {
        splash.reset();
        throw;
    }
    splash.reset();
    if (beforeMainWindowShown)
        beforeMainWindowShown();
    m_main->showMaximized();
}

int runVeltrano(int argc, char **argv)
{
    // The board pages' browser engine, loaded later as a module, shares
    // OpenGL contexts with the widgets; that must be said before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    VeltranoApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Veltrano"));
    // Secondary windows may stay open; only the main window ends the loop.
    app.setQuitOnLastWindowClosed(false);
    Program program;
    try {
        program.start();
    } catch (const std::exception &error) {
        reportFailure(error);
        return 1;
    }
    return app.exec();
}
