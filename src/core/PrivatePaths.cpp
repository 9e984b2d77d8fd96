#include "core/PrivatePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace privatepaths {

QString privateDirectory()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString installed = QDir::cleanPath(programDir.filePath(QStringLiteral(VELTRANO_INSTALLED_PRIVATE_DIR)));
    if (QFileInfo(installed).isDir())
        return installed;
    // Programs in the build folder sit at a fixed depth below it (src/app,
    // tests/<subsystem>, bench/<name>); the build folder is recognised by its
    // CMake cache, which no installed tree has.
    const QDir buildTop(programDir.filePath(QStringLiteral(VELTRANO_BUILD_TOP)));
    if (QFileInfo::exists(buildTop.filePath(QStringLiteral("CMakeCache.txt"))))
        return QDir::cleanPath(buildTop.filePath(QStringLiteral(VELTRANO_BUILD_PRIVATE_DIR)));
    return installed;
}

} // namespace privatepaths
