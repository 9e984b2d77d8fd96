#include "catalogue/Catalogue.h"
#include "catalogue/Vocabulary.h"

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

const Vocabulary &Vocabulary::shipped()
{
    static const Vocabulary vocabulary = [] {
        QFile file(QStringLiteral(":/catalogue/libraries.json"));
        if (!file.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("Vokabeldaten fehlen im Programm"));
        return build(Catalogue::shipped(), file.readAll());
    }();
    return vocabulary;
}

} // namespace catalogue
