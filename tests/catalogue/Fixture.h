#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// Catalogue data files written to a temporary folder, for loading with
// Catalogue::fromFiles().
class Fixture
{
public:
    QString add(const QString &name, const QByteArray &json)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(json);
        m_paths << path;
        return path;
    }
    const QStringList &paths() const { return m_paths; }

private:
    QTemporaryDir m_dir;
    QStringList m_paths;
};
