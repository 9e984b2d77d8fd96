/*
 * Connects the community's records to window numbers, window factories and menu entries. Records
 * and number lists are matched by index: entry i of a number list belongs to record i, and 0 there
 * means that the record has no such window. Registration hands the registry a factory for each
 * number; the menus hold numbers and pass them on when an entry is used. Factories and menu
 * handlers can run long after the function that made them, so they refer to elements of the static
 * record lists, which must not be reordered or rebuilt.
 */
#include "community/CommunityWindows.h"

#include "community/Addons.h"
#include "community/BoardPages.h"
#include "community/Contributors.h"
#include "community/Records.h"
#include "community/TForm35.h"
#include "core/Failure.h"
#include "core/MenuCommand.h"
#include "core/Prompts.h"
#include "core/WindowRegistry.h"

#include <QMenu>

namespace community {
namespace {

// The numbers are worked out on the first call and kept, so the four accessors below can return
// references into one object that lasts until the program ends.
const records::RecordWindows &recordWindows()
{
    static const records::RecordWindows windows = records::windowsOf(contributors::records(), addons::records());
    return windows;
}

} // namespace

const QList<int> &profileWindows()
{
    return recordWindows().profiles;
}

const QList<int> &contactWindows()
{
    return recordWindows().contacts;
}

const QList<int> &addonDescriptionWindows()
{
    return recordWindows().addonDescriptions;
}

const QList<int> &addonInstallationWindows()
{
    return recordWindows().addonInstallations;
}

} // namespace community

void registerCommunityWindows(WindowRegistry &registry)
{
    using namespace community;
    // The factories outlive this call, so they copy this pointer; the registry has to exist for as
    // long as a factory can run.
    WindowRegistry *reg = &registry;
    registry.add(ContactForm, [] { return new TForm35; });
    registry.add(BoardDownloads, [] { return new TForm535; });
    registry.add(BoardPublish, [] { return new TForm536; });

    const QList<Contributor> &people = contributors::records();
    for (int i = 0; i < people.size(); ++i) {
        const Contributor &person = people.at(i);
        const int contact = contactWindows().at(i);
        // `person` is an element of the static list, not a copy local to the loop, which is why
        // capturing it by reference is sound. A contact number of 0 makes the callback return
        // null, and the profile's contact button then only closes the profile.
        registry.add(profileWindows().at(i), [&person, reg, contact] {
            return new ProfileWindow(person, [reg, contact] { return contact ? reg->window(contact) : nullptr; });
        });
        if (contact) {
            // The contact form is created after these windows; its client is
            // looked up when a message is sent.
            registry.add(contact, [&person, reg] {
                // A missing contact form gives null here, which the contact window reports as a
                // Failure when the user sends.
                return new ContactWindow(person, [reg]() -> HttpClient * {
                    auto *form = reg->as<TForm35>(ContactForm);
                    return form ? form->IdHTTP1 : nullptr;
                });
            });
        }
    }

    const QList<AddonRecord> &addonList = addons::records();
    for (int i = 0; i < addonList.size(); ++i) {
        const AddonRecord &addon = addonList.at(i);
        const int description = addonDescriptionWindows().at(i);
        const int installation = addonInstallationWindows().at(i);
        // A number other than 0 has to mean that the record holds the page, because the factory
        // dereferences it without a check. The same goes for the installation page below.
        if (description)
            registry.add(description, [&addon] { return new AddonPage(*addon.descriptionPage); });
        if (installation)
            registry.add(installation, [&addon] { return new AddonPage(*addon.installationPage); });
    }
}

void fillContributorsMenu(QMenu *mitwirkende)
{
    const QList<Contributor> &people = contributors::records();
    for (int i = 0; i < people.size(); ++i) {
        const int number = community::profileWindows().at(i);
        const bool modal = people.at(i).modal;
        menucommand::add(mitwirkende, people.at(i).userName, [number, modal] { openWindow(number, modal); });
    }
}

void fillAddonsMenu(QMenu *maker, HttpClient *IdHTTP1)
{
    // One handler serves every addon in the menu, and the download entries keep a bare pointer to
    // it, so it must live as long as they do.
    auto *downloads = new AddonDownloads(IdHTTP1);
    downloads->setObjectName(QStringLiteral("AddonDownloads"));
    const QList<AddonRecord> &list = addons::records();
    for (int i = 0; i < list.size(); ++i) {
        const AddonRecord &addon = list.at(i);
        const int description = community::addonDescriptionWindows().at(i);
        const int installation = community::addonInstallationWindows().at(i);
        QMenu *sub = maker->addMenu(addon.name);
        // Which way the entry goes is settled by the number copied here: 0 shows the record's
        // message text, anything else opens that window modally.
        menucommand::add(sub, QStringLiteral("Beschreibung"), [&addon, description] {
            if (description)
                openWindow(description, true);
            else
                Prompts::get().information(addon.descriptionMessage);
        });
        menucommand::add(sub, addon.downloadCaption, [downloads, &addon] { downloads->download(addon); });
        menucommand::add(sub, addon.installationCaption, [&addon, installation] {
            if (installation)
                openWindow(installation, true);
            else
                Prompts::get().information(addon.installationMessage);
        });
    }
}

namespace community {

menucommand::Handler showBoard(int number)
{
    // The registry is looked up when the entry is used, so the handler can be made before one
    // exists. Without a registry, or without a board window under that number, the entry does
    // nothing.
    return [number] {
        WindowRegistry *registry = WindowRegistry::instance();
        if (auto *board = registry ? registry->as<BoardWindow>(number) : nullptr)
            board->showStartPage();
    };
}

} // namespace community

MainEntries communityEntries(HttpClient *IdHTTP1)
{
    using namespace mainentry;
    MainEntries list;
    // The submenu is named after the first contributor record, so the order of those records
    // decides the name under which the addons appear.
    list << fills({"Addons", addons::makerName()}, 710, [IdHTTP1](QMenu *maker) { fillAddonsMenu(maker, IdHTTP1); });
    list << runs({"Sonstiges", "Kiln-Board", "Script Veröffentlichen"}, 841, community::showBoard(community::BoardPublish));
    list << runs({"Sonstiges", "Kiln-Board", "Downloads anschauen"}, 842, community::showBoard(community::BoardDownloads));
    MainEntry contact = opens({"Kontakt"}, 900, community::ContactForm, true);
    contact.tray = EntryPlace{{"Kontakt"}, 3};
    list << contact;
    list << fills({"?", "Mitwirkende"}, 1020, fillContributorsMenu);
    return list;
}
