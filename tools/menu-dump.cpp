// Prints the main window's menu bar, tray menu and context menu as start-up
// builds them, one item per line, and what choosing each item opens:
//   Sonstiges > Autosave | opens TForm531
//   Kontakt | opens TForm35 modal
// Items that reach the network, the desktop or the catalogue's pages are
// listed but not chosen, and so is "Beenden". Run with QT_QPA_PLATFORM=offscreen.
#include "app/Startup.h"
#include "app/TForm1.h"
#include "core/Application.h"
#include "core/MenuCommand.h"
#include "core/Prompts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTextStream>
#include <QTimer>

namespace {

// Answers every box as cancelled and notes what was asked.
class QuietPrompts : public Prompts
{
public:
    QStringList asked;
    void error(const QString &text) override { asked << "error " + text; }
    void information(const QString &text) override { asked << "information " + text; }
    Answer confirm(const QString &text) override
    {
        asked << "confirm " + text;
        return Answer::Abort;
    }
    int choose(const QString &text, const QStringList &, int) override
    {
        asked << "choose " + text;
        return -1;
    }
    QString openFile(const QString &title, const QString &, const QStringList &) override
    {
        asked << "open " + title;
        return {};
    }
    QString saveFile(const QString &title, const QString &, const QStringList &, const QString &, bool) override
    {
        asked << "save " + title;
        return {};
    }
    QString folder(const QString &title, const QString &) override
    {
        asked << "folder " + title;
        return {};
    }
    bool printSetup(QPrinter &) override
    {
        asked << "print";
        return false;
    }
};

QString plain(const QAction *a)
{
    return QString(menucommand::caption(a)).remove(QLatin1Char('&'));
}

bool chosen(QString path)
{
    // The tray and context menu items carry their menu's prefix; the list
    // names the items by their own captions.
    for (const QLatin1String prefix : {QLatin1String("tray: "), QLatin1String("context: ")}) {
        if (path.startsWith(prefix))
            path.remove(0, prefix.size());
    }
    static const QStringList skipped = {"Imports", "Events", "Event Variablen", "Befehle", "Addons > Ofenmeister",
                                        "Online Radio", "Windows Suche", "Update > ", "Kiln-Board", "Beenden"};
    for (const QString &s : skipped) {
        if (path.startsWith(s) || path.contains(" > " + s))
            return false;
    }
    return true;
}

// What choosing `a` shows: the windows that appear, modal or not.
QString outcome(QAction *a, QuietPrompts &prompts)
{
    const menucommand::Handler run = menucommand::handler(a);
    if (!run)
        return QStringLiteral("no handler");
    QStringList before;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            before << w->objectName();
    }
    QString modal;
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&modal] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            modal = m->objectName();
            m->hide();
        }
    });
    closer.start(0);
    prompts.asked.clear();
    try {
        run();
    } catch (const std::exception &) {
        prompts.asked << "failure";
    }
    closer.stop();
    QCoreApplication::processEvents();
    QStringList out;
    if (!modal.isEmpty())
        out << "opens " + modal + " modal";
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !before.contains(w->objectName()) && !w->inherits("QMenu")) {
            out << "opens " + w->objectName();
            w->hide();
        }
    }
    out << prompts.asked;
    return out.isEmpty() ? QStringLiteral("runs") : out.join(", ");
}

void dump(QTextStream &out, QAction *a, const QString &path, QuietPrompts &prompts, bool choose)
{
    if (a->isSeparator()) {
        out << path << "-\n";
        return;
    }
    const QString here = path + plain(a);
    if (QMenu *sub = a->menu()) {
        menucommand::complete(sub);
        out << here << '\n';
        for (QAction *child : sub->actions())
            dump(out, child, here + " > ", prompts, choose);
        return;
    }
    out << here;
    if (!a->shortcut().isEmpty())
        out << " [" << a->shortcut().toString() << ']';
    if (!a->isEnabled())
        out << " (disabled)";
    if (a->isCheckable())
        out << " (check)";
    out << " | " << (choose && chosen(here) ? outcome(a, prompts) : QStringLiteral("not chosen")) << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    VeltranoApplication app(argc, argv);
    QuietPrompts prompts;
    Prompts::install(&prompts);
    Program program;
    program.start();
    TForm1 *form = program.mainWindow();
    const bool choose = app.arguments().contains(QStringLiteral("--choose"));
    QTextStream out(stdout);
    for (QAction *a : form->menuBar()->actions())
        dump(out, a, QString(), prompts, choose);
    for (QAction *a : form->TrayMenu->actions())
        dump(out, a, QStringLiteral("tray: "), prompts, choose);
    for (QAction *a : form->PopupMenu1->actions())
        dump(out, a, QStringLiteral("context: "), prompts, choose);
    out.flush();
    Prompts::install(nullptr);
    return 0;
}
