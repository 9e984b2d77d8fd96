#include "catalogue/Catalogue.h"

#include "core/Failure.h"

#include <QFile>

namespace catalogue {

const Catalogue &Catalogue::shipped()
{
    static const Catalogue catalogue = [] {
        QFile file(QStringLiteral(":/catalogue/catalogue.bin"));
        if (!file.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("Katalogdaten fehlen im Programm"));
        return fromBinary(file.readAll());
    }();
    return catalogue;
}

} // namespace catalogue
