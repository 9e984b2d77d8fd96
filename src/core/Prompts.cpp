#include "core/Prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {

Prompts *g_installed = nullptr;

QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

} // namespace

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
    QMessageBox::critical(dialogParent(), QApplication::applicationDisplayName(), text);
}

void QtPrompts::information(const QString &text)
{
    QMessageBox::information(dialogParent(), QApplication::applicationDisplayName(), text);
}

Prompts::Answer QtPrompts::confirm(const QString &text)
{
    const auto button = QMessageBox::question(
        dialogParent(), QStringLiteral("Confirm"), text,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort, QMessageBox::Yes);
    if (button == QMessageBox::Yes)
        return Answer::Yes;
    if (button == QMessageBox::No)
        return Answer::No;
    return Answer::Abort;
}

QString QtPrompts::openFile(const QString &title, const QString &directory,
                            const QStringList &filters)
{
    QFileDialog dialog(dialogParent(), title, directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    // Scripts named SCRIPT.PY or script.py must both show up.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtPrompts::saveFile(const QString &title, const QString &directory,
                            const QStringList &filters, const QString &defaultSuffix,
                            bool confirmOverwrite)
{
    QFileDialog dialog(dialogParent(), title, directory);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtPrompts::folder(const QString &title, const QString &directory)
{
    return QFileDialog::getExistingDirectory(dialogParent(), title, directory);
}

bool QtPrompts::printSetup(QPrinter &printer)
{
    QPrintDialog dialog(&printer, dialogParent());
    return dialog.exec() == QDialog::Accepted;
}
