/*
 * Expands the row ranges of kRows into number lists at run time and looks up a number's use in the
 * same rows.
 */
#include "core/WindowTable.h"

#include <QStringList>


namespace windowtable {

const QList<int> &startupOrder()
{
    // Built on the first call and shared after that: WindowRegistry::add takes cbegin() and cend()
    // from two calls, which must point into one list.
    static const QList<int> order = [] {
        QList<int> o;
        for (const Row &row : kRows)
            if (row.use != kFree)
                for (int n = row.first; n <= row.last; ++n)
                    o << n;
        return o;
    }();
    return order;
}

QList<int> numbers(std::string_view use)
{
    QList<int> out;
    for (const Row &row : kRows)
        if (row.use == use)
            for (int n = row.first; n <= row.last; ++n)
                out << n;
    return out;
}

std::string_view useOf(int number)
{
    // wellFormed() rules out overlapping rows, so the first hit is the only one. A gap such as 268
    // ends at kFree, yet numbers(kFree) omits it.
    for (const Row &row : kRows)
        if (number >= row.first && number <= row.last)
            return row.use;
    return kFree;
}

QString freeNumbersText()
{
    QStringList free;
    for (const int n : numbers(kFree))
        free << QString::number(n);
    const QString after = QStringLiteral("jede ab %1").arg(afterLast());
    // Without a free row the joined text would start with a bare " und ".
    return free.isEmpty() ? after : free.join(QStringLiteral(", ")) + QStringLiteral(" und ") + after;
}

} // namespace windowtable
