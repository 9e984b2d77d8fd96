#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A file the system refuses to replace: another file is bind-mounted over
// it, so it can be opened and read, and a new file can be written beside
// it, but renaming anything onto it fails ("Device or resource busy"). That
// is the last step of a safe save. Mounting needs root; elsewhere
// isPinned() is false and the test skips the case.
class PinnedFile
{
public:
    PinnedFile(const QString &path, const QByteArray &contents);
    ~PinnedFile();
    PinnedFile(const PinnedFile &) = delete;
    PinnedFile &operator=(const PinnedFile &) = delete;

    bool isPinned() const { return m_pinned; }

private:
    QTemporaryDir m_source;
    QString m_path;
    bool m_pinned = false;
};

#define REQUIRE_PINNED_FILE(file)                                                                  \
    do {                                                                                           \
        if (!(file).isPinned())                                                                    \
            QSKIP("a file that refuses replacement needs a bind mount, which only root can make"); \
    } while (false)
