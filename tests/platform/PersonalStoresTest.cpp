// The table of personal stores: the file as the scanner reads it, the same
// rows built into the program, and how patterns match.

#include "platform/PersonalStores.h"

#include "platform/Platform.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <set>

namespace qm {
namespace {

// A failed open is only a non-fatal expectation, so the test then goes on with the empty text that
// readAll gives.
QString tableText() {
    QFile file(QStringLiteral(QM_SOURCE_DIR "/resources/stores.tsv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// Empty components are dropped, so "a//b/" gives a and b, and "" gives none. The views point into
// `relative`, which must outlive the list.
QList<QStringView> parts(const QString& relative) {
    return QStringView(relative).split(u'/', Qt::SkipEmptyParts);
}

// Each line that is neither empty nor a "#" comment is one record: kind, category, app and
// pattern, split by tabs.
TEST(PersonalStores, EveryRecordIsWellFormedAndEveryCategoryHasStores) {
    const std::set<QString> kinds = {"path", "flatpak", "snap", "file", "cache_part"};
    const std::set<QString> categories = {"browser",  "messenger", "mail",        "calendar",
                                          "password", "wallet",    "credentials", "notes",
                                          "work",     "library",   "vm",          "game"};
    std::set<QString> seen;
    int records = 0;
    const QStringList lines = tableText().split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        ++records;
        const QStringList f = line.split(u'\t');
        // ASSERT, not EXPECT: a short record would make f[3] read past the list.
        ASSERT_EQ(f.size(), 4) << "line " << i + 1;
        EXPECT_TRUE(kinds.count(f[0])) << "line " << i + 1;
        EXPECT_TRUE(categories.count(f[1])) << "line " << i + 1;
        EXPECT_FALSE(f[2].isEmpty()) << "line " << i + 1 << ": every store names its app";
        // Path and cache_part patterns start with "~/", name something past it and have no
        // trailing slash. Flatpak, snap and file patterns are single non-empty names without a
        // slash.
        if (f[0] == u"path" || f[0] == u"cache_part")
            EXPECT_TRUE(f[3].startsWith(u"~/") && f[3].size() > 2 && !f[3].endsWith(u'/'))
                << "line " << i + 1;
        else
            EXPECT_FALSE(f[3].contains(u'/') || f[3].isEmpty()) << "line " << i + 1;
        seen.insert(f[1]);
    }
    EXPECT_EQ(seen, categories);
    // The built-in table holds every record of the file: none was dropped.
    const PersonalStores& built = PersonalStores::builtIn();
    // Flatpak and snap records count under places, as the next test shows with three places from a
    // path, a flatpak and a snap row.
    EXPECT_EQ(
        static_cast<int>(built.places.size() + built.fileNames.size() + built.cacheParts.size()),
        records);
    // Parsing the file now must give as many places as the built-in table. A difference means the
    // built-in rows no longer follow the file.
    const PersonalStores read = PersonalStores::parse(tableText());
    EXPECT_EQ(read.places.size(), built.places.size()) << "rebuild to take in the file's changes";
    // This is pointer equality: the Linux profile refers to the built-in object itself, and the
    // macOS profile has none.
    EXPECT_EQ(Platform::forLinux().personalStores, &built);
    EXPECT_EQ(Platform::forMacOS().personalStores, nullptr);
}

TEST(PersonalStores, PatternsMatchStoresTheirContentsAndTheirHolders) {
    const PersonalStores stores =
        PersonalStores::parse(u"# a comment\n"
                              "path\tmessenger\tSignal\t~/.config/Signal\n"
                              "flatpak\tmessenger\tSignal\torg.signal.Signal\n"
                              "snap\tbrowser\tFirefox\tfirefox\n"
                              "file\tpassword\tKeePass\t*.kdbx\n"
                              "cache_part\tcredentials\tHugging Face\t~/.cache/huggingface/hub\n"
                              "path\tbroken\n"
                              "path\tnotes\tNotes\tnot-in-the-home\n");
    // The "#" line, the two-field row and the path not under "~/" are skipped. That leaves three
    // places, one cache part and one file name.
    ASSERT_EQ(stores.places.size(), 3u);
    ASSERT_EQ(stores.cacheParts.size(), 1u);
    // The cases show several rules. Components match whole, so Signals is not Signal. A Flatpak
    // folder's cache lies outside its store, while the folder itself only holds it. A snap
    // revision's cache lies outside the store. A cache part neither has an owner nor holds an app.
    const struct {
        const char* path;
        const char* owner; // null: in no store
        const char* below; // the apps whose stores it holds, joined
    } cases[] = {
        {".config/Signal", "Signal", ""},
        {".config/Signal/sql/db.sqlite", "Signal", ""},
        {".config/Signals", nullptr, ""},
        {".config", nullptr, "Signal"},
        {".var/app/org.signal.Signal/config/Signal", "Signal", ""},
        {".var/app/org.signal.Signal/cache", nullptr, ""},
        {".var/app/org.signal.Signal", nullptr, "Signal"},
        {"snap/firefox/common/.mozilla", "Firefox", ""},
        {"snap/firefox/2415/.cache/x", nullptr, ""},
        {"snap/firefox", nullptr, "Firefox"},
        {"snap", nullptr, "Firefox"},
        {".cache/huggingface/hub", nullptr, ""},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        const QString* owner = stores.storeOwner(parts(path));
        // Both sides become strings, so a null owner compares as "none" instead of being
        // dereferenced.
        EXPECT_EQ(owner ? owner->toStdString() : std::string("none"), c.owner ? c.owner : "none")
            << c.path;
        EXPECT_EQ(stores.appsBelow(parts(path)).join(u',').toStdString(), c.below) << c.path;
    }
    // Names must match the whole pattern, with case ignored. ".kdbx" matches with "*" empty,
    // "vault.kdbx.txt" runs past the pattern's end, and "kdbx" lacks the dot.
    for (const char* name : {"vault.kdbx", ".kdbx", "Vault.KDBX", "VAULT.kdbx"})
        EXPECT_TRUE(stores.fileOwner(QString::fromUtf8(name))) << name;
    for (const char* name : {"vault.kdbx.txt", "kdbx"})
        EXPECT_FALSE(stores.fileOwner(QString::fromUtf8(name))) << name;
}

// The plain reading of the table, row by row in table order: what the indexed
// questions must answer, whatever the table holds.
namespace plain {

// The text before the first star must be a prefix of the name. The rest of the pattern is then
// tried against every suffix from there, the empty one included. For "*.kdbx" and "vault.kdbx",
// the try at 5 leaves ".kdbx", which matches.
bool globMatches(QStringView pattern, QStringView name) {
    const qsizetype star = pattern.indexOf(u'*');
    if (star < 0)
        return pattern == name;
    if (!name.startsWith(pattern.left(star)))
        return false;
    // Running to name.size() lets a trailing star match nothing: "id_*" against "id_" ends by
    // comparing "" with "".
    for (qsizetype at = star; at <= name.size(); ++at)
        if (globMatches(pattern.mid(star + 1), name.mid(at)))
            return true;
    return false;
}

// A component's stem when it ends in a version, else a null text.
QString stemOf(QStringView component) {
    // The stem must end in a character that is neither a digit nor a dot, followed by
    // dot-separated digit groups. "python3.11" gives "python", while "2024" and "v.1" do not
    // match.
    static const QRegularExpression versioned(QStringLiteral("^(.*[^0-9.])([0-9]+(\\.[0-9]+)*)$"));
    const QRegularExpressionMatch match = versioned.match(component.toString());
    if (!match.hasMatch())
        return {};
    const QString stem = match.captured(1);
    // A stem with no letter counts as none, so "-3" gives a null text. Callers test isNull, not
    // isEmpty.
    return stem.contains(QRegularExpression(QStringLiteral("\\p{L}"))) ? stem : QString();
}

// One component of a place: any case where `folded`, any version where
// `versioned` (then `stem` is its stem, if it has a version).
struct Want {
    QString text;
    bool folded = false;
    bool versioned = false;
    // Members are initialized in declaration order, so this default sees the text and versioned
    // values from a braced initializer.
    QString stem = versioned ? stemOf(text) : QString();
};

// A versioned want with a stem takes a part with the same stem and any version. "Code2" takes
// "Code10.2" but not "Code", which has no version, nor "CodeX3", whose stem is "CodeX". Other
// wants need the whole component to be equal, with case ignored only when folded.
bool componentMatches(const Want& want, QStringView part) {
    if (want.text == u"*")
        return true;
    const Qt::CaseSensitivity cs = want.folded ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (!want.stem.isNull()) {
        if (!part.startsWith(want.stem, cs))
            return false;
        const QString partStem = stemOf(part);
        return !partStem.isNull() && partStem.compare(want.stem, cs) == 0;
    }
    return part.compare(want.text, cs) == 0;
}

// A place a row covers, and from which depth it makes a folder a holder.
struct Form {
    std::vector<Want> wants;
    // Flatpak forms use 5, so .var, .var/app and the folders down to config are not holders
    // through them. The ~/.config and ~/.local/share forms use 2 and 3.
    qsizetype holdsFrom = 0;
};

// A path row covers the same rest in every Flatpak's folders, a top-level
// name in ~/.config and ~/.local/share, and any version of a versioned name.
std::vector<Form> formsOf(const PersonalStores::Place& store) {
    // Only path rows get versioned wants and extra forms; other places match their components as
    // they stand.
    const bool byPath = store.byPath;
    const auto wants = [&](const QStringList& components) {
        std::vector<Want> list;
        for (const QString& c : components)
            list.push_back({c, false, byPath});
        return list;
    };
    std::vector<Form> forms{{wants(store.components), 0}};
    if (!byPath)
        return forms;
    const QString joined = store.components.join(u'/');
    for (const auto& [xdg, flatpak] :
         {std::pair{".config/", "config"}, std::pair{".local/share/", "data"},
          std::pair{".cache/", "cache"}})
        if (joined.startsWith(QLatin1StringView(xdg)))
            forms.push_back({wants(QStringList{".var", "app", "*", flatpak} +
                                   joined.mid(qsizetype(strlen(xdg))).split(u'/')),
                             5});
    const QString& first = store.components[0];
    // A row with its own top-level folder also covers that name, without a leading dot, right
    // under ~/.config and ~/.local/share, in any letter case. For example, ~/.mozilla/x also
    // covers .config/Mozilla/x.
    if (!QStringList{".config", ".local", ".cache", ".var", "snap"}.contains(first) &&
        !first.contains(u'*') && first != u".") {
        const QString name = first.startsWith(u'.') ? first.mid(1) : first;
        for (const QStringList& folder : {QStringList{".config"}, QStringList{".local", "share"}}) {
            std::vector<Want> list = wants(folder);
            list.push_back({name, true, true});
            for (const Want& rest : wants(store.components.mid(1)))
                list.push_back(rest);
            forms.push_back({list, folder.size() + 1});
        }
    }
    return forms;
}

// Every row's forms, in table order.
using Forms = std::vector<std::pair<const PersonalStores::Place*, std::vector<Form>>>;

// The pointers refer into stores.places, so the result is only good while that table lives
// unchanged.
Forms formsOf(const PersonalStores& stores) {
    Forms all;
    for (const PersonalStores::Place& store : stores.places)
        all.emplace_back(&store, formsOf(store));
    return all;
}

// Rows are tried in table order and the first match wins, so of two rows on one place the earlier
// owns it. A form matches a path at least as long as itself whose leading components each match. A
// row's except value rules out a path whose component at the form's last position equals it.
QString storeOwner(const Forms& rows, const QList<QStringView>& inHome) {
    for (const auto& [place, forms] : rows)
        for (const Form& form : forms) {
            const PersonalStores::Place& store = *place;
            const qsizetype n = qsizetype(form.wants.size());
            if (inHome.size() < n)
                continue;
            bool matches = true;
            for (qsizetype i = 0; matches && i < n; ++i)
                matches = componentMatches(form.wants[size_t(i)], inHome[i]);
            if (matches && (store.except.isEmpty() || inHome[n - 1] != store.except))
                return store.app;
        }
    return QStringLiteral("none");
}

QStringList appsBelow(const Forms& rows, const QList<QStringView>& inHome) {
    QStringList apps;
    // The home itself holds nothing here.
    if (inHome.isEmpty())
        return apps;
    for (const auto& [place, forms] : rows)
        for (const Form& form : forms) {
            const PersonalStores::Place& store = *place;
            // A form counts only for a path strictly shorter than it and at least holdsFrom long.
            // Except values play no part, and each app is listed once, in the order of its first
            // matching form.
            if (inHome.size() >= qsizetype(form.wants.size()) || inHome.size() < form.holdsFrom)
                continue;
            bool matches = true;
            for (qsizetype i = 0; matches && i < inHome.size(); ++i)
                matches = componentMatches(form.wants[size_t(i)], inHome[i]);
            if (matches && !apps.contains(store.app))
                apps << store.app;
        }
    return apps;
}

// Pattern and name are both case-folded, and the first matching file row in table order names the
// app. "Vault.KDBX" folds to "vault.kdbx" and matches "*.kdbx".
QString fileOwner(const PersonalStores& stores, QStringView name) {
    for (const PersonalStores::FileName& file : stores.fileNames)
        if (globMatches(file.pattern.toCaseFolded(), name.toString().toCaseFolded()))
            return file.app;
    return QStringLiteral("none");
}

} // namespace plain

QString orNone(const QString* app) {
    return app ? *app : QStringLiteral("none");
}

// Paths and names near every row: each place, its folders, things inside it,
// its cache, look-alikes, every "*" filled in with names that other rows use;
// then random walks over the table's own components.
QStringList pathsNear(const PersonalStores& stores, QStringList& names) {
    // atDepth[i] gathers every component any row uses at position i, except values included, so
    // the random walks below stay near real places.
    QList<QSet<QString>> atDepth; // the components the table uses, by place
    auto rows = stores.places;
    rows.insert(rows.end(), stores.cacheParts.begin(), stores.cacheParts.end());
    // The other places rows cover, as they are and in other letter cases and
    // versions.
    for (const PersonalStores::Place& store : stores.places)
        for (const plain::Form& form : plain::formsOf(store)) {
            // holdsFrom 0 marks a row's own form, which is already among the places. The derived
            // Flatpak and ~/.config forms become rows of their own.
            const bool original = form.holdsFrom == 0;
            QStringList as, other;
            for (const plain::Want& want : form.wants) {
                as << want.text;
                const QString stem = plain::stemOf(want.text);
                QString changed =
                    want.versioned && !stem.isNull() ? stem + QStringLiteral("10.2") : want.text;
                other << (want.folded ? changed.toUpper() : changed);
            }
            if (!original)
                rows.push_back({as, {}, store.app, store.category});
            if (other != as)
                rows.push_back({other, {}, store.app, store.category});
        }
    for (const PersonalStores::Place& row : rows)
        for (qsizetype i = 0; i < row.components.size(); ++i) {
            if (atDepth.size() <= i)
                atDepth.resize(i + 1);
            atDepth[i] << row.components[i];
            if (!row.except.isEmpty())
                atDepth[i] << row.except;
        }
    QStringList paths;
    for (const PersonalStores::Place& row : rows) {
        // Each "*" is filled in turn with these names and the row's except value; an empty one is
        // skipped.
        for (const QString& fill : {QStringLiteral("x"), QStringLiteral("cache"),
                                    QStringLiteral(".cache"), QStringLiteral("*"), row.except}) {
            if (fill.isEmpty())
                continue;
            QStringList filled = row.components;
            for (QString& component : filled)
                if (component == u"*")
                    component = fill;
            // For each prefix, the list gets the folder, a look-alike ending in "s", the
            // upper-case form, paths one and three levels inside, and the fill name inside.
            for (qsizetype depth = 1; depth <= filled.size(); ++depth) {
                const QString folder = filled.mid(0, depth).join(u'/');
                paths << folder << folder + u's' << folder.toUpper()
                      << folder + QStringLiteral("/x") << folder + QStringLiteral("/x/y/z")
                      << folder + u'/' + fill;
                // The component at depth-1 is swapped for "x": for a/b/c this gives "/x/b/c" and
                // "a/x/c".
                if (depth < filled.size())
                    paths << filled.mid(0, depth - 1).join(u'/') + QStringLiteral("/x/") +
                                 filled.mid(depth).join(u'/');
            }
        }
    }
    // A fixed seed makes the walks the same on every run, so a failure reproduces.
    std::mt19937 random(1);
    for (int i = 0; i < 20000; ++i) {
        QStringList path;
        const int length = 1 + int(random() % 6);
        for (int depth = 0; depth < length; ++depth) {
            const QList<QString> choices =
                depth < atDepth.size() ? atDepth[depth].values() : QList<QString>{};
            // One time in eight, or where no row reaches this depth, the walk takes a made-up n0,
            // n1 or n2 instead.
            if (choices.isEmpty() || random() % 8 == 0)
                path << QStringLiteral("n%1").arg(random() % 3);
            else
                path << choices[qsizetype(random() % choices.size())];
        }
        paths << path.join(u'/');
    }

    for (const PersonalStores::FileName& file : stores.fileNames) {
        const QString& pattern = file.pattern;
        for (const QString& fill :
             {QString(), QStringLiteral("x"), QStringLiteral("a.b"), QStringLiteral("*")}) {
            // Each "*" becomes nothing, "x", "a.b" or a literal "*". Each result is then varied:
            // extra text at either end, first or last character dropped, upper case, ".bak" added,
            // or the name doubled.
            QString name = pattern;
            name.replace(u'*', fill);
            names << name << name + u'x' << u'x' + name << name.mid(1)
                  << name.left(std::max<qsizetype>(0, name.size() - 1)) << name.toUpper()
                  << name + QStringLiteral(".bak") << name + name;
        }
    }
    // This needs at least one file row, or the modulo divides by zero. Each name joins a prefix of
    // one pattern to a suffix of another, with stars removed.
    for (int i = 0; i < 5000; ++i) {
        // Pieces of two patterns joined: suffixes of one behind parts of another.
        const auto& a = stores.fileNames[size_t(random() % stores.fileNames.size())].pattern;
        const auto& b = stores.fileNames[size_t(random() % stores.fileNames.size())].pattern;
        QString name = a.left(qsizetype(random() % (a.size() + 1))) +
                       b.mid(qsizetype(random() % (b.size() + 1)));
        names << name.remove(u'*');
    }
    names << QString() << QStringLiteral("x") << QStringLiteral(".");
    // names is filled through the reference parameter; only paths is returned.
    return paths;
}

// For every candidate, standing must give the store owner if there is one, else the file owner of
// the last component. ASSERT leaves the helper at the first difference.
void expectIndexedAnswersArePlain(const PersonalStores& stores) {
    QStringList names;
    const QStringList paths = pathsNear(stores, names);
    const plain::Forms forms = plain::formsOf(stores);
    for (const QString& path : paths) {
        const QList<QStringView> inHome = parts(path);
        const QString owner = plain::storeOwner(forms, inHome);
        const QStringList below = plain::appsBelow(forms, inHome);
        ASSERT_EQ(orNone(stores.storeOwner(inHome)), owner) << path.toStdString();
        ASSERT_EQ(stores.appsBelow(inHome), below) << path.toStdString();
        const QStringView last = inHome.isEmpty() ? QStringView() : inHome.last();
        const PersonalStores::Standing standing = stores.standing(inHome, last);
        ASSERT_EQ(orNone(standing.owner), owner != u"none" ? owner : plain::fileOwner(stores, last))
            << path.toStdString();
        ASSERT_EQ(standing.appsBelow, below) << path.toStdString();
    }
    for (const QString& name : names)
        ASSERT_EQ(orNone(stores.fileOwner(name)), plain::fileOwner(stores, name))
            << name.toStdString();
}

TEST(PersonalStores, TheIndexAnswersAsReadingEveryRowInTurn) {
    expectIndexedAnswersArePlain(PersonalStores::builtIn());
    // Every shape the table's grammar allows, each row its own app so a wrong
    // row shows: the same place twice, places inside places, "*" anywhere in
    // a place (first too), caches beside stores, names matched by more than
    // one pattern, real globs, a lone "*".
    expectIndexedAnswersArePlain(
        PersonalStores::parse(u"path\tnotes\tA1\t~/.config/app\n"
                              "path\tnotes\tA2\t~/.config/app\n"
                              "path\tnotes\tA3\t~/.config/app/inner/deep\n"
                              "path\tnotes\tA4\t~/.config/*/shared\n"
                              "path\tnotes\tA5\t~/*/keys\n"
                              "path\tnotes\tA7\t~/.local/share/*/*/profile\n"
                              "path\tnotes\tA8\t~/.local/share/app/x/profile\n"
                              "path\tnotes\tA9\t~/.local/share/data base\n"
                              "flatpak\tmessenger\tB1\torg.example.Chat\n"
                              "flatpak\tmessenger\tB2\torg.example.Chat\n"
                              "snap\tbrowser\tB3\tsurf\n"
                              "snap\tbrowser\tB4\t*\n"
                              "path\tnotes\tA6\t~/*\n"
                              "cache_part\tcredentials\tC1\t~/.cache/app/login\n"
                              "file\tpassword\tF1\t*.kdbx\n"
                              "file\tpassword\tF2\tvault.kdbx\n"
                              "file\tpassword\tF3\tid_rsa\n"
                              "file\tpassword\tF4\tid_*\n"
                              "file\tpassword\tF5\t*.key\n"
                              "file\tpassword\tF6\t.netrc\n"
                              "file\tpassword\tF7\t*.tar.*\n"
                              "file\tpassword\tF8\t*.pem\n"
                              "file\tpassword\tF9\t*key*\n"
                              "file\tpassword\tF10\t*.key\n"
                              "file\tpassword\tF11\tid_rsa\n"
                              "file\tpassword\tF12\t*\n"));
    // Only file names, and a default value: nothing else is a store.
    expectIndexedAnswersArePlain(PersonalStores::parse(u"file\tpassword\tF1\t*.kdbx\n"));
    // A default-constructed table has no rows, so nothing has an owner.
    const PersonalStores none;
    EXPECT_FALSE(none.storeOwner(parts(QStringLiteral(".config/app"))));
    EXPECT_FALSE(none.fileOwner(u"vault.kdbx"));
}

} // namespace
} // namespace qm
