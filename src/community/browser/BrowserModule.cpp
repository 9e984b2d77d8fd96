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
// and have no native window before their first show, so the share context is
// made here, before the first view and before any window that shows one.
void shareContextsWithWidgets()
{
    if (QOpenGLContext::globalShareContext())
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    // Installed even when it could not be made, as Qt does with the
    // attribute: the engine checks the context, it must not find none.
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace

extern "C" Q_DECL_EXPORT QWidget *veltranoCreateBrowserView(QWidget *parent)
{
    shareContextsWithWidgets();
    return new QWebEngineView(parent);
}
