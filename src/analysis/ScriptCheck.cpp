#include "analysis/ScriptCheck.h"

#include "catalogue/Vocabulary.h"

namespace analysis {

QString kindName(Finding::Kind kind)
{
    return kind == Finding::Kind::Fehler ? QStringLiteral("Fehler") : QStringLiteral("Warnung");
}

QList<Finding> checkScript(const QString &text, const catalogue::Vocabulary &vocabulary)
{
    Q_UNUSED(text);
    Q_UNUSED(vocabulary);
    return {};
}

} // namespace analysis
