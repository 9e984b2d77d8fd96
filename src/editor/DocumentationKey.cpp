#include "editor/DocumentationKey.h"

#include "catalogue/Vocabulary.h"
#include "core/WindowRegistry.h"
#include "editor/AssistLines.h"
#include "editor/ScriptEditor.h"

#include <QKeyEvent>

#include <cctype>

DocumentationKey::DocumentationKey(ScriptEditor *editor, Opener open)
    : QObject(editor), m_editor(editor), m_open(open ? std::move(open) : Opener(&openWindow))
{
    editor->installEventFilter(this);
}

std::pair<int, bool> DocumentationKey::pageAtCaret() const
{
    const int line = assistlines::caretLine(m_editor);
    const int column = assistlines::caretColumn(m_editor);
    const QByteArray text = assistlines::line(m_editor, line);
    const scriptscan::Handler handler = assistlines::handlerFor(m_editor, line);
    const scriptscan::Word word = scriptscan::wordAt(text, column, assistlines::openAt(m_editor, line), handler);
    if (word.text.isEmpty())
        return {0, false};
    const catalogue::Vocabulary &v = catalogue::Vocabulary::shipped();
    catalogue::PageLink link;
    if (word.key) {
        // Event variables have no pages of their own; their event's page
        // lists them.
        if (v.isEvent(handler.name) && (v.eventHasKey(handler.name, word.text) || !v.judgesKeysOf(handler.name)))
            link = v.pageFor(handler.name);
    } else {
        link = v.pageFor(word.text);
        if (!link.page) {
            // The caret on "es" of "es.msgg": the name up to the caret's
            // segment, here the module.
            auto ident = [](char c) { return std::isalnum(uchar(c)) || c == '_'; };
            int begin = column, end = column;
            while (begin > 0 && (ident(text.at(begin - 1)) || text.at(begin - 1) == '.'))
                --begin;
            while (end < text.size() && ident(text.at(end)))
                ++end;
            QString head = QString::fromLatin1(text.mid(begin, end - begin));
            while (head.startsWith(QLatin1Char('.')))
                head.remove(0, 1);
            if (head != word.text)
                link = v.pageFor(head);
        }
    }
    return {link.page, link.modal};
}

bool DocumentationKey::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor || event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    const auto [page, modal] = pageAtCaret();
    if (page)
        m_open(page, modal);
    return true;
}
