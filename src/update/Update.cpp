#include "update/Update.h"

#include "core/Failure.h"
#include "core/Hosts.h"
#include "core/HttpClient.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

QString failureText(const QString &path, const QString &error)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), error);
}

// Absolute names and names with a ".." component would reach outside the
// program folder.
bool isSafeName(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter()
        && name.at(0).unicode() < 0x80)
        return false;
    static const QRegularExpression separator(QStringLiteral("[/\\\\]"));
    return !name.split(separator).contains(QStringLiteral(".."));
}

QString fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(failureText(path, file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        throw Failure(failureText(path, file.errorString()));
    return QString::fromLatin1(hash.result().toHex());
}

bool sameDigest(const QString &digest, const QString &checksum)
{
    return digest.compare(checksum, Qt::CaseInsensitive) == 0;
}

QUrl serviceUrl(const QString &text)
{
    const QUrl url(text);
    requireSecureUrl(url);
    return url;
}

// `keep`: the permissions of the file being replaced, so a new executable
// stays executable.
void writeProgramFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions keep)
{
    QSaveFile file(path);
    // Never write in place: the target keeps its old bytes until commit().
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(failureText(path, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        throw Failure(failureText(path, error));
    }
    if (!file.commit())
        throw Failure(failureText(path, file.errorString()));
    if (keep)
        QFile::setPermissions(path, keep);
}

} // namespace

TUpdate::TUpdate(QObject *parent)
    : QObject(parent),
      FileListURL(hosts::service() + QStringLiteral("/update/filelist.dat")),
      FileSpaceURL(hosts::service() + QStringLiteral("/update/"))
{
}

QString TUpdate::programFolder() const
{
    QString folder = m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                               : m_programFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void TUpdate::setProgramFolder(const QString &folder)
{
    m_programFolder = QDir::fromNativeSeparators(folder);
}

QString TUpdate::executableName() const
{
    return m_executableName.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                      : m_executableName;
}

void TUpdate::setExecutableName(const QString &name)
{
    m_executableName = name;
}

QString TUpdate::rightsMessage()
{
    return QStringLiteral("Sie haben nicht die nötigen Rechte um Dateien zu verändern! "
                          "Starten Sie das Programm als Administrator.");
}

QString TUpdate::localPath(const TUpdateFile &file) const
{
    // Lists are written on Windows, where "\" separates folders too.
    return programFolder() + QString(file.FileName).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

void TUpdate::watch(HttpClient &http)
{
    connect(&http, &HttpClient::transferProgress, this, &TUpdate::transferProgress);
}

bool TUpdate::CheckForUpdates(TUpdateFileList *list)
{
    TUpdateFileList own;
    TUpdateFileList &files = list ? *list : own;
    files.clear();
    DownloadFileList(&files);

    for (qsizetype i = 0; i < files.count(); ++i) {
        if (!isSafeName(files.at(i).FileName))
            throw Failure(QStringLiteral("Die Update-Liste nennt in Eintrag %1 einen unzulässigen "
                                         "Dateinamen: \"%2\"")
                              .arg(i)
                              .arg(files.at(i).FileName));
    }

    bool needed = false;
    for (qsizetype i = 0; i < files.count(); ++i) {
        QCoreApplication::processEvents();
        TUpdateFile &file = files[i];
        const QString path = localPath(file);
        if (QFileInfo(path).isFile() && sameDigest(fileDigest(path), file.Checksum))
            continue;
        file.NeedsUpdate = true;
        needed = true;
    }
    return needed;
}

void TUpdate::DownloadFileList(TUpdateFileList *list)
{
    if (!list)
        return;
    const QUrl url = serviceUrl(FileListURL);
    emit fileListStarted();

    const QString path = programFolder() + QStringLiteral("filelist.dat");
    HttpClient http;
    watch(http);
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(failureText(path, file.errorString()));
    // The local copy keeps whatever arrived, also from a failed transfer, and
    // the list is read from it either way.
    std::optional<Failure> failed;
    try {
        http.get(url, &file);
    } catch (const Failure &failure) {
        failed = failure;
    }
    if (!file.commit())
        throw failed ? *failed : Failure(failureText(path, file.errorString()));
    list->LoadFromFile(path);
    if (failed)
        throw *failed;
}

void TUpdate::DownloadFiles(TUpdateFileList *list)
{
    if (!list)
        return;
    HttpClient http;
    watch(http);

    int count = 0;
    for (qsizetype i = 0; i < list->count(); ++i)
        count += list->at(i).NeedsUpdate ? 1 : 0;

    int number = 0;
    for (qsizetype i = 0; i < list->count(); ++i) {
        QCoreApplication::processEvents();
        const TUpdateFile file = list->at(i);
        if (!file.NeedsUpdate)
            continue;
        emit fileStarted(++number, count, file.FileName);

        const QByteArray bytes = http.get(serviceUrl(FileSpaceURL + file.FileName));
        const QString digest =
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        if (!sameDigest(digest, file.Checksum))
            throw Failure(QStringLiteral("Die Datei \"%1\" ist fehlerhaft angekommen (die Prüfsumme "
                                         "stimmt nicht) und wurde nicht gespeichert.")
                              .arg(file.FileName));

        const QString target = localPath(file);
        QFileDevice::Permissions keep;
        if (QFileInfo(target).isFile())
            keep = QFile::permissions(target);
        if (file.FileName.compare(executableName(), Qt::CaseInsensitive) == 0) {
            // The running image cannot be overwritten on every system, but it
            // can be moved aside; a rename that fails shows up on writing.
            const QString running = programFolder() + executableName();
            keep = QFile::permissions(running);
            QFile::rename(running, programFolder() + QLatin1Char('_') + executableName());
        }
        writeProgramFile(target, bytes, keep);
    }
}

void TUpdate::Execute()
{
    emit runStarted();
    struct Finished {
        TUpdate *update;
        ~Finished() { emit update->runFinished(); }
    } finished{this};

    if (!HasWriteAccess(programFolder() + QStringLiteral("temp.tmp")))
        throw Failure(rightsMessage());

    // Left by the previous run; while it is still in use the removal fails,
    // and the next run tries again.
    const QString previous = programFolder() + QLatin1Char('_') + executableName();
    if (QFileInfo::exists(previous))
        QFile::remove(previous);

    TUpdateFileList list;
    if (CheckForUpdates(&list))
        DownloadFiles(&list);
}

bool HasWriteAccess(const QString &path)
{
#ifdef Q_OS_WIN
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(
                                          QDir::toNativeSeparators(path).utf16()),
                                      GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError() != ERROR_ACCESS_DENIED;
    CloseHandle(handle);
    return true;
#else
    // O_NONBLOCK: a FIFO without a reader must not hang the probe.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Windows answers "access denied" for a folder opened for writing;
        // EISDIR is the same refusal here.
        const int error = errno;
        return !(error == EACCES || error == EPERM || error == EROFS || error == EISDIR);
    }
    ::close(fd);
    return true;
#endif
}
