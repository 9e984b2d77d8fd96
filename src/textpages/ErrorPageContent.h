#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One common Python error message, what it means and a wrong and a right
// piece of code. The nine are data (content/errorpages.json), checked when
// the program is built.
struct ErrorPageContent {
    int page;
    QString menuCaption;
    QString message;
    QString meaning;
    QStringList wrong;
    QStringList right;
};

// Reads and checks the error pages' data file. Throws Failure naming
// `file`, the page and what is wrong.
QList<ErrorPageContent> errorPagesFrom(const QByteArray &json, const QString &file);
