#include "update/Update.h"

#include "core/Failure.h"
#include "core/FileFailure.h"
#include "core/Hosts.h"
#include "core/HttpClient.h"
#include "core/Platform.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <optional>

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

// Passes a download on to its file and takes its digest on the way, so a
// large file is never held whole in memory.
class DigestingSink : public QIODevice
{
public:
    explicit DigestingSink(QFileDevice *target) : m_target(target)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    QString digest() const { return QString::fromLatin1(m_hash.result().toHex()); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 written = m_target->write(data, size);
        if (written != size) {
            setErrorString(filefailure::writeReason(*m_target));
            return -1;
        }
        m_hash.addData(QByteArrayView(data, size));
        return written;
    }

private:
    QFileDevice *m_target;
    QCryptographicHash m_hash{QCryptographicHash::Md5};
};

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

    const QString path = programFolder() + QStringLiteral("filelist.dat");
    HttpClient http;
    http.setLimits(fileListLimits);
    http.setProgressLabel(QStringLiteral("Liste der Programmdateien wird geladen..."));
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(failureText(path, file.errorString()));
    // The local copy keeps whatever arrived, also from a failed transfer, and
    // the list is read from it either way; a cancel leaves it as it was.
    std::optional<Failure> failed;
    try {
        http.get(url, &file);
    } catch (const Cancelled &) {
        file.cancelWriting();
        throw;
    } catch (const Failure &failure) {
        failed = failure;
    }
    QString reason;
    if (!filefailure::commit(file, &reason))
        throw failed ? *failed : Failure(failureText(path, reason));
    list->LoadFromFile(path);
    if (failed)
        throw *failed;
}

bool TUpdate::isExecutableEntry(const QString &fileName) const
{
    // The whole name is compared, so a name with a folder part never matches.
    if (fileName.compare(executableName(), Qt::CaseInsensitive) != 0)
        return false;
    return fileName == executableName() || !platform::caseSensitiveFolder(programFolder(), executableName());
}

void TUpdate::DownloadFiles(TUpdateFileList *list)
{
    if (!list)
        return;
    HttpClient http;
    http.setLimits(fileLimits);

    int count = 0;
    for (qsizetype i = 0; i < list->count(); ++i)
        count += list->at(i).NeedsUpdate ? 1 : 0;

    int number = 0;
    for (qsizetype i = 0; i < list->count(); ++i) {
        QCoreApplication::processEvents();
        const TUpdateFile file = list->at(i);
        if (!file.NeedsUpdate)
            continue;
        ++number;
        http.setProgressLabel(QStringLiteral("Datei %1 von %2: %3").arg(number).arg(count).arg(file.FileName));
        const QUrl url = serviceUrl(FileSpaceURL + file.FileName);

        // The download goes straight into a temporary file beside the target;
        // the target is replaced only by the final rename, once the digest
        // matched. Whatever fails before, the old file stays as it was.
        const QString target = localPath(file);
        const bool executable = isExecutableEntry(file.FileName);
        QFileDevice::Permissions keep;
        if (QFileInfo(target).isFile())
            keep = QFile::permissions(target);
        QSaveFile out(target);
        out.setDirectWriteFallback(false);
        if (!out.open(QIODevice::WriteOnly))
            throw Failure(failureText(target, out.errorString()));
        DigestingSink sink(&out);
        http.get(url, &sink); // a failure leaves `out` uncommitted, discarded with it
        if (!sameDigest(sink.digest(), file.Checksum))
            throw Failure(QStringLiteral("Die Datei \"%1\" ist fehlerhaft angekommen (die Prüfsumme "
                                         "stimmt nicht) und wurde nicht gespeichert.")
                              .arg(file.FileName));
        // The new executable must start next time.
        if (keep)
            out.setPermissions(keep);
        commitProgramFile(out, target, executable);
    }
}

void TUpdate::commitProgramFile(QSaveFile &out, const QString &target, bool executable)
{
    QString reason;
    if (!platform::commitProgramFile(out, programFolder() + executableName(),
                                     programFolder() + QLatin1Char('_') + executableName(), executable, &reason))
        throw Failure(failureText(target, reason));
}

void TUpdate::Execute()
{
    if (!HasWriteAccess(programFolder() + QStringLiteral("temp.tmp")))
        throw Failure(rightsMessage());

    // Left by a run that had to move the running executable aside (where it
    // cannot be replaced in place); while it is still in use the removal
    // fails, and the next run tries again.
    const QString previous = programFolder() + QLatin1Char('_') + executableName();
    if (QFileInfo::exists(previous))
        QFile::remove(previous);

    TUpdateFileList list;
    if (CheckForUpdates(&list))
        DownloadFiles(&list);
}

bool HasWriteAccess(const QString &path)
{
    return platform::hasWriteAccess(path);
}
