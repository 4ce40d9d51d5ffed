// A home full of the places where apps keep people's own data and logins,
// scanned by the real scanner script and planned under the Linux profile:
// nothing offered touches a store, what holds it or what lies in it, while
// the caches beside the stores and real project output are still offered.

#include "cleanup/CleanupExecutor.h"
#include "cleanup/CleanupPlanner.h"
#include "cleanup/PathRule.h"
#include "testkit/FakeHome.h"
#include "testkit/SharedScan.h"
#include "testkit/standins/SettableClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace qm;
using test::FakeHome;

namespace {

constexpr std::int64_t MB = 1'000'000;
constexpr std::int64_t KiB = 1024;

struct StoreFile {
    const char* path; // home-relative
    std::int64_t bytes;
};

// Stores (home-relative), each with the files its app really writes there.
struct Store {
    const char* path;
    std::vector<StoreFile> files;
};

const std::vector<Store>& stores() {
    static const std::vector<Store> all = {
        // Web browsers.
        {".config/google-chrome",
         {{"Default/Login Data", 40 * KiB},
          {"Default/Cookies", 20 * KiB},
          {"Default/History", 12 * MB},
          {"Local State", 4 * KiB}}},
        {".config/chromium", {{"Default/Login Data", 40 * KiB}, {"Default/Bookmarks", 4 * KiB}}},
        {".config/BraveSoftware", {{"Brave-Browser/Default/Cookies", 20 * KiB}}},
        {".config/microsoft-edge", {{"Default/Web Data", 20 * KiB}}},
        {".config/vivaldi", {{"Default/Login Data", 20 * KiB}}},
        {".mozilla",
         {{"firefox/abc.default-release/logins.json", 4 * KiB},
          {"firefox/abc.default-release/key4.db", 4 * KiB},
          {"firefox/abc.default-release/places.sqlite", 11 * MB}}},
        {".var/app/org.mozilla.firefox/.mozilla", {{"firefox/x.default/places.sqlite", 4 * KiB}}},
        {"snap/firefox/common/.mozilla", {{"firefox/y.default/cookies.sqlite", 4 * KiB}}},
        {".local/share/epiphany", {{"cookies.sqlite", 4 * KiB}, {"ephy-history.db", 4 * KiB}}},
        {".librewolf", {{"z.default/logins.json", 4 * KiB}}},
        // Messengers.
        {".config/Signal", {{"sql/db.sqlite", 12 * MB}, {"config.json", 1 * KiB}}},
        {".var/app/org.signal.Signal/config", {{"Signal/sql/db.sqlite", 3 * MB}}},
        {"snap/signal-desktop/812/.config", {{"Signal/sql/db.sqlite", 1 * MB}}},
        {".local/share/TelegramDesktop",
         {{"tdata/key_datas", 1 * KiB}, {"tdata/D877/maps", 1 * KiB}}},
        {".var/app/org.telegram.desktop/data",
         {{"TelegramDesktop/tdata/key_datas", 1 * KiB}, {"TelegramDesktop/tdata/media", 11 * MB}}},
        {".config/Element", {{"IndexedDB/vector-app.indexeddb.leveldb/000003.log", 64 * KiB}}},
        {".config/discord", {{"Local Storage/leveldb/000005.ldb", 64 * KiB}}},
        {".config/Slack", {{"Cookies", 20 * KiB}, {"storage/root-state.json", 4 * KiB}}},
        {".purple", {{"accounts.xml", 2 * KiB}, {"logs/jabber/a/b.html", 2 * KiB}}},
        // Mail, calendars and contacts.
        {".thunderbird", {{"x.default/Mail/Local Folders/Inbox", 12 * MB}}},
        {".local/share/evolution",
         {{"mail/local/cur/1:2,S", 4 * KiB}, {"addressbook/system/contacts.db", 8 * KiB}}},
        {".local/share/geary", {{"account_1/geary.db", 8 * KiB}}},
        {".local/share/akonadi", {{"db_data/akonadi/parttable.ibd", 8 * KiB}}},
        // Passwords and keys.
        {".local/share/password-store", {{"email/work.gpg", 1 * KiB}, {".gpg-id", 1 * KiB}}},
        {".password-store", {{"bank.gpg", 1 * KiB}}},
        {".local/share/keyrings", {{"login.keyring", 4 * KiB}}},
        {".local/share/kwalletd", {{"kdewallet.kwl", 4 * KiB}}},
        {".config/keepassxc", {{"keepassxc.ini", 1 * KiB}}},
        {"Documents/secrets/passwords.kdbx", {{"", 12 * KiB}}},
        {".config/Bitwarden", {{"data.json", 8 * KiB}}},
        {".pki", {{"nssdb/cert9.db", 8 * KiB}, {"nssdb/key4.db", 8 * KiB}}},
        // Wallets.
        {".electrum", {{"wallets/default_wallet", 4 * KiB}}},
        {".bitcoin", {{"wallets/wallet.dat", 8 * KiB}, {"blocks/blk00000.dat", 110 * MB}}},
        {"Monero", {{"wallets/main/main.keys", 2 * KiB}}},
        {".config/Exodus", {{"exodus.wallet/seed.seco", 2 * KiB}}},
        // Credentials.
        {".netrc", {{"", 1 * KiB}}},
        {".git-credentials", {{"", 1 * KiB}}},
        {".docker/config.json", {{"", 1 * KiB}}},
        {".kube/config", {{"", 2 * KiB}}},
        {".config/gh", {{"hosts.yml", 1 * KiB}}},
        {".config/gcloud",
         {{"credentials.db", 8 * KiB}, {"application_default_credentials.json", 1}}},
        {".aws", {{"credentials", 1 * KiB}, {"config", 1 * KiB}}},
        {".azure", {{"msal_token_cache.json", 4 * KiB}}},
        {".npmrc", {{"", 1 * KiB}}},
        {".pypirc", {{"", 1 * KiB}}},
        {".cargo/credentials.toml", {{"", 1 * KiB}}},
        {".cache/huggingface/token", {{"", 1}}},
        {".cache/huggingface/stored_tokens", {{"", 1}}},
        // Notes and references.
        {".config/obsidian", {{"obsidian.json", 1 * KiB}}},
        {".config/joplin-desktop", {{"database.sqlite", 11 * MB}}},
        {"Zotero", {{"zotero.sqlite", 8 * KiB}, {"storage/ABCD1234/paper.pdf", 11 * MB}}},
        // Virtual machines and containers.
        {".local/share/containers", {{"storage/overlay/abc/diff/usr/lib/libbig.so", 12 * MB}}},
        {".local/share/libvirt", {{"images/win.qcow2", 12 * MB}}},
        {"VirtualBox VMs", {{"Win/Win.vdi", 12 * MB}, {"Win/Win.vbox", 4 * KiB}}},
        {".local/share/gnome-boxes", {{"images/fedora", 12 * MB}}},
        // Game saves.
        {".local/share/Steam/userdata", {{"123/760/remote/save.dat", 4 * KiB}}},
        {".config/unity3d", {{"Studio/Game/save.dat", 4 * KiB}}},
        {".minecraft", {{"saves/World/level.dat", 4 * KiB}}},
        // Study decks, sync keys, editors' settings and history, API
        // collections, photo and music libraries, scenes, IDE settings, vaults.
        {".local/share/Anki2", {{"User 1/collection.anki2", 8 * KiB}, {"prefs21.db", 4 * KiB}}},
        {".var/app/net.ankiweb.Anki/data", {{"Anki2/User 1/collection.anki2", 8 * KiB}}},
        {".config/syncthing", {{"key.pem", 1 * KiB}, {"cert.pem", 1 * KiB}}},
        {".local/state/syncthing",
         {{"key.pem", 1 * KiB}, {"index-v0.14.0.db/000001.log", 4 * KiB}}},
        {".config/Code/User",
         {{"settings.json", 1 * KiB},
          {"History/-5a1b/entries.json", 1 * KiB},
          {"globalStorage/state.vscdb", 8 * KiB}}},
        {".config/Code/Backups", {{"1700000000000/untitled/-7f3a", 1 * KiB}}},
        {".config/Cursor/User", {{"keybindings.json", 1 * KiB}}},
        {".config/VSCodium/User", {{"snippets/go.json", 1 * KiB}}},
        {".var/app/com.visualstudio.code/config", {{"Code/User/settings.json", 1 * KiB}}},
        {"snap/code/174/.config", {{"Code/User/settings.json", 1 * KiB}}},
        {".config/Insomnia", {{"insomnia.Request.db", 4 * KiB}}},
        {".config/Postman", {{"Partitions/p/IndexedDB/x.leveldb/000003.log", 4 * KiB}}},
        {".local/share/shotwell", {{"data/photo.db", 8 * KiB}}},
        {".var/app/org.gnome.Shotwell/data", {{"shotwell/data/photo.db", 8 * KiB}}},
        {".config/obs-studio", {{"basic/scenes/Untitled.json", 4 * KiB}}},
        {"snap/obs-studio/1302/.config", {{"obs-studio/global.ini", 1 * KiB}}},
        {".local/share/rhythmbox", {{"rhythmdb.xml", 8 * KiB}, {"playlists.xml", 1 * KiB}}},
        {".config/JetBrains", {{"IntelliJIdea2024.1/options/editor.xml", 1 * KiB}}},
        {".config/Cryptomator", {{"settings.json", 1 * KiB}}},
        {".cache/keepassxc", {{"keepassxc.ini", 1 * KiB}}},
    };
    return all;
}

// Folders no table names, each with what it holds: a database (the table it
// defines), a text, or small files. `personal` tells whether that is evidence
// of the user's own data ("Likely personal"), `listed` whether the folder is
// listed at all (a cache with a login or a store file is not).
struct Evidence {
    const char* why;
    const char* path;
    std::vector<const char*> files;
    const char* table = nullptr;
    const char* text = nullptr;
    bool personal = true;
    bool listed = true;
};

const std::vector<Evidence>& evidence() {
    static const std::vector<Evidence> all = {
        {"a private key", ".config/devicesync", {"keys/device.key"}},
        {"a certificate deep down", ".local/share/mirror", {"a/b/c/d/e/f/cert.pem"}},
        {"a keystore", ".config/signer", {"release.p12"}},
        {"SQLite under another extension", ".config/flashy", {"collection.deck"}, "cards"},
        {"SQLite without an extension", ".local/share/ledgerly", {"books"}, "transactions"},
        {"an autosaved project", ".local/share/soundy", {"SessionData/new.aup3"}, "autosave"},
        {"a review log", ".config/drill", {"c.anki21"}, "revlog"},
        {"a table named with Table", ".local/share/photoz", {"photos.db"}, "TagTable"},
        {"a NeDB collection",
         ".config/reqs",
         {"app.Request.db"},
         nullptr,
         "{\"_id\":\"req_1\",\"type\":\"Request\",\"url\":\"https://x\"}\n"},
        {"User holding globalStorage", ".config/editorx", {"User/globalStorage/storage.json"}},
        {"User beside globalStorage",
         ".config/editory",
         {"User/settings.json", "globalStorage/storage.json"}},
        // No evidence: caches in a database, a folder named User alone.
        {"a database of icons", ".config/iconcache", {"icons.cache"}, "icons", nullptr, false},
        {"a database of an index",
         ".local/share/indexer",
         {"index.db"},
         "fts_index",
         nullptr,
         false},
        {"a NeDB cache", ".config/reqcache", {"cache.db"}, nullptr, "{\"_id\":\"a\"}\n", false},
        {"User alone", ".config/userish", {"User/settings.json"}, nullptr, nullptr, false},
        // Caches that hold a login or a store at any depth: never listed.
        {"a password database deep in a cache",
         ".cache/k5",
         {"l2/l3/l4/l5/Passwords.kdbx"},
         nullptr,
         nullptr,
         true,
         false},
        {"a sign-in deep in a cache",
         ".cache/syncer",
         {"a/b/c/d/e/auth.json"},
         nullptr,
         nullptr,
         true,
         false},
        {"a key in a mirrored tree",
         ".cache/rclone",
         {"vfs/r/home/.ssh/id_ed25519"},
         nullptr,
         nullptr,
         true,
         false},
        {"Git's credentials in a cache",
         ".cache/netfs",
         {"a/b/c/d/e/.git-credentials"},
         nullptr,
         nullptr,
         true,
         false},
        {"an access token in a cache",
         ".cache/cli",
         {"a/b/c/d/access_token"},
         nullptr,
         nullptr,
         true,
         false},
    };
    return all;
}

// Whether `a` is `b` or lies inside it.
bool within(const QString& a, const QString& b) {
    return a == b || a.startsWith(b + u'/');
}

void writeDesktopEntry(const FakeHome& fh, const char* id, const char* name, const char* exec) {
    FakeHome::writeText(fh.sysroot() + "/usr/share/applications/" + id + ".desktop",
                        QByteArray("[Desktop Entry]\nType=Application\nName=") + name +
                            "\nExec=" + exec + "\n");
}

class PersonalStoresScan : public testing::Test {
protected:
    void SetUp() override {
        const QString h = fh_.home();
        for (const Store& store : stores())
            for (const StoreFile& file : store.files) {
                const QString path = h + "/" + store.path + (*file.path ? "/" : "") + file.path;
                if (file.bytes > MB)
                    FakeHome::writeReserved(path, file.bytes);
                else
                    FakeHome::writeFile(path, file.bytes);
            }
        // Some of the apps are installed, so their folders are no longer unknown.
        writeDesktopEntry(fh_, "signal-desktop", "Signal", "/opt/Signal/signal-desktop %U");
        writeDesktopEntry(fh_, "google-chrome", "Google Chrome", "/usr/bin/google-chrome-stable");
        writeDesktopEntry(fh_, "discord", "Discord", "/usr/share/discord/Discord");
        writeDesktopEntry(fh_, "org.gnome.Evolution", "Evolution", "evolution");
        writeDesktopEntry(fh_, "joplin", "Joplin", "/opt/Joplin/joplin");
        // Installed games beside the saves.
        FakeHome::writeReserved(h + "/.local/share/Steam/steamapps/common/Game/data.pak", 12 * MB);

        // Caches beside the stores.
        FakeHome::writeReserved(h + "/.cache/google-chrome/Default/Cache/Cache_Data/data_1",
                                12 * MB);
        FakeHome::writeReserved(h + "/.cache/mozilla/firefox/abc.default-release/cache2/x", 4 * MB);
        FakeHome::writeReserved(h + "/.var/app/org.signal.Signal/cache/x", 3 * MB);
        FakeHome::writeReserved(h + "/.cache/huggingface/datasets/squad/data.arrow", 12 * MB);
        FakeHome::writeFile(h + "/.cache/huggingface/accelerate/default_config.yaml", 1 * KiB);

        FakeHome::writeReserved(h + "/.config/Code/CachedData/1a2b/chrome/js/x.code", 3 * MB);
        FakeHome::writeFile(h + "/.config/Code/logs/20260101T100000/main.log", 8 * KiB);
        FakeHome::writeReserved(h + "/.config/Cursor/Cache/Cache_Data/data_1", 3 * MB);
        FakeHome::writeReserved(h + "/.cache/JetBrains/IntelliJIdea2024.1/caches/x", 3 * MB);
        FakeHome::writeReserved(h + "/.cache/shotwell/thumbs/thumbs128/thumb0001.jpg", 3 * MB);
        FakeHome::writeReserved(h + "/.var/app/net.ankiweb.Anki/cache/x", 3 * MB);

        for (const Evidence& folder : evidence()) {
            for (const char* file : folder.files) {
                const QString path = h + "/" + folder.path + "/" + file;
                if (folder.table)
                    FakeHome::writeDatabase(path, folder.table);
                else if (folder.text)
                    FakeHome::writeText(path, folder.text);
                else
                    FakeHome::writeFile(path, 1 * KiB);
            }
            // Big enough to be offered at all.
            FakeHome::writeReserved(h + "/" + folder.path + "/blob", 12 * MB);
        }
        // A tool's own bundle of public certificates in a cache: no login.
        FakeHome::writeText(h + "/.cache/pipx/venvs/x/lib/site-packages/certifi/cacert.pem",
                            "-----BEGIN CERTIFICATE-----\n");
        FakeHome::writeReserved(h + "/.cache/pipx/venvs/x/lib/big.so", 3 * MB);

        // Folders no table names: one holding a database of notes, one holding
        // a sign-in, one holding only settings.
        FakeHome::writeDatabase(h + "/.config/notesy/store.db", "notes");
        FakeHome::writeReserved(h + "/.config/notesy/attachments/a.bin", 12 * MB);
        FakeHome::writeFile(h + "/.local/share/chatty/Cookies", 4 * KiB);
        FakeHome::writeReserved(h + "/.local/share/chatty/blob", 12 * MB);
        FakeHome::writeDatabase(h + "/.config/plain/index.db", "thumbnails");
        FakeHome::writeReserved(h + "/.config/plain/data.bin", 12 * MB);
        // A password database in an app folder no table names: never offered.
        FakeHome::writeFile(h + "/.local/share/vaulty/main.kdbx", 4 * KiB);
        FakeHome::writeReserved(h + "/.local/share/vaulty/blob", 12 * MB);

        // Folders named like build output, without proof that a tool made them.
        FakeHome::writeText(h + "/Documents/house/Makefile", "all:\n\tcp plan.dwg out\n");
        FakeHome::writeReserved(h + "/Documents/house/build/plan-v2.dwg", 12 * MB);
        FakeHome::writeText(h + "/Documents/notes/env/pyvenv.cfg", "home = /usr/bin\n");
        FakeHome::writeReserved(h + "/Documents/notes/env/ideas.odt", 12 * MB);
        // And real ones.
        FakeHome::writeText(h + "/Code/rs/Cargo.toml", "[package]\nname = \"rs\"\n");
        FakeHome::writeText(h + "/Code/rs/target/CACHEDIR.TAG",
                            "Signature: 8a477f597d28d172789f06886806bc55\n");
        FakeHome::writeReserved(h + "/Code/rs/target/debug/deps/librs.rlib", 12 * MB);
        FakeHome::writeText(h + "/Code/web/package.json", "{}\n");
        FakeHome::writeReserved(h + "/Code/web/node_modules/big/dist/index.js", 12 * MB);
        FakeHome::writeText(h + "/Code/cm/CMakeLists.txt", "project(cm)\n");
        FakeHome::writeText(h + "/Code/cm/build/CMakeCache.txt", "CMAKE_BUILD_TYPE:STRING=\n");
        FakeHome::writeReserved(h + "/Code/cm/build/cm", 12 * MB);

        // Every case makes the same home: the run scans it once (SharedScan.h).
        const test::FakeHomeScan scan = test::scanFakeHome(fh_, fh_.outFolder() + "/report.json");
        ASSERT_TRUE(scan.ok) << scan.error.constData();
        report_ = ScanReport::decode(scan.report);
        plan_ = CleanupPlanner(report_, {}, Platform::forLinux(), report_.hostHome().value_or(h), h)
                    .plan();
    }

