/*
 * Leads the user through "Neu" in three small windows: save or drop the script, choose whether to
 * add author info, choose its kind. The first window clears the editor before it goes on, and the
 * last one inserts the snippet. The windows do not know each other; they open the next one by its
 * number through the window registry, so it must be registered there.
 */
#include "editor/NewScriptWindows.h"

#include "core/Prompts.h"
#include "core/WindowRegistry.h"
#include "core/WindowShow.h"
#include "editor/EditorWindows.h"
#include "editor/InsertSnippet.h"
#include "editor/ScriptEditor.h"
#include "editor/ScriptFiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kAuthorQuestion = editorwindows::AuthorQuestion;
constexpr int kAuthorKind = editorwindows::AuthorKind;

// A label over a row of two buttons, the layout all three windows share.
void buildQuestion(QDialog *window, const QString &caption, const QString &question, QLabel *&label,
                   QPushButton *&left, const QString &leftText, QPushButton *&right, const QString &rightText)
{
    // The label and buttons are returned through the reference parameters, which fills the calling
    // window's own fields. The window is their parent and deletes them.
    window->setWindowTitle(caption);
    window->setModal(false);
    auto *layout = new QVBoxLayout(window);
    label = new QLabel(question, window);
    label->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label);
    auto *row = new QHBoxLayout;
    left = new QPushButton(leftText, window);
    left->setObjectName(QStringLiteral("Button1"));
    right = new QPushButton(rightText, window);
    right->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {left, right}) {
        // A QDialog makes its push buttons auto-default. With that off, Enter goes to the one
        // button the calling constructor sets as default, even if the other has the focus.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    layout->addLayout(row);
    // Must come after the layout is filled, as the size is taken from it. The width is at least
    // 260: a hint of 200 x 90 becomes 260 x 90, one of 320 x 90 stays.
    window->setFixedSize(window->sizeHint().expandedTo(QSize(260, 0)));
}

void showWindow(WindowRegistry &registry, int number)
{
    // If the registry returns no window, nothing is shown and the chain simply ends.
    if (QWidget *w = registry.window(number))
        windowshow::showModeless(w);
}

} // namespace

QString authorInfoSnippet(bool global)
{
    // A lone CR separates the lines. splitSnippetLines() takes it as one break and InsertSnippet()
    // joins the lines with the editor's own line end. There is no break after the last line, so
    // the caret ends right behind it and the global part has to start with one.
    QString snippet = QStringLiteral("import es\r"
                                     "\r"
                                     "info = es.AddonInfo()\r"
                                     "info.name = \"Addon Name\"\r"
                                     "info.version = \"Deine Version\"\r"
                                     "info.author = \"Author Name\"\r"
                                     "info.url = \"http://www.dein-addon.example.com/\"\r"
                                     "info.basename = \"Base Name\"\r"
                                     "info.description = \"Beschreibung\"");
    if (global)
        snippet += QStringLiteral("\r"
                                  "es.set(info.basename, info.version)\r"
                                  "es.makepublic(info.basename)");
    return snippet;
}

TForm269::TForm269(ScriptFiles &files, WindowRegistry &registry, QWidget *parent)
    : QDialog(parent), m_files(files), m_registry(registry)
{
    buildQuestion(this, QStringLiteral("Verwerfen"), QStringLiteral("Aktuelles Script Speichern oder Verwerfen?"),
                  Label1, Button1, QStringLiteral("Verwerfen"), Button2, QStringLiteral("Speichern"));
    Button2->setDefault(true); // Enter saves; nothing is lost by it
    connect(Button1, &QPushButton::clicked, this, &TForm269::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm269::Button2Click);
}

void TForm269::Button1Click()
{
    // Drops the script without a further question.
    clearAndGoOn();
}

void TForm269::Button2Click()
{
    // This dialog replaces an existing file without asking, unlike the main
    // window's "Speichern unter...".
    // A failure throws and leaves text and window as they are.
    if (m_files.saveThroughDialog({QStringLiteral("Python (*.py)"), false, &m_lastSaveName}).isEmpty())
        return;
    // Reached only when the save returned a name. With an empty result the function has already
    // returned, so the script is kept and this window stays open.
    clearAndGoOn();
}

void TForm269::clearAndGoOn()
{
    // Cleared before the next question, so that the author info goes into an empty script.
    m_files.editor()->clearScriptLines();
    hide();
    showWindow(m_registry, kAuthorQuestion);
}

TForm270::TForm270(WindowRegistry &registry, QWidget *parent) : QDialog(parent), m_registry(registry)
{
    buildQuestion(this, QStringLiteral("Author"), QStringLiteral("Ersteller Infos Hinzufügen?"), Label1, Button1,
                  QStringLiteral("Ja"), Button2, QStringLiteral("Nein"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TForm270::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm270::Button2Click);
}

void TForm270::Button1Click()
{
    showWindow(m_registry, kAuthorKind);
    hide();
}

void TForm270::Button2Click()
{
    // Ends the chain without touching the editor.
    hide();
}

TForm530::TForm530(ScriptFiles &files, QWidget *parent) : QDialog(parent), m_files(files)
{
    buildQuestion(this, QStringLiteral("Author Infos"), QStringLiteral("Ersteller Infos Public machen?"), Label1,
                  Button1, QStringLiteral("Global"), Button2, QStringLiteral("Local"));
    Button2->setDefault(true); // the shorter snippet, as the user asked for author infos
    connect(Button1, &QPushButton::clicked, this, &TForm530::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm530::Button2Click);
}

void TForm530::Button1Click()
{
    // The windows are not modal, so the user may have typed or selected something meanwhile: the
    // snippet goes to the current caret and replaces a selection.
    InsertSnippet(m_files.editor(), authorInfoSnippet(true));
    hide();
}

void TForm530::Button2Click()
{
    InsertSnippet(m_files.editor(), authorInfoSnippet(false));
    hide();
}
