#pragma once

#include <QDialog>

// Notes on the events and on the examples of the catalogue: which events
// need eventscripts_noisy, and why the examples avoid umlauts.
class NotesPage : public QDialog
{
    Q_OBJECT
public:
    // Makes the contents if that has not happened yet.
    void ensureBuilt();
    void setVisible(bool visible) override;

    explicit NotesPage(QWidget *parent = nullptr);

private:
    bool m_built = false;
};
