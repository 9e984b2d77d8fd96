#include "extras/MediaBackend.h"

#include "core/Failure.h"
#include "core/PrivatePaths.h"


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
    // Loading an already loaded module only finds it again.
    QString why;
    const auto create = reinterpret_cast<Create>(privatepaths::moduleFunction(
        moduleFile().isEmpty() ? QStringLiteral("veltrano_media") : moduleFile(), "veltranoCreateMediaBackend", &why));
    if (!create)
        throw Failure(QStringLiteral("Die Wiedergabe ist nicht möglich: Das Medienmodul konnte nicht geladen werden (%1).")
                          .arg(why));
    return create(parent);
}

} // namespace media
