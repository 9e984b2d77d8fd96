#pragma once

#include "editor/TextFind.h"

#include <QDialog>
#include <QObject>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ScriptEditor;

// The find dialog: search text, match case, whole word only, a direction
// (down preselected) and "Weitersuchen". Not modal; it keeps its text and
// settings between uses because it is the same dialog for the whole run.
class FindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FindDialog(QWidget *parent = nullptr);

    QLineEdit *edtFindText;
    QCheckBox *chkWholeWord;
    QCheckBox *chkMatchCase;
    QRadioButton *rbUp;
    QRadioButton *rbDown;
    QPushButton *btnFindNext;
    QPushButton *btnCancel;
    QLabel *lblResult; // says when a search reached the end without a hit

    QString findText() const;
    textfind::Options options() const;

signals:
    void findNext();
};

// "Text Suche", "&Find..." and Ctrl+F: shows the one find dialog; each
// "Weitersuchen" runs the search on the editor. The direction is offered but
// the search always runs towards the end. A search that finds nothing more
// says so in the dialog, which stays open with the focus.
class FindController : public QObject
{
    Q_OBJECT
public:
    // The dialog is created here, once, as a window of `dialogParent`.
    FindController(ScriptEditor *editor, QWidget *dialogParent);

    void show();
    void findNext();

    FindDialog *dialog() const { return m_dialog; }

private:
    ScriptEditor *m_editor;
    FindDialog *m_dialog;
};
