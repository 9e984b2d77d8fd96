#include "app/Startup.h"

#include "app/SplashScreen.h"
#include "app/TForm1.h"
#include "core/Application.h"
#include "core/Failure.h"
#include "core/Prompts.h"
#include "core/MenuCommand.h"
#include "editor/DesktopSearch.h"
#include "editor/EditorWindows.h"
#include "editor/FindDialog.h"
#include "editor/InsertSnippet.h"
#include "editor/ScriptFiles.h"
#include "editor/ScriptEditor.h"

#ifdef HAVE_VELTRANO_CATALOGUE
#include "catalogue/Catalogue.h"
#endif
#ifdef HAVE_VELTRANO_COMMUNITY
#include "community/CommunityWindows.h"
#include "core/HttpClient.h"
#endif
#ifdef HAVE_VELTRANO_EXTRAS
#include "extras/Extras.h"
#endif
#ifdef HAVE_VELTRANO_TEXTPAGES
#include "textpages/TextPages.h"
#endif
#ifdef HAVE_VELTRANO_UPDATE
#include "update/Update.h"
#include "update/UpdateCommands.h"
#endif

#include <QMenuBar>
#include <QTimer>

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
    const auto insert = [form](const QString &snippet) { InsertSnippet(form->SynEdit1, snippet); };
    Q_UNUSED(insert);
#ifdef HAVE_VELTRANO_CATALOGUE
    // The catalogue: read once, its menus built once, its pages registered.
    const catalogue::Catalogue &content = catalogue::Catalogue::shipped();
    catalogue::populateMenus(content, form->menus.imports, form->menus.events, form->menus.eventVariablen,
                             form->menus.befehle, insert);
    catalogue::registerPages(m_registry, content, insert);
#endif
#ifdef HAVE_VELTRANO_TEXTPAGES
    registerTextPages(m_registry);
#endif
#ifdef HAVE_VELTRANO_COMMUNITY
    registerCommunityWindows(m_registry);
#endif
#ifdef HAVE_VELTRANO_EXTRAS
    registerExtras(m_registry);
#endif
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
#ifdef HAVE_VELTRANO_UPDATE
    // The main window's update component; its URLs come from the service host.
    auto *update = new TUpdate(form);
    update->setObjectName(QStringLiteral("Update"));
    bindUpdateMenu(update, form->menus.aufNeueVersionPruefen, form->menus.updateHerunterladen, form);
#endif
#ifdef HAVE_VELTRANO_EXTRAS
    fillRadioMenu(form->menus.onlineRadio);
#endif
#ifdef HAVE_VELTRANO_COMMUNITY
    fillContributorsMenu(form->menus.mitwirkende);
    // The main window's HTTP client of the addon downloads.
    auto *http = new HttpClient(form);
    http->setObjectName(QStringLiteral("IdHTTP1"));
    fillAddonsMenu(form->menus.addons, http);
    bindBoardMenu(form->menus.scriptVeroeffentlichen, form->menus.downloadsAnschauen);
#endif
    Q_UNUSED(form);
}

void Program::start()
{
    auto splash = std::make_unique<TSplashScreen>();
    splash->showAndPaint();
    try {
        QCoreApplication::setApplicationName(QStringLiteral("Veltrano"));
        m_main = std::make_unique<TForm1>();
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
