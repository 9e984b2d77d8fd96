#include "core/FileFailure.h"

#include "core/Platform.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <QtGlobal>


namespace filefailure {

int lastSystemError()
{
    return platform::lastSystemError();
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
    switch (platform::openRegularFile(file, reason)) {
    case platform::RegularOpen::Opened:
        return ReadOpen::Opened;
    case platform::RegularOpen::NotRegular:
        return ReadOpen::NotRegular;
    case platform::RegularOpen::Failed:
        break;
    }
    return ReadOpen::Failed;
}

} // namespace filefailure
