// Runs from an installed copy of the program, beside the installed `veltrano`:
// start-up exactly as the program does it, then the first board page from the
// menu, then the music player's back end. Passes when the main window shows,
// the board page's browser view comes from the browser file named on the
// command line and the media module from the folder beside it.
#include "ScriptedPrompts.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "community/BoardPages.h"
#include "community/CommunityWindows.h"
#include "core/Application.h"
#include "extras/Extras.h"
#include "extras/MusicPlayer.h"

#include <QAction>
#include <QDir>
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

// Files whose name contains `part` that this process has mapped, or that a
// child process runs: the browser may be a module or a program of its own.
QSet<QString> loadedFiles(const QString &part)
{
    QSet<QString> files;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (maps.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const int slash = line.indexOf('/');
            if (slash >= 0 && line.contains(part.toUtf8()))
                files.insert(QFileInfo(QString::fromUtf8(line.mid(slash))).canonicalFilePath());
        }
    }
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so count from its end.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() < 2 || rest.at(1) != self)
            continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
        if (QFileInfo(exe).fileName().contains(part))
            files.insert(exe);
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

    // The application object exactly as the program makes it, so the browser
    // module has to bring its own OpenGL set-up, as in the real program.
    const auto app = createApplication(argc, argv);
    ScriptedPrompts prompts; // a failure shows up in the record, not in a box
    Program program;
    program.start();
    if (!QTest::qWaitForWindowExposed(program.mainWindow()))
        return fail(QStringLiteral("the main window did not show"));

    const QString module = QFileInfo(expected).completeBaseName();
    if (!loadedFiles(module).isEmpty())
        return fail(QStringLiteral("the browser module was loaded before a board page was opened"));
    program.mainWindow()->item({QStringLiteral("Sonstiges"), QStringLiteral("Kiln-Board"), QStringLiteral("Downloads anschauen")})->trigger();
    auto *board = program.registry().as<BoardWindow>(community::BoardDownloads);
    QWidget *view = board ? board->findChild<QWidget *>(QStringLiteral("WebBrowser1")) : nullptr;
    if (!prompts.calls.isEmpty())
        return fail(QStringLiteral("error box: %1").arg(prompts.calls.first().text));
    if (!view || !view->inherits("QWebEngineView"))
        return fail(QStringLiteral("the board page has no browser view"));
    if (!QTest::qWaitForWindowExposed(board))
        return fail(QStringLiteral("the board page did not show"));
    // A browser program of its own may take a moment to start.
    (void)QTest::qWaitFor([&] { return !loadedFiles(module).isEmpty(); }, 10000);
    const QSet<QString> loaded = loadedFiles(module);
    if (loaded != QSet<QString>{expected})
        return fail(QStringLiteral("browser module loaded from %1, expected %2")
                        .arg(QStringList(loaded.values()).join(QStringLiteral(", ")), expected));

    // The music player's back end comes from the same private folder.
    auto *player = program.registry().as<TForm267>(extras::MusicPlayer);
    if (!player || !player->mediaPlayer())
        return fail(QStringLiteral("the music player's back end did not load: %1")
                        .arg(prompts.calls.isEmpty() ? QString() : prompts.calls.last().text));
    const QString media =
        QFileInfo(QFileInfo(expected).dir().filePath(QStringLiteral("veltrano_media.so"))).canonicalFilePath();
    const QSet<QString> mediaLoaded = loadedFiles(QStringLiteral("veltrano_media"));
    if (media.isEmpty() || mediaLoaded != QSet<QString>{media})
        return fail(QStringLiteral("media module loaded from %1, expected the one beside %2")
                        .arg(QStringList(mediaLoaded.values()).join(QStringLiteral(", ")), expected));
    std::printf("main window shown; board page view from %s; media back end from %s\n", qPrintable(expected),
                qPrintable(media));
    return 0;
}
