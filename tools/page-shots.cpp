// Renders every description page into <folder>/page-<id>.png, for reviewing
// the layout without clicking through the menus.
//   QT_QPA_PLATFORM=offscreen page-shots <folder> [id ...]
#include "catalogue/Catalogue.h"
#include "core/Failure.h"
#include "core/WindowRegistry.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

using namespace catalogue;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Exit code 2 marks a missing folder argument, while 1 is kept for a Failure.
    if (args.isEmpty()) {
        QTextStream(stderr) << "usage: page-shots <folder> [id ...]\n";
        return 2;
    }
    try {
        const Catalogue &c = Catalogue::shipped();
        WindowRegistry registry;
        // Windows for all pages are registered and created even when only a few ids are requested;
        // the filter applies only to rendering.
        registerPages(registry, c, [](const QString &) {});
        registry.createAll();
        const QDir dir(args.first());
        QDir().mkpath(dir.path());
        for (const Page &p : c.pages()) {
            // With no ids after the folder, every page is rendered. Ids are compared as text, so
            // "07" does not select page 7.
            if (args.size() > 1 && !args.contains(QString::number(p.id)))
                continue;
            QWidget *w = registry.window(p.id);
            w->show();
            w->grab().save(dir.filePath(QStringLiteral("page-%1.png").arg(p.id)));
            // Hiding each window after its grab keeps them from piling up on the screen.
            w->hide();
        }
    } catch (const Failure &f) {
        QTextStream(stderr) << f.message() << '\n';
        return 1;
    }
    return 0;
}
