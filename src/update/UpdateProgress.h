#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

class TUpdate;

// Shows what an update run is doing (file i of n, its name, the bytes so far)
// in a progress dialog beside the main window. The dialog does not block:
// the run itself decides when input is handled.
class UpdateProgress : public QObject
{
    Q_OBJECT
public:
    UpdateProgress(TUpdate *update, QWidget *window);
    ~UpdateProgress() override;

    QProgressDialog *dialog() const { return m_dialog; }

private:
    void begin();
    void end();
    void showFileList();
    void showFile(int number, int count, const QString &fileName);
    void showBytes(qint64 received, qint64 total);

    QPointer<QProgressDialog> m_dialog;
    bool m_ownsDialog = false;
    bool m_running = false;
    QString m_step;
};
