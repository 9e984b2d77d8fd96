#include "update/UpdateFileList.h"

#include "core/Cp1252.h"
#include "core/Failure.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace {

// Sections and keys compare without regard to case, so both are stored in
// lower case. A key set twice keeps its first value.
using Section = QHash<QString, QString>;
using Sections = QHash<QString, Section>;

// Spaces and every control character count as blank at either end.
QString trimBlank(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

Sections parse(const QByteArray &bytes)
{
    Sections sections;
    Section *current = nullptr; // lines before the first section are ignored
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    const QStringList lines = cp1252::decode(bytes).split(lineBreak);
    for (const QString &raw : lines) {
        const QString line = trimBlank(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = &sections[trimBlank(line.mid(1, line.size() - 2)).toLower()];
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!current || equals < 0)
            continue;
        const QString key = trimBlank(line.left(equals)).toLower();
        if (!current->contains(key))
            current->insert(key, trimBlank(line.mid(equals + 1)));
    }
    return sections;
}

QString value(const Sections &sections, const QString &section, const QString &key)
{
    return sections.value(section).value(key);
}

// A list may announce more entries than it has sections; those entries all
// read as empty names. One of them shows the fault as well as a billion, so
// the count stops one past the last "File" section present.
int entryCount(const Sections &sections)
{
    bool numeric = false;
    const int announced = value(sections, QStringLiteral("general"), QStringLiteral("filecount"))
                              .toInt(&numeric, 10);
    if (!numeric || announced <= 0)
        return 0;
    static const QRegularExpression fileSection(QStringLiteral("^file(0|[1-9][0-9]{0,9})$"));
    qint64 last = -1;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        const QRegularExpressionMatch match = fileSection.match(it.key());
        if (match.hasMatch())
            last = qMax(last, match.captured(1).toLongLong());
    }
    return int(qMin<qint64>(announced, last + 2));
}

} // namespace

void TUpdateFileList::LoadFromFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    LoadFromBytes(file.readAll());
}

void TUpdateFileList::LoadFromBytes(const QByteArray &bytes)
{
    const Sections sections = parse(bytes);
    const int count = entryCount(sections);
    for (int i = 0; i < count; ++i) {
        const QString section = QStringLiteral("file%1").arg(i);
        TUpdateFile file;
        file.FileName = value(sections, section, QStringLiteral("filename"));
        file.Checksum = value(sections, section, QStringLiteral("checksum"));
        m_files.append(file);
    }
}
