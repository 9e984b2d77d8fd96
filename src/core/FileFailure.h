#pragma once

#include <QString>

class QFile;
class QFileDevice;
class QSaveFile;

// File operations whose failure the user must understand: the system's own
// reason for a failed write, and reading only from regular files.
namespace filefailure {

// The error number of the last failed system call (errno; GetLastError on
// Windows). Taken as a default argument, it is read at the call site.
int lastSystemError();

// Why a write() or commit() of `file` failed, in the system's words ("No
// space left on device"). Call it straight after the failing call: QSaveFile
// reports a short write or a failed commit as "Unknown error", while the
// system's error number still holds the real reason.
QString writeReason(const QFileDevice &file, int systemError = lastSystemError());

// Commits `file`, flushing what it still buffers first: QSaveFile::commit()
// renames its temporary file over the target even when that last buffered
// write failed, so on a full disk it would replace a file with an empty one
// and report success. On failure the target keeps its old content, the
// temporary file is gone and `reason` says why in the system's words.
bool commit(QSaveFile &file, QString *reason);

// Why QSaveFile::open() failed, fit for a German sentence: Qt's own English
// texts for a target that is read-only or a folder are replaced by German
// ones; a failure of the system keeps the system's reason.
QString openReason(const QSaveFile &file);

enum class ReadOpen { Opened, NotRegular, Failed };

// Opens `file` (its name set) for reading only when it is a regular file.
// A FIFO, socket or device is refused before any read could block on it:
// the check is made on the opened descriptor, without waiting for a writer.
// On Failed, `reason` gets the system's reason.
ReadOpen openRegular(QFile &file, QString *reason);

} // namespace filefailure
