#include "update/UpdateFileList.h"

#include "core/Cp1252.h"
#include "core/Failure.h"
#include "core/FileFailure.h"

#include <QDir>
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

// The count the list announces, bounded: entries between sections that are
// missing read as empty names, but past the last "File" section present
// one empty entry shows the fault as well as a billion, so the count stops
// there. A count above the maximum is refused rather than trimmed: such a
// list is not one the makers published.
int entryCount(const Sections &sections)
{
    const QString text = value(sections, QStringLiteral("general"), QStringLiteral("filecount"));
    bool numeric = false;
    const qlonglong announced = text.toLongLong(&numeric, 10);
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
    if (!numeric && digits.match(text).hasMatch()) // too many digits for any count
        throw Failure(TUpdateFileList::tooManyMessage(text));
    if (!numeric || announced <= 0)
        return 0;
    if (announced > TUpdateFileList::kMaxEntries)
        throw Failure(TUpdateFileList::tooManyMessage(text));
    static const QRegularExpression fileSection(QStringLiteral("^file(0|[1-9][0-9]{0,9})$"));
    qint64 last = -1;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        const QRegularExpressionMatch match = fileSection.match(it.key());
        if (match.hasMatch()) {
            const qint64 index = match.captured(1).toLongLong();
            if (index < announced)
                last = qMax(last, index);
        }
    }
    return int(qMin<qint64>(announced, last + 2));
}

} // namespace

QString TUpdateFileList::tooManyMessage(const QString &count)
{
    return QStringLiteral("Die Update-Liste nennt %1 Dateien; mehr als %2 nimmt das Programm nicht "
                          "an. Die Liste wurde nicht verwendet.")
        .arg(count)
        .arg(kMaxEntries);
}

QString TUpdateFileList::tooLargeMessage(const QString &path)
{
    return QStringLiteral("Die Update-Liste \"%1\" ist größer als %2 KB und wurde nicht gelesen.")
        .arg(QDir::toNativeSeparators(path))
        .arg(kMaxBytes / 1024);
}

void TUpdateFileList::LoadFromFile(const QString &path)
{
    // Anything but a regular file (a FIFO would never end) names no list.
    if (!QFileInfo(path).isFile())
        return;
    QFile file(path);
    QString reason;
    switch (filefailure::openRegular(file, &reason)) {
    case filefailure::ReadOpen::NotRegular:
        return;
    case filefailure::ReadOpen::Failed:
        throw Failure(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason));
    case filefailure::ReadOpen::Opened:
        break;
    }
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes)
        throw Failure(tooLargeMessage(path));
    LoadFromBytes(bytes);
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
