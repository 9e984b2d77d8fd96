// The browser view lives in its own module: the browser engine's libraries
// are large enough that linking them into the program would double its
// start-up time, and most sessions never open a board page.
#include <QWebEngineView>

extern "C" Q_DECL_EXPORT QWidget *veltranoCreateBrowserView(QWidget *parent)
{
    return new QWebEngineView(parent);
}
