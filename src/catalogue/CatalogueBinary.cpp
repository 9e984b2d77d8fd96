/*
 * Turns a catalogue into one byte string and back, using a pair of stream operators for each model
 * type. The stream holds a magic number, a format version, the menu count and menu trees, then the
 * page count and pages. It carries no field names or lengths, so each reader must take fields in
 * exactly the order and width its writer used. Menu trees are written depth first by recursion,
 * and optional values follow a presence flag.
 */
#include "catalogue/Catalogue.h"

#include "core/Failure.h"

#include <QDataStream>
#include <QIODevice>

// The shipped catalogue is checked once, when the program is built, and
// stored in this form; reading it at start-up is a plain copy into the model.
namespace catalogue {
namespace {

constexpr quint32 kMagic = 0x56434154; // "VCAT"
// Raise this whenever the fields, their order or their types change; fromBinary() refuses data
// with another number, which it would otherwise misread.
constexpr quint32 kVersion = 2;

QDataStream &operator<<(QDataStream &out, const Action &a)
{
    return out << qint32(a.kind) << a.snippet << qint32(a.page) << a.modal;
}

QDataStream &operator>>(QDataStream &in, Action &a)
{
    qint32 kind = 0, page = 0;
    in >> kind >> a.snippet >> page >> a.modal;
    a.kind = Action::Kind(kind);
    a.page = page;
    return in;
}

QDataStream &operator<<(QDataStream &out, const Node &n)
{
    // The count tells the reader where the children end: a node with two leaves is written as
    // caption, action, 2, then both leaves, each with count 0.
    out << n.caption << n.action << qint32(n.children.size());
    for (const Node &child : n.children)
        out << child;
    return out;
}

QDataStream &operator>>(QDataStream &in, Node &n)
{
    qint32 count = 0;
    in >> n.caption >> n.action >> count;
    // Checked before resize(), so a damaged count can't cause a huge allocation.
    if (count < 0 || count > 100000)
        throw Failure(QStringLiteral("Katalogdaten beschädigt"));
    n.children.resize(count);
    for (Node &child : n.children)
        in >> child;
    return in;
}

template <typename T> void writeOptional(QDataStream &out, const std::optional<T> &v)
{
    // An empty value costs just the flag; nothing follows it.
    out << v.has_value();
    if (v)
        out << *v;
}

template <typename T> void readOptional(QDataStream &in, std::optional<T> &v)
{
    bool has = false;
    in >> has;
    if (has) {
        T value;
        in >> value;
        v = value;
    }
}

QDataStream &operator<<(QDataStream &out, const Page &p)
{
    out << qint32(p.id) << p.category << p.title << p.signature << qint32(p.layout) << qint32(p.prev) << qint32(p.next)
        << p.nextCaption << p.insert << p.okTip << p.insertTip << p.prevTip << p.nextTip;
    writeOptional(out, p.pos);
    writeOptional(out, p.size);
    out << p.okCaption << p.file << qint32(p.body.size());
    for (const BodyItem &item : p.body) {
        out << item.text << item.example.has_value();
        if (item.example)
            out << item.example->lines << item.example->editable;
    }
    return out;
}

QDataStream &operator>>(QDataStream &in, Page &p)
{
    qint32 id = 0, layout = 0, prev = 0, next = 0, items = 0;
    in >> id >> p.category >> p.title >> p.signature >> layout >> prev >> next >> p.nextCaption >> p.insert >> p.okTip
        >> p.insertTip >> p.prevTip >> p.nextTip;
    p.id = id;
    p.layout = Page::Template(layout);
    p.prev = prev;
    p.next = next;
    readOptional(in, p.pos);
    readOptional(in, p.size);
    in >> p.okCaption >> p.file >> items;
    if (items < 0 || items > 100000)
        throw Failure(QStringLiteral("Katalogdaten beschädigt"));
    p.body.resize(items);
    for (BodyItem &item : p.body) {
        bool hasExample = false;
        in >> item.text >> hasExample;
        if (hasExample) {
            ExampleBox box;
            in >> box.lines >> box.editable;
            item.example = box;
        }
    }
    return in;
}

} // namespace

QByteArray Catalogue::toBinary() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Qt's encoding of its own types depends on this setting, so it must match the one in
    // fromBinary(), whichever Qt each side runs with.
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << kVersion << qint32(m_menus.size());
    for (const Node &n : m_menus)
        out << n;
    out << qint32(m_pages.size());
    for (const Page &p : m_pages)
        out << p;
    return bytes;
}

Catalogue Catalogue::fromBinary(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, version = 0;
    qint32 menus = 0, pages = 0;
    in >> magic >> version >> menus;
    // Empty input fails here too: the reads leave magic at 0.
    if (magic != kMagic || version != kVersion || menus < 0 || menus > 16)
        throw Failure(QStringLiteral("Katalogdaten beschädigt oder von einer anderen Version"));
    Catalogue c;
    c.m_menus.resize(menus);
    for (Node &n : c.m_menus)
        in >> n;
    in >> pages;
    if (pages < 0 || pages > 100000)
        throw Failure(QStringLiteral("Katalogdaten beschädigt"));
    c.m_pages.resize(pages);
    for (Page &p : c.m_pages)
        in >> p;
    // One check at the end is enough: after a failed read the status stays set and further counts
    // come back as 0, so the loops and the recursion still finish.
    if (in.status() != QDataStream::Ok)
        throw Failure(QStringLiteral("Katalogdaten beschädigt"));
    return c;
}

} // namespace catalogue