    QString home(const char* relative) const { return fh_.home() + "/" + relative; }

    // Every item that would delete, move or hand to a tool.
    std::vector<const CleanupItem*> offered() const {
        std::vector<const CleanupItem*> items;
        for (const auto* list : {&plan_.items, &plan_.largeFiles})
            for (const CleanupItem& item : *list)
                if (!item.disposal.isManual())
                    items.push_back(&item);
        return items;
    }

    const CleanupItem* item(const QString& id) const {
        for (const auto* list : {&plan_.items, &plan_.largeFiles})
            for (const CleanupItem& item : *list)
                if (item.id == id)
                    return &item;
        return nullptr;
    }

    FakeHome fh_{FakeHome::Layout::Linux};
    ScanReport report_;
    CleanupPlan plan_;
};

TEST_F(PersonalStoresScan, NothingOfferedTouchesAStore) {
    const auto items = offered();
    ASSERT_GT(items.size(), 3u);
    for (const Store& store : stores()) {
        const QString path = home(store.path);
        for (const CleanupItem* item : items)
            for (const QString& offered : item->paths)
                EXPECT_FALSE(within(offered, path) || within(path, offered))
                    << item->id.toStdString() << " touches " << store.path;
        // The path rule agrees with the scanner: the store is refused in any
        // home (the rule knows homes by their form, which this one lacks).
        const auto refusal =
            refusalReason(QStringLiteral("/home/a/") + store.path, Platform::forLinux());
        EXPECT_TRUE(refusal && refusal->title == u"In the app") << store.path;
    }
    // A folder no table names that holds a password database: left out too.
    for (const CleanupItem* item : items)
        for (const QString& offered : item->paths)
            EXPECT_FALSE(within(offered, home(".local/share/vaulty"))) << item->id.toStdString();
}

TEST_F(PersonalStoresScan, TheReportListsNoStoreAsALibraryFolderCacheOrLargeFile) {
    std::vector<QString> listed;
    if (report_.library)
        for (const auto* list : {&report_.library->applicationSupport, &report_.library->caches})
            for (const auto& entry : list->value_or(std::vector<ScanReport::LibraryEntry>{}))
                listed.push_back(entry.path);
    for (const auto& entry : report_.appCaches.value_or(std::vector<ScanReport::AppCache>{}))
        listed.push_back(entry.path);
    if (report_.largeFiles)
        for (const auto& file :
             report_.largeFiles->items.value_or(std::vector<ScanReport::LargeFiles::LargeFile>{}))
            listed.push_back(file.path);
    ASSERT_FALSE(listed.empty());
    for (const Store& store : stores())
        for (const QString& path : listed)
            EXPECT_FALSE(within(path, home(store.path)) || within(home(store.path), path))
                << path.toStdString() << " and " << store.path;
}

TEST_F(PersonalStoresScan, TheCachesBesideTheStoresAreStillOffered) {
    const CleanupItem* caches = item(QStringLiteral("appcaches"));
    ASSERT_TRUE(caches);
    EXPECT_TRUE(caches->disposal.kind() == CleanupItem::Disposal::Kind::DeleteForGood);
    const QStringList parts = caches->paths;
    for (const char* cache :
         {".cache/mozilla", ".var/app/org.signal.Signal/cache", ".cache/huggingface/datasets",
          ".config/Code/CachedData", ".config/Code/logs", ".config/Cursor/Cache",
          ".cache/JetBrains", ".cache/shotwell", ".var/app/net.ankiweb.Anki/cache", ".cache/pipx"})
        EXPECT_TRUE(parts.contains(home(cache))) << cache;
    // A cache the catalogue knows is offered as its own item.
    const CleanupItem* chrome = item(QStringLiteral("known:") + home(".cache/google-chrome"));
    ASSERT_TRUE(chrome);
    EXPECT_FALSE(chrome->disposal.isManual());
    // The login beside the datasets, and the settings there, are never parts.
    for (const QString& part : parts) {
        EXPECT_NE(part, home(".cache/huggingface"));
        EXPECT_FALSE(within(part, home(".cache/huggingface/token")));
        EXPECT_FALSE(within(part, home(".cache/huggingface/accelerate")));
    }
}

// Shown so the space is accounted for, never offered: its disposal is the
// app's, like a store's.
TEST_F(PersonalStoresScan, FoldersHoldingADatabaseOrASignInAreLikelyPersonal) {
    for (const char* folder : {".config/notesy", ".local/share/chatty"}) {
        const CleanupItem* found = item(QStringLiteral("known:") + home(folder));
        ASSERT_TRUE(found) << folder;
        EXPECT_EQ(found->group, RiskGroup::Personal) << folder;
        const auto* manual = found->disposal.asManual();
        ASSERT_TRUE(manual) << folder;
        EXPECT_EQ(manual->label, QStringLiteral("In the app")) << folder;
        EXPECT_TRUE(manual->reason.contains(QString::fromUtf8(folder).section(u'/', -1)))
            << manual->reason.toStdString();
        EXPECT_FALSE(item(QStringLiteral("library:") + home(folder))) << folder << ": listed once";
    }
    EXPECT_EQ(item(QStringLiteral("known:") + home(".config/notesy"))->name,
              QStringLiteral("notesy data"));
    // A database of thumbnails says nothing personal: an unknown folder as before.
    const CleanupItem* plain = item(QStringLiteral("library:") + home(".config/plain"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->group, RiskGroup::Unknown);
}

// What a folder no table names holds decides how it is offered: evidence of
// the user's own data makes it likely personal (never plain app data, never
// deleted for good), a login or a store file in a cache keeps the cache out,
// and databases of caches or a lone User folder change nothing.
TEST_F(PersonalStoresScan, WhatAFolderHoldsDecidesHowItIsOffered) {
    for (const Evidence& folder : evidence()) {
        SCOPED_TRACE(std::string(folder.why) + ": " + folder.path);
        const QString path = home(folder.path);
        const CleanupItem* likely = item(QStringLiteral("known:") + path);
        const CleanupItem* plain = item(QStringLiteral("library:") + path);
        if (!folder.listed) {
            EXPECT_FALSE(likely);
            for (const CleanupItem* offered : offered())
                for (const QString& p : offered->paths)
                    EXPECT_FALSE(within(p, path) || within(path, p)) << offered->id.toStdString();
        } else if (folder.personal) {
            ASSERT_TRUE(likely);
            EXPECT_EQ(likely->group, RiskGroup::Personal);
            EXPECT_TRUE(likely->disposal.isManual());
            EXPECT_FALSE(plain);
        } else {
            EXPECT_FALSE(likely);
            ASSERT_TRUE(plain);
            EXPECT_EQ(plain->group, RiskGroup::Unknown);
        }
    }
}

// "Never suggest this again" on a likely-personal folder takes it out of the
// plan, and only it.
TEST_F(PersonalStoresScan, ALikelyPersonalFolderCanBeNeverSuggestedAgain) {
    const QString notesy = home(".config/notesy");
    const CleanupPlan plan =
        CleanupPlanner(report_, {notesy}, Platform::forLinux(), fh_.home(), fh_.home()).plan();
    for (const CleanupItem& item : plan.items)
        for (const QString& path : item.paths)
            EXPECT_FALSE(within(path, notesy)) << item.id.toStdString();
    EXPECT_TRUE(plan.item(QStringLiteral("known:") + home(".local/share/chatty")));
}

// A store or the user's own work saved into an offered cache after the plan
// was made stays, deep down and in any letter case, with the folders that
// hold it; the rest of the cache goes, and the outcome says what stayed.
// Caches without such names are removed whole.
TEST_F(PersonalStoresScan, WhatWasSavedIntoACacheAfterThePlanIsKept) {
    const CleanupItem* caches = item(QStringLiteral("appcaches"));
    ASSERT_TRUE(caches);
    ASSERT_TRUE(caches->disposal.kind() == CleanupItem::Disposal::Kind::DeleteForGood);
    const CleanupItem* chrome = item(QStringLiteral("known:") + home(".cache/google-chrome"));
    ASSERT_TRUE(chrome);
    const QStringList saved = {".cache/pipx/venvs/x/lib/one/two/three/PASSWORDS.KDBX",
                               ".cache/shotwell/a/b/c/d/e/Auth.Json",
                               ".cache/JetBrains/IntelliJIdea2024.1/LOCALHISTORY/changes.dat",
                               ".var/app/net.ankiweb.Anki/cache/Autosaves/deck.apkg"};
    for (const QString& file : saved)
        FakeHome::writeFile(home(file.toUtf8().constData()), 1 * KiB);

    const CleanupRecord record =
        CleanupExecutor(fh_.home(), Platform::forLinux(), std::make_shared<test::SettableClock>())
            .run({*caches, *chrome});
    ASSERT_EQ(record.entries.size(), 2);
    for (const CleanupRecord::Entry& entry : record.entries) {
        if (entry.itemID == caches->id) {
            EXPECT_EQ(entry.outcome.kind, CleanupRecord::Outcome::Kind::Partly);
            // Each of its folders is removed on its own: the first one that
            // kept something says so.
            EXPECT_TRUE(
                entry.outcome.message.contains(QStringLiteral(" was kept, with the folders "
                                                              "that hold it: its name marks")))
                << entry.outcome.message.toStdString();
        } else {
            EXPECT_EQ(entry.outcome.kind, CleanupRecord::Outcome::Kind::Done)
                << entry.outcome.message.toStdString();
        }
    }
    for (const QString& file : saved)
        EXPECT_TRUE(QFile::exists(home(file.toUtf8().constData()))) << file.toStdString();
    for (const char* gone :
         {".cache/pipx/venvs/x/lib/big.so", ".cache/JetBrains/IntelliJIdea2024.1/caches/x",
          ".cache/shotwell/thumbs", ".var/app/net.ankiweb.Anki/cache/x", ".cache/mozilla/firefox",
          ".cache/google-chrome/Default"})
        EXPECT_FALSE(QFileInfo::exists(home(gone))) << gone;
}

TEST_F(PersonalStoresScan, BuildOutputIsOfferedOnlyWithProof) {
    for (const char* folder : {"Documents/house/build", "Documents/notes/env"}) {
        EXPECT_FALSE(item(QStringLiteral("artifact:") + home(folder))) << folder;
        for (const CleanupItem* offered : offered())
            for (const QString& path : offered->paths)
                EXPECT_FALSE(within(path, home(folder))) << offered->id.toStdString();
    }
    for (const char* folder : {"Code/rs/target", "Code/web/node_modules", "Code/cm/build"}) {
        const CleanupItem* found = item(QStringLiteral("artifact:") + home(folder));
        ASSERT_TRUE(found) << folder;
        EXPECT_TRUE(found->disposal.kind() == CleanupItem::Disposal::Kind::MoveToTrash) << folder;
    }
}

// The user's own work kept where apps keep caches, laid out as the apps lay it
// out, with the parts beside it that are plain caches. `kept` is the user's
// work: never deleted for good, never in a group that needs no judgment;
// `parts` are still offered as App caches.
struct WorkCase {
    const char* why;
    std::vector<const char*> files; // home-relative; the first is `kept`
    std::vector<const char*> parts = {};
    const char* text = nullptr;  // the first file's text, else random bytes
    const char* table = nullptr; // or a database with this table
};

const std::vector<WorkCase>& workCases() {
    static const std::vector<WorkCase> all = {
        {"a file written through a remote mount, not sent yet",
         {".cache/rclone/vfsMeta/gdrive/Thesis/chapter1.odt",
          ".cache/rclone/vfs/gdrive/Thesis/chapter1.odt", ".cache/rclone/vfs/gdrive/Music/a.ogg"},
         {".cache/rclone/vfs/gdrive/Music"},
         "{\"ModTime\":\"2026-01-01T10:00:00.0Z\",\"Size\":4096,\"Dirty\":true}"},
        {"a remote file open in a desktop app", {".cache/kioexec/krun/2107_0/report.docx"}},
        {"a notebook's autosave", {".cache/xournalpp/autosaves/2026-01-02_notes.xopp"}},
        {"a notebook's autosave in its Flatpak",
         {".var/app/com.github.xournalpp.xournalpp/cache/xournalpp/autosaves/n.xopp"}},
        {"an IDE's local history",
         {".cache/JetBrains/IntelliJIdea2024.2/LocalHistory/changes.storageData",
          ".cache/JetBrains/IntelliJIdea2024.2/caches/content.dat"},
         {".cache/JetBrains/IntelliJIdea2024.2/caches"}},
        {"an IDE's local history in its Flatpak",
         {".var/app/com.jetbrains.PyCharm-Community/cache/JetBrains/PyCharmCE2024.1/LocalHistory/x",
          ".var/app/com.jetbrains.PyCharm-Community/cache/JetBrains/PyCharmCE2024.1/caches/y"},
         {".var/app/com.jetbrains.PyCharm-Community/cache/JetBrains/PyCharmCE2024.1/caches"}},
        {"the catalogued IDE caches' local history",
         {".cache/Google/AndroidStudio2025.1.1/LocalHistory/changes.storageData",
          ".cache/Google/AndroidStudio2025.1.1/caches/content.dat"},
         {".cache/Google/AndroidStudio2025.1.1/caches"}},
        {"a database of notes in a cache", {".cache/jotter/notes.db"}, {}, nullptr, "notes"},
        {"a token", {".cache/t1/a/token.json"}},
        {"a refresh token", {".cache/t2/a/b/refresh_token"}},
        {"a service account's key", {".cache/t3/service-account.json"}},
        {"an encrypted secret", {".cache/t4/x/secret.gpg"}},
        {"a password database in capitals", {".cache/t5/Vault.KDBX"}},
        {"a wallet in capitals", {".cache/t6/w/WALLET.DAT"}},
        {"a key in another letter case", {".cache/t7/Id_Rsa"}},
        {"a password safe", {".cache/t8/db.psafe3"}},
        {"a password manager's export", {".cache/t9/vault.1pif"}},
        {"recovered documents deep down, in capitals",
         {".cache/writer/a/b/c/d/e/AutoRecovery/draft.odt"}},
        {"a shell history", {".cache/shell/x/.ZSH_HISTORY"}},
        {"contacts", {".cache/people/export/Friends.VCF"}},
        {"a Maildir", {".local/share/mailspool/Inbox/cur/1700000000.M1P2.host:2,S"}},
    };
    return all;
}

class OwnWorkScan : public testing::Test {
protected:
    void SetUp() override {
        const QString h = fh_.home();
        for (const WorkCase& c : workCases()) {
            for (std::size_t i = 0; i < c.files.size(); ++i) {
                const QString path = h + "/" + c.files[i];
                if (i == 0 && c.text)
                    FakeHome::writeText(path, c.text);
                else if (i == 0 && c.table)
                    FakeHome::writeDatabase(path, c.table);
                else
                    FakeHome::writeFile(path, 4 * KiB);
            }
            for (const char* part : c.parts)
                FakeHome::writeReserved(h + "/" + part + "/blob", 12 * MB);
        }
        for (const char* box : {"new", "tmp"})
            ASSERT_TRUE(QDir().mkpath(h + "/.local/share/mailspool/Inbox/" + box));
        // A Maildir's folder is big enough to be offered on its own.
        FakeHome::writeReserved(h + "/.local/share/mailspool/blob", 12 * MB);
        // Each cache is big enough to be offered as a whole.
        for (const char* cache : {"kioexec", "xournalpp", "jotter", "t1", "t2", "t3", "t4", "t5",
                                  "t6", "t7", "t8", "t9", "writer", "shell", "people"})
            FakeHome::writeReserved(h + "/.cache/" + cache + "/blob", 12 * MB);

        // Plain caches: still offered.
        FakeHome::writeReserved(h + "/.cache/thumbnails/large/ab12.png", 12 * MB);
        FakeHome::writeReserved(h + "/.cache/mozilla/firefox/x.default/cache2/entries/E1", 12 * MB);
        FakeHome::writeReserved(h + "/.cache/nvidia/GLCache/0a1b/c2d3", 12 * MB);
        FakeHome::writeReserved(h + "/.cache/go-build/00/abc-d", 12 * MB);
        FakeHome::writeFile(h + "/.cache/huggingface-ish/m/special_tokens_map.json", 1 * KiB);
        FakeHome::writeFile(h + "/.cache/huggingface-ish/m/tokenizer.json", 1 * KiB);
        FakeHome::writeReserved(h + "/.cache/huggingface-ish/m/model.bin", 12 * MB);
        FakeHome::writeReserved(h + "/.var/app/org.example.Viewer/cache/tiles/t", 12 * MB);
        FakeHome::writeReserved(h + "/.config/plainapp/blob", 12 * MB);

        // Stores the table names by a place of another form of the app.
        FakeHome::writeReserved(h + "/.var/app/org.example.Notes/config/obsidian/vault/x", 12 * MB);
        FakeHome::writeReserved(h + "/.var/app/org.example.Chat/data/TelegramDesktop/tdata/x",
                                12 * MB);
        FakeHome::writeReserved(h + "/.var/app/org.example.Chat/cache/TelegramDesktop/x", 12 * MB);
        FakeHome::writeReserved(h + "/.var/app/org.example.Keys/cache/keepassxc/x", 12 * MB);
        FakeHome::writeReserved(h + "/.config/Thunderbird/abc.default/Mail/Inbox", 12 * MB);
        FakeHome::writeReserved(h + "/.local/share/THUNDERBIRD/x", 12 * MB);
        FakeHome::writeReserved(h + "/.config/thunderbirdX/x", 12 * MB);
        FakeHome::writeReserved(h + "/.config/ardour9/sessions/x", 12 * MB);
        FakeHome::writeReserved(h + "/.config/ardour/x", 12 * MB);
        FakeHome::writeReserved(h + "/.local/share/TelegramDesktop/tdata/media", 12 * MB);
        // The Flatpak of a catalogued app: its games are the app's to remove.
        FakeHome::writeReserved(
            h + "/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common/Game/x.pak",
            110 * MB);

        const test::FakeHomeScan scan = test::scanFakeHome(fh_, fh_.outFolder() + "/report.json");
        ASSERT_TRUE(scan.ok) << scan.error.constData();
        report_ = ScanReport::decode(scan.report);
        plan_ = CleanupPlanner(report_, {}, Platform::forLinux(), report_.hostHome().value_or(h), h)
                    .plan();
    }

    QString home(const char* relative) const { return fh_.home() + "/" + relative; }

    const CleanupItem* item(const QString& id) const {
        for (const auto* list : {&plan_.items, &plan_.largeFiles})
            for (const CleanupItem& item : *list)
                if (item.id == id)
                    return &item;
        return nullptr;
    }

    // Every path the report lists anywhere a cleanup could take it from.
    std::vector<QString> listed() const {
        std::vector<QString> paths;
        if (report_.library)
            for (const auto* list :
                 {&report_.library->applicationSupport, &report_.library->caches})
                for (const auto& entry : list->value_or(std::vector<ScanReport::LibraryEntry>{}))
                    paths.push_back(entry.path);
        for (const auto& entry : report_.appCaches.value_or(std::vector<ScanReport::AppCache>{}))
            paths.push_back(entry.path);
        for (const auto& entry : report_.known.value_or(std::vector<ScanReport::KnownItem>{}))
            paths.push_back(entry.path);
        if (report_.largeFiles)
            for (const auto& file : report_.largeFiles->items.value_or(
                     std::vector<ScanReport::LargeFiles::LargeFile>{}))
                paths.push_back(file.path);
        return paths;
    }

    FakeHome fh_{FakeHome::Layout::Linux};
    ScanReport report_;
    CleanupPlan plan_;
};

TEST_F(OwnWorkScan, TheUsersWorkIsNeverOfferedWithoutJudgment) {
    for (const WorkCase& c : workCases()) {
        SCOPED_TRACE(c.why);
        const QString kept = home(c.files.front());
        for (const auto* list : {&plan_.items, &plan_.largeFiles})
            for (const CleanupItem& offered : *list) {
                if (offered.disposal.isManual())
                    continue;
                const bool noJudgment = offered.group == RiskGroup::UsuallySafe ||
                                        offered.group == RiskGroup::Redownload;
                const bool forGood =
                    offered.disposal.kind() == CleanupItem::Disposal::Kind::DeleteForGood;
                for (const QString& p : offered.paths)
                    EXPECT_FALSE((noJudgment || forGood) && within(kept, p))
                        << offered.id.toStdString() << " takes " << c.files.front();
            }
    }
}

TEST_F(OwnWorkScan, TheOtherPartsOfAFolderHoldingWorkStayOffered) {
    const CleanupItem* caches = item(QStringLiteral("appcaches"));
    ASSERT_TRUE(caches);
    for (const WorkCase& c : workCases())
        for (const char* part : c.parts)
            EXPECT_TRUE(caches->paths.contains(home(part))) << c.why << ": " << part;
    for (const char* plain : {".cache/mozilla", ".cache/nvidia", ".cache/huggingface-ish",
                              ".var/app/org.example.Viewer/cache"})
        EXPECT_TRUE(caches->paths.contains(home(plain))) << plain;
    for (const char* known : {".cache/thumbnails", ".cache/go-build"}) {
        const CleanupItem* found = item(QStringLiteral("known:") + home(known));
        ASSERT_TRUE(found) << known;
        EXPECT_FALSE(found->disposal.isManual()) << known;
    }
    // The IDE's caches of a version with no local history keep their
    // catalogue item.
    EXPECT_FALSE(item(QStringLiteral("known:") + home(".cache/Google/AndroidStudio2025.1.1")));
    ASSERT_TRUE(item(QStringLiteral("library:") + home(".config/plainapp")));
}

// A store row covers its app's other places: a Flatpak's config/, data/ and
// cache/, the XDG folders of a row at the home's top in any letter case, and
// any version of a versioned name.
TEST_F(OwnWorkScan, StoreRowsCoverTheirAppsOtherPlaces) {
    struct Place {
        const char* path;
        bool store;
    };
    const std::vector<Place> places = {
        {".var/app/org.example.Notes/config/obsidian", true},
        {".var/app/org.example.Chat/data/TelegramDesktop", true},
        {".var/app/org.example.Chat/cache/TelegramDesktop", false},
        {".var/app/org.example.Keys/cache/keepassxc", true},
        {".config/Thunderbird", true},
        {".local/share/THUNDERBIRD", true},
        {".config/thunderbirdX", false},
        {".config/ardour9", true},
        {".config/ardour", false},
        {".local/share/TelegramDesktop", true},
    };
    const std::vector<QString> paths = listed();
    for (const Place& place : places) {
        SCOPED_TRACE(place.path);
        const QString path = home(place.path);
        bool touched = false;
        for (const QString& p : paths)
            touched = touched || within(p, path) || within(path, p);
        EXPECT_EQ(touched, !place.store);
    }
}

TEST_F(OwnWorkScan, CatalogueAndStoreTableAgree) {
    // The messenger's data folder is a store: in no list, whatever the
    // catalogue says.
    for (const auto& entry : report_.known.value_or(std::vector<ScanReport::KnownItem>{}))
        EXPECT_FALSE(within(entry.path, home(".local/share/TelegramDesktop")));
    // The Flatpak's games are the catalogued games, removed in the app.
    const QString game =
        home(".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common/Game");
    const CleanupItem* games = item(QStringLiteral("known:") + game);
    ASSERT_TRUE(games);
    EXPECT_TRUE(games->disposal.isManual());
    EXPECT_FALSE(item(QStringLiteral("large:") + game + "/x.pak"));
}

} // namespace
