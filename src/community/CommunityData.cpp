// The community's records, read once from the data files compiled into the
// program (they were checked when it was built).
#include "community/Addons.h"
#include "community/Contributors.h"
#include "core/Failure.h"

#include <QFile>

namespace {

QByteArray resource(const QString &name)
{
    QFile file(QStringLiteral(":/community/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("%1 fehlt im Programm").arg(name));
    return file.readAll();
}

} // namespace

namespace contributors {

const QList<Contributor> &records()
{
    static const QList<Contributor> list =
        records::contributorsFrom(resource(QStringLiteral("contributors.json")), QStringLiteral("contributors.json"));
    return list;
}

} // namespace contributors

namespace addons {

QString makerName()
{
    return contributors::records().constFirst().userName;
}

const QList<AddonRecord> &records()
{
    static const QList<AddonRecord> list =
        records::addonsFrom(resource(QStringLiteral("addons.json")), QStringLiteral("addons.json"));
    return list;
}

} // namespace addons
