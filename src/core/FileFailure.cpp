#include "core/FileFailure.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <QtGlobal>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace filefailure {

int lastSystemError()
{
#ifdef Q_OS_WIN
    return int(GetLastError());
#else
    return errno;
#endif
}

QString writeReason(const QFileDevice &file, int systemError)
{
    const bool qtKnows = file.error() != QFileDevice::NoError
                         && file.error() != QFileDevice::UnspecifiedError
                         && !file.errorString().isEmpty()
                         && file.errorString() != QLatin1String("Unknown error");
    if (qtKnows || systemError == 0)
        return file.errorString();
    return qt_error_string(systemError);
}

bool commit(QSaveFile &file, QString *reason)
{
    if (!file.flush()) {
        *reason = writeReason(file);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *reason = writeReason(file);
        return false;
    }
    return true;
}

QString openReason(const QSaveFile &file)
{
    const QFileInfo target(file.fileName());
    if (target.isDir())
        return QStringLiteral("an ihrer Stelle steht ein Ordner");
    if (target.exists() && !target.isWritable())
        return QStringLiteral("die vorhandene Datei ist schreibgeschützt");
    return file.errorString();
}

ReadOpen openRegular(QFile &file, QString *reason)
{
#ifdef Q_OS_WIN
    if (!QFileInfo(file.fileName()).isFile())
        return ReadOpen::NotRegular;
    if (file.open(QIODevice::ReadOnly))
        return ReadOpen::Opened;
    *reason = file.errorString();
    return ReadOpen::Failed;
#else
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *reason = qt_error_string(errno);
        return ReadOpen::Failed;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return ReadOpen::NotRegular;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *reason = file.errorString();
        ::close(fd);
        return ReadOpen::Failed;
    }
    return ReadOpen::Opened;
#endif
}

} // namespace filefailure
