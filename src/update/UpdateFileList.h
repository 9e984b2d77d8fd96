#pragma once

#include <QList>
#include <QString>

// One program file as the makers publish it.
struct TUpdateFile
{
    QString FileName;         // relative to the program folder; also the end of its URL
    QString Checksum;         // MD5 of the file's bytes in hex, either case
    bool NeedsUpdate = false; // set by a check: missing locally or different
};

// The published file list, in list order.
class TUpdateFileList
{
public:
    // The program has a few dozen files; a list announcing more than this
    // is refused with tooManyMessage().
    static constexpr int kMaxEntries = 10000;
    // A list of kMaxEntries entries with long names fits in this.
    static constexpr qint64 kMaxBytes = 2 * 1024 * 1024;

    // Appends one entry per index below "FileCount" of the INI-style list at
    // `path`; a path that names no regular file adds nothing. A file larger
    // than kMaxBytes is refused.
    void LoadFromFile(const QString &path);
    // The same for list text already in memory (Windows-1252). Reading takes
    // time linear in the text's length; the entries are bounded by the
    // sections the text holds: one past the last "File" section at most.
    // Throws Failure when "FileCount" is above kMaxEntries.
    void LoadFromBytes(const QByteArray &bytes);

    static QString tooManyMessage(const QString &count);
    static QString tooLargeMessage(const QString &path);

    qsizetype count() const { return m_files.size(); }
    bool isEmpty() const { return m_files.isEmpty(); }
    TUpdateFile &operator[](qsizetype index) { return m_files[index]; }
    const TUpdateFile &at(qsizetype index) const { return m_files.at(index); }
    void append(const TUpdateFile &file) { m_files.append(file); }
    void clear() { m_files.clear(); }

private:
    QList<TUpdateFile> m_files;
};
