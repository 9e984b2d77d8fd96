// The browser view lives in its own module: the browser engine's libraries
// are large enough that linking them into the program would double its
// start-up time, and most sessions never open a board page.
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QWebEngineView>

// QtGui's setter of the global share context; exported, but only declared in
// its private headers.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace {

// The browser engine draws through OpenGL contexts shared with the widgets'.
// Asking for that before the application object exists (the usual way) makes
// Qt create the share context at start-up, which loads the OpenGL driver (and
// with Mesa, LLVM) into every session. The board windows are the only users
// of OpenGL and nothing draws through it before the first of them is shown,
// so the share context is made here, just before the first view.
void shareContextsWithWidgets()
{
    if (QOpenGLContext::globalShareContext())
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    // Installed even when it could not be made: the engine reads the shared
    // context's format and crashes when it finds none.
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace

extern "C" Q_DECL_EXPORT QWidget *veltranoCreateBrowserView(QWidget *parent)
{
    shareContextsWithWidgets();
    auto *view = new QWebEngineView(parent);
    // An empty page makes the view's drawing surface now, while its window
    // has no native window yet. Made later, after the window is shown, it
    // makes Qt build the window's native window anew, and the new one has
    // lost what the window manager was told (maximised, owned by the main
    // window, no task-bar entry).
    view->setUrl(QUrl(QStringLiteral("about:blank")));
    return view;
}
