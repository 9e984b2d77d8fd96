#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The build steps that check data files with the program's own loader and
// copy them, checked, to where the program's resources are made from.
struct CheckedCopy {
    QString from;
    QString to;
};

// Reads every `from`, hands their bytes to `check` (which throws Failure on
// bad data) and then writes each unchanged to its `to`, folders made as
// needed. Returns the build step's exit code: 0, or 1 with the failure's
// message on stderr.
int checkAndCopy(const QList<CheckedCopy> &copies, const std::function<void(const QList<QByteArray> &)> &check);
