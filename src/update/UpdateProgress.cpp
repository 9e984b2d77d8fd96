#include "update/UpdateProgress.h"

#include "update/Update.h"

#include <QLocale>
#include <QProgressDialog>

UpdateProgress::UpdateProgress(TUpdate *update, QWidget *window)
    : QObject(update), m_dialog(new QProgressDialog(window)), m_ownsDialog(window == nullptr)
{
    m_dialog->setWindowTitle(QStringLiteral("Update"));
    m_dialog->setWindowModality(Qt::NonModal);
    // A synchronous run cannot be stopped half-way, so there is nothing to cancel.
    m_dialog->setCancelButton(nullptr);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
    // QProgressDialog would show itself a few seconds after construction.
    m_dialog->reset();
    m_dialog->hide();

    connect(update, &TUpdate::runStarted, this, &UpdateProgress::begin);
    connect(update, &TUpdate::runFinished, this, &UpdateProgress::end);
    connect(update, &TUpdate::fileListStarted, this, &UpdateProgress::showFileList);
    connect(update, &TUpdate::fileStarted, this, &UpdateProgress::showFile);
    connect(update, &TUpdate::transferProgress, this, &UpdateProgress::showBytes);
}

UpdateProgress::~UpdateProgress()
{
    if (m_ownsDialog)
        delete m_dialog;
}

void UpdateProgress::begin()
{
    m_running = true;
    m_step = QStringLiteral("Update wird vorbereitet...");
    m_dialog->setRange(0, 0);
    m_dialog->setLabelText(m_step);
    m_dialog->show();
    m_dialog->raise();
}

void UpdateProgress::end()
{
    m_running = false;
    m_dialog->hide();
    m_dialog->reset();
}

void UpdateProgress::showFileList()
{
    if (!m_running)
        return;
    m_step = QStringLiteral("Liste der Programmdateien wird geladen...");
    m_dialog->setRange(0, 0);
    m_dialog->setLabelText(m_step);
}

void UpdateProgress::showFile(int number, int count, const QString &fileName)
{
    if (!m_running)
        return;
    m_step = QStringLiteral("Datei %1 von %2: %3").arg(number).arg(count).arg(fileName);
    m_dialog->setRange(0, 0);
    m_dialog->setLabelText(m_step);
}

void UpdateProgress::showBytes(qint64 received, qint64 total)
{
    if (!m_running)
        return;
    const QLocale locale(QLocale::German);
    QString bytes;
    if (total > 0) {
        // QProgressDialog counts in int; per mille is fine enough.
        m_dialog->setRange(0, 1000);
        m_dialog->setValue(int(received * 1000 / total));
        bytes = QStringLiteral("%1 von %2 Bytes").arg(locale.toString(received), locale.toString(total));
    } else {
        m_dialog->setRange(0, 0);
        bytes = QStringLiteral("%1 Bytes").arg(locale.toString(received));
    }
    m_dialog->setLabelText(m_step + QLatin1Char('\n') + bytes);
}
