#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QMenu;

namespace radio {

// A station: its caption in "Online Radio" and the web address of its
// player page, which the desktop's web handler opens.
struct Preset {
    QString caption;
    QUrl address;
};

const QList<Preset> &presets();

// The player-page address for a stream host: "/wmplayer.php" with the
// query key "Stream" naming the host's "/listen.asx".
QUrl playerPage(const QString &pageHost, const QString &streamHost);

// How a web address is handed to the desktop. The default asks
// QDesktopServices; tests put a recorder in its place. An empty function
// restores the default.
using UrlOpener = std::function<void(const QUrl &)>;
void setUrlOpener(UrlOpener opener);
void open(const QUrl &address);

} // namespace radio

// Fills "Sonstiges" > "Musik" > "Online Radio" with the five stations.
void fillRadioMenu(QMenu *onlineRadio);
