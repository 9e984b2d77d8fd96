#include "editor/EditorAccessibility.h"

#include "editor/ScriptEditor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QSet>

namespace editoraccessibility {
namespace {

// Whether an assistive technology listens. QAccessible::isActive() asks the
// platform; the observer's flag also follows QAccessible::setActive() on
// platforms without an accessibility bridge (offscreen).
bool g_active = false;

class QuietEditorAccessible;
QSet<QuietEditorAccessible *> &quietOnes()
{
    static QSet<QuietEditorAccessible *> all;
    return all;
}

// An editable text widget without a text interface: nothing to keep in step
// with the document while nobody reads it.
class QuietEditorAccessible : public QAccessibleWidget
{
public:
    explicit QuietEditorAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::EditableText)
    {
        quietOnes().insert(this);
    }
    ~QuietEditorAccessible() override { quietOnes().remove(this); }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Without an interface from here Qt goes on to QScintilla's factory,
    // which serves the base class.
    if (g_active || className != QLatin1String(ScriptEditor::staticMetaObject.className()))
        return nullptr;
    auto *editor = qobject_cast<ScriptEditor *>(object);
    return editor ? new QuietEditorAccessible(editor) : nullptr;
}

class Observer : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override
    {
        g_active = active;
        for (QWidget *widget : QApplication::allWidgets()) {
            if (auto *editor = qobject_cast<ScriptEditor *>(widget))
                editor->setScreenReaderListening(active);
        }
        if (!active)
            return;
        // Dropped from Qt's cache: the next query builds QScintilla's
        // interface for these editors.
        const QSet<QuietEditorAccessible *> quiet = quietOnes();
        for (QuietEditorAccessible *iface : quiet)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
};

} // namespace

bool listening()
{
    return g_active;
}

void install()
{
    static const bool installed = [] {
        g_active = QAccessible::isActive();
        QAccessible::installFactory(&factory);
        QAccessible::installActivationObserver(new Observer);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace editoraccessibility
