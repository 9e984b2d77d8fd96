// Prints every item of the four catalogue menus, one per line:
//   Imports > import os > Import adden | insert "import os\r"
//   Imports > import os > Beschreibung | open page 30 modal
#include "catalogue/Catalogue.h"
#include "core/Failure.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace catalogue;

namespace {

void dump(QTextStream &out, const Node &node, const QString &path)
{
    const QString here = path.isEmpty() ? node.caption : path + QStringLiteral(" > ") + node.caption;
    if (!node.children.isEmpty()) {
        out << here << '\n';
        for (const Node &child : node.children)
            dump(out, child, here);
        return;
    }
    out << here << " | ";
    switch (node.action.kind) {
    case Action::Kind::Insert: out << "insert \"" << escaped(node.action.snippet) << '"'; break;
    case Action::Kind::Open:
        out << "open page " << node.action.page << (node.action.modal ? " modal" : " modeless");
        break;
    case Action::Kind::None: out << "none"; break;
    }
    out << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    try {
        for (const Node &top : Catalogue::shipped().topMenus())
            dump(out, top, {});
    } catch (const Failure &f) {
        QTextStream(stderr) << f.message() << '\n';
        return 1;
    }
    return 0;
}
