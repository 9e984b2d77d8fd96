// Runs from an installed copy of the program, beside the installed `veltrano`:
// start-up exactly as the program does it, then the first board page from the
// menu. Passes when the main window shows and the board page's browser view
// comes from the module file named on the command line.
#include "ScriptedPrompts.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "community/BoardPages.h"
#include "community/CommunityWindows.h"
#include "core/Application.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTest>

#include <cstdio>

namespace {

int fail(const QString &why)
{
    std::fprintf(stderr, "installed check: %s\n", qPrintable(why));
    return 1;
}

// Files this process has mapped whose name contains `part`.
QSet<QString> mappedFiles(const QString &part)
{
    QSet<QString> files;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash >= 0 && line.contains(part.toUtf8()))
            files.insert(QFileInfo(QString::fromUtf8(line.mid(slash))).canonicalFilePath());
    }
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return fail(QStringLiteral("usage: veltrano-installed-check <expected browser module>"));
    const QString expected = QFileInfo(QString::fromLocal8Bit(argv[1])).canonicalFilePath();
    if (expected.isEmpty())
        return fail(QStringLiteral("%1 does not exist").arg(QString::fromLocal8Bit(argv[1])));

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    VeltranoApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    ScriptedPrompts prompts; // a failure shows up in the record, not in a box
    Program program;
    program.start();
    if (!QTest::qWaitForWindowExposed(program.mainWindow()))
        return fail(QStringLiteral("the main window did not show"));

    const QString module = QFileInfo(expected).completeBaseName();
    if (!mappedFiles(module).isEmpty())
        return fail(QStringLiteral("the browser module was loaded before a board page was opened"));
    program.mainWindow()->menus.downloadsAnschauen->trigger();
    auto *board = program.registry().as<BoardWindow>(community::BoardDownloads);
    QWidget *view = board ? board->findChild<QWidget *>(QStringLiteral("WebBrowser1")) : nullptr;
    if (!prompts.calls.isEmpty())
        return fail(QStringLiteral("error box: %1").arg(prompts.calls.first().text));
    if (!view || !view->inherits("QWebEngineView"))
        return fail(QStringLiteral("the board page has no browser view"));
    if (!QTest::qWaitForWindowExposed(board))
        return fail(QStringLiteral("the board page did not show"));
    const QSet<QString> loaded = mappedFiles(module);
    if (loaded != QSet<QString>{expected})
        return fail(QStringLiteral("browser module loaded from %1, expected %2")
                        .arg(QStringList(loaded.values()).join(QStringLiteral(", ")), expected));
    std::printf("main window shown; board page view from %s\n", qPrintable(expected));
    return 0;
}
