#include "PinnedFile.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace {

bool write(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

} // namespace

PinnedFile::PinnedFile(const QString &path, const QByteArray &contents) : m_path(path)
{
    // Both the file and what is mounted over it hold the contents, so a
    // reader sees them whether or not the mount is there.
    if (!write(path, contents) || !m_source.isValid())
        return;
    const QString source = m_source.filePath(QStringLiteral("pin"));
    if (!write(source, contents))
        return;
#ifdef Q_OS_LINUX
    if (geteuid() == 0)
        m_pinned = ::mount(QFile::encodeName(source).constData(), QFile::encodeName(path).constData(), nullptr,
                           MS_BIND, nullptr)
                   == 0;
#endif
}

PinnedFile::~PinnedFile()
{
#ifdef Q_OS_LINUX
    if (m_pinned)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
#endif
}
