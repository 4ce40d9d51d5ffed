#include "plan/Redaction.h"

#include "plan/JSONReaders.h"
#include "plan/NameSearch.h"
#include "support/CanonicalText.h"
#include "support/PathText.h"
#include "support/Regex.h"
#include "support/TextList.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

namespace {

using NameSearch::Target;
using NameSearch::Where;

const QString kYou = QStringLiteral("\u2039you\u203a");

QString placeholder(const QString& kind, int number) {
    return u'\u2039' + kind + u' ' + QString::number(number) + u'\u203a';
}

// Another spelling of a name already replaced ("\u2039you\u00b72\u203a",
// "\u2039iPhone 1\u00b72\u203a"): it keeps its own original for the way back.
QString variant(const QString& placeholder, int spelling) {
    return placeholder.chopped(1) + u'\u00b7' + QString::number(spelling) + u'\u203a';
}

const JSONValue* member(const JSONValue& value, QStringView first, QStringView second) {
    const JSONValue* outer = value.find(first);
    return outer ? outer->find(second) : nullptr;
}

// The name a path's last component gives; "/" names nothing.
QString componentName(const QString& path) {
    return lastComponent(path).toString();
}

// `path` with its last component replaced by `name`; the slashes around it
// stay as they were, so the way back gives the same text.
QString withName(const QString& path, const QString& name) {
    const qsizetype end = withoutTrailingSlashes(path).size();
    const qsizetype start = end - lastComponent(path).size();
    return path.left(start) + name + path.sliced(end);
}

// Distinct texts (canonically), the first spelling kept, sorted by code points.
QStringList distinctSorted(const QStringList& texts) {
    QStringList result;
    QSet<QString> seen;
    for (const QString& text : texts) {
        const QString key = canonicalText(text);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result << text;
    }
    sortByScalarValues(result);
    return result;
}

// One name and its spellings. The first spelling has the name's placeholder;
// each further spelling met gets a numbered variant and an entry of its own.
class Name {
public:
    Name(QString placeholder, Placeholders& placeholders)
        : placeholder_(std::move(placeholder)), placeholders_(placeholders) {}

    QString placeholderFor(const QString& spelling) {
        if (const auto known = spellings_.constFind(spelling); known != spellings_.constEnd())
            return *known;
        const int number = static_cast<int>(spellings_.size()) + 1;
        const QString holder = number == 1 ? placeholder_ : variant(placeholder_, number);
        spellings_.insert(spelling, holder);
        placeholders_.entries.append({holder, spelling});
        return holder;
    }

    // Whether `text` ends with a placeholder of this name.
    bool endsWithOwnPlaceholder(const QString& text) const {
        return std::any_of(spellings_.begin(), spellings_.end(),
                           [&](const QString& holder) { return text.endsWith(holder); });
    }

    // Searches for `spelling` too (its own spellings as `where` says); false
    // when it cannot be searched for.
    bool addTarget(const QString& spelling, Where where) {
        if (std::any_of(targets.begin(), targets.end(),
                        [&](const Target& target) { return target.literal == spelling; }))
            return true;
        std::optional<Target> found = NameSearch::target(
            spelling, where, [this](const QString& text) { return placeholderFor(text); });
        if (found)
            targets.push_back(std::move(*found));
        return found.has_value();
    }

    std::vector<Target> targets;

private:
    QString placeholder_;
    QHash<QString, QString> spellings_;
    Placeholders& placeholders_;
};

// A name to replace, with the entry of `spelling`; none when it cannot be
// searched for (it is then neither replaced nor listed).
Name* addName(std::vector<std::unique_ptr<Name>>& names, const QString& spelling, Where where,
              const QString& holder, Placeholders& placeholders) {
    auto name = std::make_unique<Name>(holder, placeholders);
    if (!name->addTarget(spelling, where))
        return nullptr;
    name->placeholderFor(spelling);
    names.push_back(std::move(name));
    return names.back().get();
}

QList<const Target*> targetsOf(const std::vector<std::unique_ptr<Name>>& names) {
    QList<const Target*> targets;
    for (const auto& name : names) {
        for (const Target& target : name->targets)
            targets << &target;
    }
    return targets;
}

} // namespace

