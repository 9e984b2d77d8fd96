#include "community/CommunityWindows.h"

#include "community/Addons.h"
#include "community/BoardPages.h"
#include "community/Contributors.h"
#include "community/TForm35.h"
#include "core/Failure.h"
#include "core/MenuCommand.h"
#include "core/Prompts.h"
#include "core/WindowRegistry.h"

#include <QMenu>

namespace community {
namespace {

// The one table of window numbers, row by row in record order.
// Contributors: profile window, contact window (0: no mailbox).
constexpr int kContributorWindows[][2] = {
    {10, 27}, {14, 29}, {16, 31}, {17, 0}, {19, 33}, {20, 34}, {23, 95}, {26, 96},
};
// Addons: description window, installation window (0: a message box).
constexpr int kAddonWindows[][2] = {
    {97, 254},  {98, 255},  {99, 256}, {0, 0},     {100, 257}, {101, 258}, {102, 259}, {248, 260},
    {249, 261}, {0, 0},     {250, 262}, {0, 263},  {251, 264}, {252, 265}, {253, 266},
};

template <std::size_t N>
QList<int> column(const int (&table)[N][2], int c)
{
    QList<int> out;
    for (const auto &row : table)
        out << row[c];
    return out;
}

} // namespace

const QList<int> &profileWindows()
{
    static const QList<int> list = column(kContributorWindows, 0);
    return list;
}

const QList<int> &contactWindows()
{
    static const QList<int> list = column(kContributorWindows, 1);
    return list;
}

const QList<int> &addonDescriptionWindows()
{
    static const QList<int> list = column(kAddonWindows, 0);
    return list;
}

const QList<int> &addonInstallationWindows()
{
    static const QList<int> list = column(kAddonWindows, 1);
    return list;
}

} // namespace community

namespace {

// A record and its row of the table must agree: a window where there is
// something to show, 0 where there is not.
void checkRow(const QString &what, const QString &name, int number, bool hasWindow)
{
    if ((number != 0) != hasWindow)
        throw Failure(QStringLiteral("%1 von \"%2\" passt nicht zur Fenstertabelle").arg(what, name));
}

} // namespace

void registerCommunityWindows(WindowRegistry &registry)
{
    using namespace community;
    WindowRegistry *reg = &registry;
    registry.add(ContactForm, [] { return new TForm35; });
    registry.add(BoardDownloads, [] { return new TForm535; });
    registry.add(BoardPublish, [] { return new TForm536; });

    const QList<Contributor> &people = contributors::records();
    if (people.size() != profileWindows().size())
        throw Failure(QStringLiteral("Die Fenstertabelle der Mitwirkenden ist unvollständig"));
    for (int i = 0; i < people.size(); ++i) {
        const Contributor &person = people.at(i);
        const int contact = contactWindows().at(i);
        checkRow(QStringLiteral("Das Kontaktfenster"), person.userName, contact, !person.mailbox.isEmpty());
        registry.add(profileWindows().at(i), [&person, reg, contact] {
            return new ProfileWindow(person, [reg, contact] { return contact ? reg->window(contact) : nullptr; });
        });
        if (contact) {
            // The contact form is created after these windows; its client is
            // looked up when a message is sent.
            registry.add(contact, [&person, reg] {
                return new ContactWindow(person, [reg]() -> HttpClient * {
                    auto *form = reg->as<TForm35>(ContactForm);
                    return form ? form->IdHTTP1 : nullptr;
                });
            });
        }
    }

    const QList<AddonRecord> &addonList = addons::records();
    if (addonList.size() != addonDescriptionWindows().size())
        throw Failure(QStringLiteral("Die Fenstertabelle der Addons ist unvollständig"));
    for (int i = 0; i < addonList.size(); ++i) {
        const AddonRecord &addon = addonList.at(i);
        const int description = addonDescriptionWindows().at(i);
        const int installation = addonInstallationWindows().at(i);
        checkRow(QStringLiteral("Die Beschreibung"), addon.name, description, addon.descriptionPage.has_value());
        checkRow(QStringLiteral("Die Installation"), addon.name, installation, addon.installationPage.has_value());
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
    auto *downloads = new AddonDownloads(IdHTTP1);
    downloads->setObjectName(QStringLiteral("AddonDownloads"));
    const QList<AddonRecord> &list = addons::records();
    for (int i = 0; i < list.size(); ++i) {
        const AddonRecord &addon = list.at(i);
        const int description = community::addonDescriptionWindows().at(i);
        const int installation = community::addonInstallationWindows().at(i);
        QMenu *sub = maker->addMenu(addon.name);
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
    list << fills({"Addons", addons::makerName()}, 710, [IdHTTP1](QMenu *maker) { fillAddonsMenu(maker, IdHTTP1); });
    list << runs({"Sonstiges", "Kiln-Board", "Script Veröffentlichen"}, 841, community::showBoard(community::BoardPublish));
    list << runs({"Sonstiges", "Kiln-Board", "Downloads anschauen"}, 842, community::showBoard(community::BoardDownloads));
    MainEntry contact = opens({"Kontakt"}, 900, community::ContactForm, true);
    contact.tray = EntryPlace{{"Kontakt"}, 3};
    list << contact;
    list << fills({"?", "Mitwirkende"}, 1020, fillContributorsMenu);
    return list;
}
