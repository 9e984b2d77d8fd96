#include "extras/MediaBackend.h"

#include "core/Failure.h"
#include "core/PrivatePaths.h"

#include <QDir>
#include <QLibrary>

namespace media {
namespace {

QString &moduleFile()
{
    static QString file;
    return file;
}

} // namespace

void setModuleFile(const QString &path)
{
    moduleFile() = path;
}

MediaBackend *createBackend(QObject *parent)
{
    using Create = MediaBackend *(*)(QObject *);
    QLibrary module(moduleFile().isEmpty()
                        ? QDir(privatepaths::privateDirectory()).filePath(QStringLiteral("veltrano_media"))
                        : moduleFile());
    // Loading an already loaded module only finds it again; the module stays
    // loaded for the rest of the session (QLibrary never unloads on its own).
    Create create = nullptr;
    if (module.load())
        create = reinterpret_cast<Create>(module.resolve("veltranoCreateMediaBackend"));
    if (!create)
        throw Failure(QStringLiteral("Die Wiedergabe ist nicht möglich: Das Medienmodul konnte nicht geladen werden (%1).")
                          .arg(module.errorString()));
    return create(parent);
}

} // namespace media
