/*
 * Shows message boxes, file dialogs and the print dialog, each run modally through exec() with the
 * window active at that moment as parent. Callers reach them through Prompts::get(), which prefers
 * an installed replacement over the Qt implementation. Every dialog passes through owned() before
 * it runs, so the return of the keyboard is arranged before it shows. The make functions only
 * build and configure a dialog; their callers here run it and turn the outcome into an answer, an
 * index or a path.
 */
#include "core/Prompts.h"

#include "core/WindowShow.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Not owned: an installed object must outlive its use through get(), until another pointer or null
// replaces it.
Prompts *g_installed = nullptr;

// Null when none of the program's windows is active; the dialog then has no parent.
QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

// A box belongs to the window that was active and gives the keyboard back
// to it when it closes.
template <typename Box> Box *owned(Box *box)
{
    // Ownership stays with the caller, whose box may live on the stack; the pointer comes back
    // only so that calls can be chained.
    windowshow::returnKeyboardOnHide(box);
    return box;
}

void message(QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, dialogParent());
    owned(&box)->exec();
}

} // namespace

// The replacement is looked up at each call, so install(nullptr) brings the Qt implementation
// back.
Prompts &Prompts::get()
{
    static QtPrompts real;
    return g_installed ? *g_installed : real;
}

void Prompts::install(Prompts *prompts)
{
    g_installed = prompts;
}

void QtPrompts::error(const QString &text)
{
    message(QMessageBox::Critical, text);
}

void QtPrompts::information(const QString &text)
{
    message(QMessageBox::Information, text);
}

Prompts::Answer QtPrompts::confirm(const QString &text)
{
    const auto box = makeConfirmBox(text);
    const int button = box->exec();
    if (button == QMessageBox::Yes)
        return Answer::Yes;
    if (button == QMessageBox::No)
        return Answer::No;
    // Escape and closing the box count as the Abort button, set as the escape button in
    // makeConfirmBox().
    return Answer::Abort;
}

std::unique_ptr<QMessageBox> QtPrompts::makeConfirmBox(const QString &text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Confirm"), text,
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort,
                                             dialogParent());
    owned(box.get());
    box->setDefaultButton(QMessageBox::Yes);
    box->setEscapeButton(QMessageBox::Abort);
    // The question keeps its English buttons, also with Qt's German texts.
    box->button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
    box->button(QMessageBox::No)->setText(QStringLiteral("&No"));
    box->button(QMessageBox::Abort)->setText(QStringLiteral("Abort"));
    return box;
}

int QtPrompts::choose(const QString &text, const QStringList &buttons, int defaultButton)
{
    const auto box = makeChoiceBox(text, buttons, defaultButton);
    box->exec();
    // The position in buttons() equals the position in the caller's list: the second of three
    // captions gives 1. Without a clicked button the result is -1.
    return int(box->buttons().indexOf(box->clickedButton()));
}

std::unique_ptr<QMessageBox> QtPrompts::makeChoiceBox(const QString &text, const QStringList &buttons,
                                                      int defaultButton)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QApplication::applicationDisplayName(),
                                             text, QMessageBox::NoButton, dialogParent());
    owned(box.get());
    // The text may quote a user's script: never read it as markup.
    box->setTextFormat(Qt::PlainText);
    // The buttons share one role so that they keep their order. There is no
    // Escape button: a reflex Escape must not pick an answer.
    for (const QString &caption : buttons)
        box->addButton(caption, QMessageBox::AcceptRole);
    // With three buttons, 0 to 2 are accepted; -1 or 3 names no default and must not reach at().
    if (defaultButton >= 0 && defaultButton < buttons.size())
        box->setDefaultButton(qobject_cast<QPushButton *>(box->buttons().at(defaultButton)));
    return box;
}

QString QtPrompts::openFile(const QString &title, const QString &directory,
                            const QStringList &filters)
{
    const auto dialog = makeFileDialog(title, directory, filters, false);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

QString QtPrompts::saveFile(const QString &title, const QString &directory,
                            const QStringList &filters, const QString &defaultSuffix,
                            bool confirmOverwrite)
{
    const auto dialog = makeFileDialog(title, directory, filters, true);
    dialog->setDefaultSuffix(defaultSuffix);
    // Qt's option is the negative one, hence the inversion: confirmOverwrite true switches it off
    // and the dialog asks.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

std::unique_ptr<QFileDialog> QtPrompts::makeFileDialog(const QString &title, const QString &directory,
                                                       const QStringList &filters, bool save)
{
    auto dialog = std::make_unique<QFileDialog>(dialogParent(), title, directory);
    owned(dialog.get());
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must accept a name that does not exist yet; opening must not.
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilters(filters);
    // Scripts named SCRIPT.PY or script.py must both show up.
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
    // The German column titles ("Änderungsdatum") and long script names
    // need more room than Qt's default width gives.
    dialog->setViewMode(QFileDialog::Detail);
    dialog->resize(840, 480);
    // The view is found by the object name Qt's own dialog gives it; where there is none, the
    // columns keep their widths.
    if (auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = view->header();
        header->setMinimumSectionSize(80);
        header->resizeSection(0, 300);
        // Column 0 keeps its 300 pixels. The others get at least 100: a hint of 60 becomes 100,
        // one of 130 stays.
        for (int column = 1; column < header->count(); ++column)
            header->resizeSection(column, std::max(header->sectionSizeHint(column), 100));
    }
    return dialog;
}

QString QtPrompts::folder(const QString &title, const QString &directory)
{
    QFileDialog dialog(dialogParent(), title, directory);
    owned(&dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// The dialog works on the caller's printer itself, so the accepted settings are in it on return;
// nothing is printed here.
bool QtPrompts::printSetup(QPrinter &printer)
{
    QPrintDialog dialog(&printer, dialogParent());
    owned(&dialog);
    return dialog.exec() == QDialog::Accepted;
}
