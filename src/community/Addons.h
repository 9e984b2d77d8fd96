#pragma once

#include "community/Records.h"
#include "core/HttpClient.h"

#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>


class QLineEdit;
class QMenu;
class QPlainTextEdit;

namespace addons {
// The maker whose submenu holds the addons.
QString makerName();
// All fifteen, in menu order.
const QList<AddonRecord> &records();
} // namespace addons

// A static page of an addon: labels, a read-only text or code field, maybe
// the load command and an "Ok" button.
class AddonPage : public QDialog
{
    Q_OBJECT
public:
    explicit AddonPage(const AddonPageData &data, QWidget *parent = nullptr);

    // Made on first use; null before (see ensureBuilt).
    QPlainTextEdit *Memo1 = nullptr;
    QLineEdit *Edit1 = nullptr;

    // Makes the contents if that has not happened yet.
    void ensureBuilt();
    void setVisible(bool visible) override;

private:
    AddonPageData m_data;
    bool m_built = false;
};

// The addon downloads of the main window's HTTP client IdHTTP1. Its begin
// and end notices tell the user how the transfer went.
class AddonDownloads : public QObject
{
    Q_OBJECT
public:
    // Handles the transfer notices of `IdHTTP1` (not owned; it becomes the
    // parent of this object).
    explicit AddonDownloads(HttpClient *IdHTTP1);

    // Archives are fetched from here + archive name.
    QString ArchiveURL;
    // An addon archive is a few hundred KB; time and size it may take.
    TransferLimits archiveLimits{60000, 15 * 60 * 1000, 64LL * 1024 * 1024, 400};

    // Asks for a folder (starting in the one chosen last) and fetches the
    // archive into it under the record's local name; a cancelled dialog
    // fetches nothing. Only a complete download replaces the file; on a
    // failure an older file of that name stays as it was and no new one
    // appears.
    void download(const AddonRecord &addon);

    static QString folderTitle() { return QStringLiteral("Ordner für das Addon wählen"); }

    void IdHTTP1WorkBegin();
    void IdHTTP1WorkEnd();

private:
    HttpClient *m_http;
    QString m_lastFolder;
    bool m_ended = false;
};
