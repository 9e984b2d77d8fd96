#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The community's content: the people under "Mitwirkende" and the makers'
// addons. It is data (data/*.json, format in data/FORMAT.md), checked when
// the program is built and read from the program's resources.

// One person listed under "Mitwirkende".
struct Contributor {
    QString userName;
    QColor picture;      // background of the drawn portrait; invalid: no picture
    QString age, residence, interests, contribution, icq;
    QString aboutHeading; // "Über mich:" or "Kurzbeschreibung:"
    QStringList about;
    QString mailbox;     // empty: no contact window
    bool addressVisible = true;
    bool modal = true;   // how the menu opens the profile
};

// One description or installation page of an addon.
struct AddonPageData {
    QString title;
    QStringList lines;   // shown as labels, top to bottom
    QString text;        // read-only text field below them; empty: none
    bool code = false;   // the field holds code: fixed-pitch, no wrapping
    QString loadCommand; // read-only one-line field with the console command
    bool okButton = false;
};

// One of the makers' ready-made addons.
struct AddonRecord {
    QString name;      // caption of the addon's submenu
    QString archive;   // file name on the service host under "/addons/"
    QString localName; // saved under this name in the folder the user chooses
    // A page, or else a message box with the text.
    std::optional<AddonPageData> descriptionPage;
    QString descriptionMessage;
    std::optional<AddonPageData> installationPage;
    QString installationMessage;
    QString downloadCaption = QStringLiteral("Downloaden");
    QString installationCaption = QStringLiteral("Installation");
};

namespace records {

// Read and check one data file's bytes. Throws Failure naming `file`, the
// record and what is wrong (a missing field, a wrong type, a character
// Windows-1252 cannot hold, a file name that leaves its folder).
QList<Contributor> contributorsFrom(const QByteArray &json, const QString &file);
QList<AddonRecord> addonsFrom(const QByteArray &json, const QString &file);

// The numbers of the records' windows: each use's numbers in the window
// table, handed out in record order to the records that have such a window
// (0: none). Throws Failure when the table and the records disagree on how
// many there are.
struct RecordWindows {
    QList<int> profiles, contacts, addonDescriptions, addonInstallations;
};
RecordWindows windowsOf(const QList<Contributor> &contributors, const QList<AddonRecord> &addons);

// An installation page from the steps every addon shares and its own.
AddonPageData installationPage(const QString &name, const QString &folder, const QString &archive,
                               const QStringList &ownSteps, bool okButton);

} // namespace records
