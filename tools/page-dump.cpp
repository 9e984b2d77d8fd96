// Prints every description page with all of its data, in id order.
#include "catalogue/Catalogue.h"
#include "core/Failure.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace catalogue;

namespace {

// Id 0 stands for "no such page" and prints as a dash.
QString link(int id) { return id ? QString::number(id) : QStringLiteral("-"); }

void tip(QTextStream &out, const char *button, const QString &text)
{
    // An empty tip prints no line at all, so a button missing from the dump has no tooltip text.
    if (!text.isEmpty())
        out << "  tooltip " << button << ": " << text << '\n';
}

} // namespace

// `out` is declared outside the try block, so pages written before a Failure still reach stdout
// when main returns.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    try {
        for (const Page &p : Catalogue::shipped().pages()) {
            // The template decides which fields are printed: arrow pages show their insert text,
            // the others the caption of their next link.
            const bool arrow = p.layout == Page::Template::Arrow;
            out << "page " << p.id << " [" << p.category << "] \"" << p.title << "\" (" << p.file << ")\n";
            if (!p.signature.isEmpty())
                out << "  signature " << p.signature << '\n';
            out << "  template " << (arrow ? "arrow" : "name") << ", prev " << link(p.prev) << ", next "
                << link(p.next);
            // The caption needs a target: with next 31 the line ends in 31 and the quoted caption,
            // with next 0 it ends in the dash.
            if (!arrow && p.next)
                out << " \"" << p.nextCaption << '"';
            out << '\n';
            if (arrow)
                out << "  insert \"" << escaped(p.insert) << "\"\n";
            // Only a caption that differs from "Ok" is listed. The comparison is case-sensitive,
            // so "OK" would be printed.
            if (p.okCaption != QLatin1String("Ok"))
                out << "  ok caption \"" << p.okCaption << "\"\n";
            tip(out, "ok", p.okTip);
            tip(out, "insert", p.insertTip);
            tip(out, "prev", p.prevTip);
            tip(out, "next", p.nextTip);
            out << "  placement ";
            // Position and size are each optional and must be tested before they are dereferenced;
            // a page may set one without the other.
            if (p.pos)
                out << p.pos->x() << ',' << p.pos->y();
            else
                out << "centred";
            out << ", size ";
            if (p.size)
                out << p.size->width() << 'x' << p.size->height();
            else
                out << "computed";
            out << '\n';
            for (const BodyItem &item : p.body) {
                // An item without an example is plain text; `item.example` must not be
                // dereferenced before this test.
                if (!item.example) {
                    out << "  | " << item.text << '\n';
                    continue;
                }
                out << "  example (" << (item.example->editable ? "editable" : "read-only") << ", "
                    << (item.example->lines.size() == 1 ? "single line" : "multi-line") << ")\n";
                // Escaping keeps control characters such as a carriage return visible in the dump.
                for (const QString &line : item.example->lines)
                    out << "    > " << escaped(line) << '\n';
            }
        }
    } catch (const Failure &f) {
        QTextStream(stderr) << f.message() << '\n';
        return 1;
    }
    return 0;
}
