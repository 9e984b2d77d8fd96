#pragma once

#include "update/UpdateFileList.h"

#include <QObject>
#include <QString>

class HttpClient;

// Keeps the program's own files in step with the list the makers publish on
// the service host. A check downloads the list and compares each listed file
// by its MD5 digest; a run downloads every file that is missing or differs
// (the running executable too, moved aside first) and writes a file only
// when its bytes match the published digest.
//
// Everything is synchronous. Failures are thrown as Failure and end the
// check or run where they happen; files replaced before stay replaced.
class TUpdate : public QObject
{
    Q_OBJECT
public:
    // FileListURL and FileSpaceURL start out on the service host.
    explicit TUpdate(QObject *parent = nullptr);

    QString FileListURL;  // absolute URL of the file list
    QString FileSpaceURL; // an entry's URL is this + its FileName, joined as they stand

    // The folder of the running executable and its bare file name, unless
    // set otherwise (tests work in a temporary folder).
    QString programFolder() const; // always ends with "/"
    void setProgramFolder(const QString &folder);
    QString executableName() const;
    void setExecutableName(const QString &name);

    // Fills `list` (emptied first, or a list of the engine's own) and marks
    // the entries that need an update; true when at least one does.
    bool CheckForUpdates(TUpdateFileList *list = nullptr);
    // Write-rights probe, removal of the moved-aside executable, a check and
    // the download of everything it marked.
    void Execute();

    // The two steps the above are made of; both do nothing without a list.
    void DownloadFileList(TUpdateFileList *list);
    void DownloadFiles(TUpdateFileList *list);

    static QString rightsMessage();

signals:
    void runStarted();
    void runFinished(); // also after a failed run
    void fileListStarted();
    // `number` counts from 1 over the files this run downloads.
    void fileStarted(int number, int count, const QString &fileName);
    void transferProgress(qint64 received, qint64 total);

private:
    void watch(HttpClient &http);
    QString localPath(const TUpdateFile &file) const;

    QString m_programFolder;
    QString m_executableName;
};

// False only when the system refuses to open the existing file at `path` for
// writing because access is denied. The file is never created.
bool HasWriteAccess(const QString &path);
