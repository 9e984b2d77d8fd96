/*
 * Reports exceptions that escape an event handler, and loads Qt's German catalogues as the
 * application object is built.
 */
#include "core/Application.h"

#include "core/Failure.h"

#include <QLibraryInfo>
#include <QTranslator>

VeltranoApplication::VeltranoApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    installGermanQtTexts(this);
}

bool VeltranoApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        reportFailure(error);
        // Tells Qt that the event was dealt with.
        return true;
    }
}

bool installGermanQtTexts(QCoreApplication *app)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool any = false;
    // "qt" pulls in the base and multimedia catalogues; the browser view of
    // the board pages has its own.
    for (const char *catalogue : {"qt_de", "qtwebengine_de"}) {
        // A translator holds one catalogue and must live while installed, so each gets its own,
        // owned by the application; one success is enough for true.
        auto *translator = new QTranslator(app);
        if (translator->load(QString::fromLatin1(catalogue), folder)) {
            app->installTranslator(translator);
            any = true;
        } else {
            delete translator;
        }
    }
    return any;
}
