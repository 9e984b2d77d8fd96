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
    // Appends one entry per index below "FileCount" of the INI-style list at
    // `path`; a path that names no file adds nothing.
    void LoadFromFile(const QString &path);
    // The same for list text already in memory (Windows-1252).
    void LoadFromBytes(const QByteArray &bytes);

    qsizetype count() const { return m_files.size(); }
    bool isEmpty() const { return m_files.isEmpty(); }
    TUpdateFile &operator[](qsizetype index) { return m_files[index]; }
    const TUpdateFile &at(qsizetype index) const { return m_files.at(index); }
    void append(const TUpdateFile &file) { m_files.append(file); }
    void clear() { m_files.clear(); }

private:
    QList<TUpdateFile> m_files;
};
