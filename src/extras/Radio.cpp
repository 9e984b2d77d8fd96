#include "extras/Radio.h"

#include "core/MenuCommand.h"

#include <QDesktopServices>
#include <QMenu>
#include <QUrlQuery>

namespace radio {
namespace {

UrlOpener &opener()
{
    static UrlOpener current;
    return current;
}

} // namespace

QUrl playerPage(const QString &pageHost, const QString &streamHost)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(pageHost);
    url.setPath(QStringLiteral("/wmplayer.php"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("Stream"), streamHost + QStringLiteral("/listen.asx"));
    url.setQuery(query);
    return url;
}

const QList<Preset> &presets()
{
    static const QList<Preset> list = {
        {QStringLiteral("Radio Eins Rock"),
         playerPage(QStringLiteral("radio1.example.org"), QStringLiteral("stream.radio1.example.org:8000"))},
        {QStringLiteral("Chartwelle FM"),
         playerPage(QStringLiteral("radio2.example.org"), QStringLiteral("stream.radio2.example.org:8000"))},
        {QStringLiteral("Klassik Kanal"),
         playerPage(QStringLiteral("radio3.example.net"), QStringLiteral("stream.radio3.example.net:8010"))},
        {QStringLiteral("Techno Station"),
         playerPage(QStringLiteral("radio4.example.net"), QStringLiteral("stream.radio4.example.net:8020"))},
        {QStringLiteral("Oldie Welle"),
         playerPage(QStringLiteral("radio5.example.com"), QStringLiteral("stream.radio5.example.com:8000"))},
    };
    return list;
}

void setUrlOpener(UrlOpener replacement)
{
    opener() = std::move(replacement);
}

void open(const QUrl &address)
{
    // The outcome is not examined: the desktop shows its own complaint.
    if (opener())
        opener()(address);
    else
        QDesktopServices::openUrl(address);
}

} // namespace radio

void fillRadioMenu(QMenu *onlineRadio)
{
    for (const radio::Preset &preset : radio::presets()) {
        const QUrl address = preset.address;
        menucommand::add(onlineRadio, preset.caption, [address] { radio::open(address); });
    }
}
