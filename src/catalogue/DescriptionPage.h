#pragma once

#include "catalogue/Catalogue.h"

#include <QDialog>
#include <QList>
#include <QRect>

#include <memory>

class QAbstractButton;
class WindowRegistry;

namespace catalogue {

// One description page window, built from its data: text lines and example
// boxes at fixed places, and the bottom row of its template. Created hidden
// at start-up and only shown and hidden afterwards, so typed text in an
// editable example box lasts until the program ends.
class DescriptionPage : public QDialog
{
    Q_OBJECT
public:
    DescriptionPage(const Page &page, std::shared_ptr<const Inserter> insert,
                    WindowRegistry *registry, QWidget *parent = nullptr);

    int pageId() const { return m_id; }

    QAbstractButton *okButton() const { return ensureBuilt(), m_ok; }
    QAbstractButton *insertButton() const { return ensureBuilt(), m_insert; } // arrow pages
    QAbstractButton *previousButton() const { return ensureBuilt(), m_prev; } // arrow pages
    QAbstractButton *nextButton() const { return ensureBuilt(), m_next; }     // both templates
    const QList<QWidget *> &exampleBoxes() const { return ensureBuilt(), m_boxes; }

    // The text lines and where they stand.
    const QStringList &textLines() const { return ensureBuilt(), m_lines; }

    // Lays out the contents if that has not happened yet.
    void ensureBuilt() const;

    void setVisible(bool visible) override;
    QList<QRect> textLineRects() const;

    // Shows page `id` without blocking and brings it to the front, then hides
    // this page, which also ends this page's modal state.
    void navigateTo(int id);

private:
    void build();
    void buildBody(const Page &page, int &right, int &bottom);
    void buildButtons(const Page &page, int width, int top);

    int m_id;
    WindowRegistry *m_registry;
    std::shared_ptr<const Inserter> m_inserter;
    QString m_snippet;
    QStringList m_lines;
    QList<int> m_lineTops;
    QList<QWidget *> m_boxes;
    QAbstractButton *m_ok = nullptr;
    QAbstractButton *m_insert = nullptr;
    QAbstractButton *m_prev = nullptr;
    QAbstractButton *m_next = nullptr;
    const Page *m_page; // until the contents are built
};

} // namespace catalogue
