#include "core/PrivatePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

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

QFunctionPointer moduleFunction(const QString &file, const char *symbol, QString *error)
{
    QLibrary module(file.contains(QLatin1Char('/')) ? file : QDir(privateDirectory()).filePath(file));
    QFunctionPointer function = module.load() ? module.resolve(symbol) : nullptr;
    if (!function && error)
        *error = module.errorString();
    return function;
}

} // namespace privatepaths
