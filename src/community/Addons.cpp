#include "community/Addons.h"

#include "core/Failure.h"
#include "core/Hosts.h"
#include "core/HttpClient.h"
#include "core/Prompts.h"
#include "core/WindowPlacement.h"
#include "textpages/PageLayout.h"

#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddonPage::AddonPage(const AddonPageData &data, QWidget *parent) : QDialog(parent), m_data(data)
{
    setWindowTitle(data.title);
    resize(!data.text.isEmpty() ? QSize(560, 360) : QSize(520, 100 + 20 * int(data.lines.size())));
    placement::centreOnScreen(this);
}

void AddonPage::setVisible(bool visible)
{
    if (visible)
        ensureBuilt();
    QDialog::setVisible(visible);
}

// The texts are laid out the first time the page is shown or looked into.
void AddonPage::ensureBuilt()
{
    if (m_built)
        return;
    m_built = true;
    const AddonPageData &data = m_data;
    auto *layout = new QVBoxLayout(this);
    for (const QString &line : data.lines)
        layout->addWidget(pagelayout::plainLabel(line, this));
    if (!data.text.isEmpty()) {
        Memo1 = new QPlainTextEdit(data.text, this);
        Memo1->setObjectName(QStringLiteral("Memo1"));
        Memo1->setReadOnly(true);
        Memo1->setAccessibleName(windowTitle());
        if (data.code) {
            Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
        }
        layout->addWidget(Memo1, 1);
    }
    if (!data.loadCommand.isEmpty()) {
        Edit1 = new QLineEdit(data.loadCommand, this);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        Edit1->setReadOnly(true);
        Edit1->setAccessibleName(QStringLiteral("Befehl zum Laden"));
        layout->addWidget(Edit1);
    }
    if (data.okButton)
        pagelayout::addCloseButtonRow(layout, QStringLiteral("Ok"), this);
}

AddonDownloads::AddonDownloads(HttpClient *IdHTTP1)
    : QObject(IdHTTP1), ArchiveURL(hosts::service() + QStringLiteral("/addons/")), m_http(IdHTTP1)
{
    connect(m_http, &HttpClient::transferBegan, this, &AddonDownloads::IdHTTP1WorkBegin);
    connect(m_http, &HttpClient::transferEnded, this, &AddonDownloads::IdHTTP1WorkEnd);
}

void AddonDownloads::download(const AddonRecord &addon)
{
    const QUrl url(ArchiveURL + addon.archive);
    requireSecureUrl(url);
    const QString folder = Prompts::get().folder(folderTitle(), m_lastFolder);
    if (folder.isEmpty())
        return;
    m_lastFolder = folder;
    const QString path = QDir(folder).filePath(addon.localName);
    m_ended = false;
    m_http->setLimits(archiveLimits);
    m_http->setProgressLabel(QStringLiteral("%1 wird heruntergeladen...").arg(addon.localName));
    // Streamed into a temporary file beside the target and renamed only when
    // the whole archive has arrived; a failure or "Abbrechen" leaves the
    // target as it was.
    m_http->getToFile(url, path);
    // The client also reports the end of an error response; only a download
    // that got through is announced as finished.
    if (m_ended)
        Prompts::get().information(QStringLiteral("Downlaod erfolgreich beendet !"));
}

void AddonDownloads::IdHTTP1WorkBegin()
{
    // An error answer is no download: it gets the error box alone.
    const int status = m_http->responseStatus();
    if (status < 200 || status > 299)
        return;
    // The transfer goes on once the user has closed the box.
    Prompts::get().information(QStringLiteral("Downlaod erfolgreich gestartet !"));
}

void AddonDownloads::IdHTTP1WorkEnd()
{
    m_ended = true;
}