// Every text is escaped before anything is replaced (Placeholders::escaped),
// and nothing is replaced inside a placeholder, so the way back is exact.
Redaction::Redaction(const JSONValue& input, bool replaceFileNames) {
    // 1. The account name: the report's user, else the home folder's name.
    std::optional<QString> account = textOf(member(input, u"host", u"user"));
    if (!account) {
        const std::optional<QString> home = textOf(member(input, u"host", u"home"));
        if (home && !home->isEmpty()) {
            if (const QString name = componentName(*home); !name.isEmpty())
                account = name;
        }
    }
    accountReplaced = account.has_value();
    std::vector<std::unique_ptr<Name>> names;
    Name* you = nullptr;
    if (account && !account->isEmpty())
        you = addName(names, Placeholders::escaped(*account), Where::Word, kYou, placeholders);

    // 2. Other accounts on this computer.
    QStringList others;
    for (const JSONValue& area : listOrEmpty(input.find(u"areas"))) {
        if (textOf(area.find(u"area")) != QStringLiteral("other_user"))
            continue;
        const std::optional<QString> path = textOf(area.find(u"path"));
        if (!path)
            continue;
        const QString name = componentName(*path);
        if (name.isEmpty() || (account && canonicallyEqual(name, *account)))
            continue;
        others << name;
    }
    others = distinctSorted(others);
    for (qsizetype i = 0; i < others.size(); ++i)
        addName(names, Placeholders::escaped(others[i]), Where::Word,
                placeholder(QStringLiteral("account"), static_cast<int>(i) + 2), placeholders);
    otherAccounts = static_cast<int>(others.size());

    // 3. First rewrite: every spelling of the names, the longest match first
    // where two start together ("user.old" before "user").
    const QList<const Target*> nameTargets = targetsOf(names);
    const JSONValue first = input.mapStrings([&](const QString& text) {
        return NameSearch::replaced(Placeholders::escaped(text), nameTargets);
    });

    // 4. The home folder as an example.
    if (you) {
        const std::optional<QString> home = textOf(member(first, u"host", u"home"));
        if (home && you->endsWithOwnPlaceholder(*home))
            examples.append(
                {QStringLiteral("Your home folder"), placeholders.restore(*home), *home});
    }

    // 5. Large files' names. Each spelling of a path is its own file.
    std::vector<Target> fileTargets;
    if (replaceFileNames) {
        static const QStringList kept{"dmg", "pkg", "mpkg", "xip", "ipsw",
                                      "iso", "apk", "msi",  "exe"};
        QStringList paths;
        for (const JSONValue& item : listOrEmpty(member(first, u"large_files", u"items"))) {
            if (const std::optional<QString> path = textOf(item.find(u"path")))
                paths << *path;
        }
        paths.removeDuplicates();
        sortByScalarValues(paths);
        int number = 0;
        for (const QString& path : paths) {
            const QStringView name = lastComponent(path);
            if (name.isEmpty())
                continue; // nothing to hide, and an empty text is found everywhere
            const QStringView extension = extensionOf(name);
            if (kept.contains(extension.toString().toLower()))
                continue;
            const QString holder = placeholder(QStringLiteral("file"), ++number);
            QString newName = holder;
            if (!extension.isEmpty())
                newName += u'.' + extension.toString();
            const QString newPath = withName(path, newName);
            fileTargets.push_back(*NameSearch::target(
                path, Where::Exactly, [newPath](const QString&) { return newPath; }));
            placeholders.entries.append({holder, withoutExtension(name).toString()});
            if (number == 1)
                examples.append(
                    {QStringLiteral("A large file"), placeholders.restore(path), newPath});
        }
    }

    // 6. Device backups' names, every spelling of one name under one number.
    // A name is searched for as the first summary has it and as written,
    // which differ where it holds an account's name ("‹you›'s iPhone").
    std::vector<std::unique_ptr<Name>> deviceNames;
    QHash<QString, Name*> byKey;
    int iPhones = 0, iPads = 0, iPods = 0, otherDevices = 0;
    const JSONValue::Array& backups = listOrEmpty(first.find(u"ios_backups"));
    const JSONValue::Array& writtenBackups = listOrEmpty(input.find(u"ios_backups"));
    for (std::size_t i = 0; i < backups.size() && i < writtenBackups.size(); ++i) {
        const std::optional<QString> name = textOf(backups[i].find(u"device_name"));
        const std::optional<QString> written = textOf(writtenBackups[i].find(u"device_name"));
        if (!name || !written || name->isEmpty())
            continue;
        // Only placeholders ("‹you›"): hidden already, but found as written.
        QStringList spellings;
        if (!NameSearch::isOnlyPlaceholders(*name))
            spellings << *name;
        if (const QString escaped = Placeholders::escaped(*written); escaped != *name)
            spellings << escaped;
        if (spellings.isEmpty())
            continue;
        const QString key = canonicalText(*written);
        if (Name* known = byKey.value(key)) {
            for (const QString& spelling : spellings)
                known->addTarget(spelling, Where::Anywhere);
            known->placeholderFor(spellings.front());
            continue;
        }
        if (isGenericDeviceName(*written))
            continue;
        const QString product = textOf(backups[i].find(u"product_type")).value_or(QString());
        QString kind = QStringLiteral("device");
        int* counter = &otherDevices;
        if (product.startsWith(QStringLiteral("iPhone"))) {
            kind = QStringLiteral("iPhone");
            counter = &iPhones;
        } else if (product.startsWith(QStringLiteral("iPad"))) {
            kind = QStringLiteral("iPad");
            counter = &iPads;
        } else if (product.startsWith(QStringLiteral("iPod"))) {
            kind = QStringLiteral("iPod");
            counter = &iPods;
        }
        const QString holder = placeholder(kind, *counter + 1);
        Name* device =
            addName(deviceNames, spellings.front(), Where::Anywhere, holder, placeholders);
        if (!device)
            continue;
        for (const QString& spelling : spellings)
            device->addTarget(spelling, Where::Anywhere);
        ++*counter;
        byKey.insert(key, device);
        if (deviceNames.size() == 1)
            examples.append({QStringLiteral("An iPhone or iPad backup"),
                             placeholders.restore(spellings.front()), holder});
    }

    // 7. Second rewrite, one name at a time so that a name inside another is
    // found too: files with the longest path first (a file inside a folder
    // that is itself a large file), then devices with the longest name first.
    QList<const Target*> plain;
    for (const Target& target : fileTargets)
        plain << &target;
    std::stable_sort(plain.begin(), plain.end(), [](const Target* a, const Target* b) {
        return a->literal.size() > b->literal.size();
    });
    QList<const Target*> devicesInOrder = targetsOf(deviceNames);
    std::stable_sort(
        devicesInOrder.begin(), devicesInOrder.end(), [](const Target* a, const Target* b) {
            return NameSearch::characterCount(a->literal) > NameSearch::characterCount(b->literal);
        });
    plain += devicesInOrder;
    if (plain.isEmpty()) {
        scan = first;
    } else {
        scan = first.mapStrings([&](const QString& text) {
            QString rewritten = text;
            for (const Target* target : plain)
                rewritten = NameSearch::replaced(rewritten, {target});
            return rewritten;
        });
    }

    // 8. The counts.
    devices = static_cast<int>(deviceNames.size());
    files = static_cast<int>(fileTargets.size());
}

bool Redaction::isGenericDeviceName(const QString& name) {
    static const QStringList products{"iPhone", "iPad", "iPod"};
    static const QStringList modelWords{"Pro",  "Max",  "Plus", "mini",  "Mini",  "SE",
                                        "XR",   "XS",   "X",    "Air",   "Ultra", "touch",
                                        "(1st", "(2nd", "(3rd", "(4th",  "(5th",  "(6th",
                                        "(7th", "(8th", "(9th", "(10th", "(11th", "generation)"};
    static const QRegularExpression number = makeFixedRegex(QStringLiteral(R"(\A[0-9]+[a-z]?\z)"));
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty() || !products.contains(words.front()))
        return false;
    return std::all_of(words.begin() + 1, words.end(), [](const QString& word) {
        return modelWords.contains(word) || number.match(word).hasMatch();
    });
}

} // namespace qm
