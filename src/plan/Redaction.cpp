#include "plan/Redaction.h"

#include "support/CanonicalText.h"
#include "support/Error.h"
#include "support/PathText.h"
#include "support/Regex.h"
#include "support/TextList.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <optional>

namespace qm {

namespace {

const QString kYou = QStringLiteral("\u2039you\u203a");

QString placeholder(const QString& kind, int number) {
    return u'\u2039' + kind + u' ' + QString::number(number) + u'\u203a';
}

// User-perceived characters.
qsizetype graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// The pattern that finds `name` in a text: a short name only as a whole
// path component, a longer one wherever no letter or digit touches it.
// Nothing when it does not compile; the name is then left alone.
std::optional<QRegularExpression> namePattern(const QString& name) {
    const QString escaped = QRegularExpression::escape(name);
    const QString pattern = graphemeCount(name) < 3
                                ? QStringLiteral("(?<=/)") + escaped + QStringLiteral("(?=/|\\z)")
                                : QStringLiteral("(?<![\\p{L}\\p{N}])") + escaped +
                                      QStringLiteral("(?![\\p{L}\\p{N}])");
    try {
        return makeRegex(pattern);
    } catch (const Error&) {
        return std::nullopt;
    }
}

// Every match replaced by `replacement` as it stands (never read for
// back-references).
QString replacedLiterally(const QString& text, const QRegularExpression& pattern,
                          const QString& replacement) {
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    if (!matches.hasNext())
        return text;
    QString result;
    qsizetype copied = 0;
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(text).sliced(copied, match.capturedStart() - copied);
        result += replacement;
        copied = match.capturedEnd();
    }
    result += QStringView(text).sliced(copied);
    return result;
}

const JSONValue* member(const JSONValue& value, QStringView first, QStringView second) {
    const JSONValue* outer = value.find(first);
    return outer ? outer->find(second) : nullptr;
}

std::optional<QString> textOf(const JSONValue* value) {
    if (value && value->stringValue())
        return *value->stringValue();
    return std::nullopt;
}

const JSONValue::Array& listOrEmpty(const JSONValue* value) {
    static const JSONValue::Array empty;
    return value && value->arrayValue() ? *value->arrayValue() : empty;
}

// The name a path's last component gives; "/" names nothing.
QString componentName(const QString& path) {
    const QStringView last = lastComponent(path);
    return last == u"/" ? QString() : last.toString();
}

// `folder` + "/" + `name`, without doubling the slash of the root.
QString joined(QStringView folder, const QString& name) {
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(u'/'))
        return folder.toString() + name;
    return folder.toString() + u'/' + name;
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

struct PlainReplacement {
    QString from;
    QString to;
};

} // namespace

Redaction::Redaction(const JSONValue& input, bool replaceFileNames) {
    struct NameReplacement {
        QRegularExpression pattern;
        QString placeholder;
    };
    QList<NameReplacement> nameReplacements;
    const auto addName = [&](const QString& name, const QString& holder) {
        if (const std::optional<QRegularExpression> pattern = namePattern(name)) {
            nameReplacements.append({*pattern, holder});
            placeholders.entries.append({holder, name});
        }
    };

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
    if (account && !account->isEmpty())
        addName(*account, kYou);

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
        addName(others[i], placeholder(QStringLiteral("account"), static_cast<int>(i) + 2));
    otherAccounts = static_cast<int>(others.size());

    // 3. First rewrite: the names, in the order they were added.
    const JSONValue first = input.mapStrings([&](const QString& text) {
        QString rewritten = text;
        for (const NameReplacement& replacement : nameReplacements)
            rewritten = replacedLiterally(rewritten, replacement.pattern, replacement.placeholder);
        return rewritten;
    });

    // 4. The home folder as an example.
    if (account && !account->isEmpty() && !placeholders.entries.isEmpty() &&
        placeholders.entries.front().placeholder == kYou) {
        const std::optional<QString> home = textOf(member(first, u"host", u"home"));
        if (home && home->endsWith(kYou))
            examples.append(
                {QStringLiteral("Your home folder"), joined(parentFolder(*home), *account), *home});
    }

    // 5. Large files' names.
    QList<PlainReplacement> fileReplacements;
    if (replaceFileNames) {
        static const QStringList kept{"dmg", "pkg", "mpkg", "xip", "ipsw",
                                      "iso", "apk", "msi",  "exe"};
        QStringList paths;
        for (const JSONValue& item : listOrEmpty(member(first, u"large_files", u"items"))) {
            if (const std::optional<QString> path = textOf(item.find(u"path")))
                paths << *path;
        }
        int number = 0;
        for (const QString& path : distinctSorted(paths)) {
            const QStringView name = lastComponent(path);
            const QStringView extension = extensionOf(name);
            if (kept.contains(extension.toString().toLower()))
                continue;
            const QString holder = placeholder(QStringLiteral("file"), ++number);
            QString newName = holder;
            if (!extension.isEmpty())
                newName += u'.' + extension.toString();
            const QString newPath = joined(parentFolder(path), newName);
            fileReplacements.append({path, newPath});
            placeholders.entries.append({holder, withoutExtension(name).toString()});
            if (number == 1)
                examples.append(
                    {QStringLiteral("A large file"), placeholders.restore(path), newPath});
        }
    }

    // 6. Device backups' names.
    QList<PlainReplacement> deviceReplacements;
    QSet<QString> mapped;
    int iPhones = 0, iPads = 0, iPods = 0, otherDevices = 0;
    for (const JSONValue& backup : listOrEmpty(first.find(u"ios_backups"))) {
        const std::optional<QString> name = textOf(backup.find(u"device_name"));
        if (!name || name->isEmpty())
            continue;
        const QString key = canonicalText(*name);
        if (mapped.contains(key) || isGenericDeviceName(*name))
            continue;
        const QString product = textOf(backup.find(u"product_type")).value_or(QString());
        QString holder;
        if (product.startsWith(QStringLiteral("iPhone")))
            holder = placeholder(QStringLiteral("iPhone"), ++iPhones);
        else if (product.startsWith(QStringLiteral("iPad")))
            holder = placeholder(QStringLiteral("iPad"), ++iPads);
        else if (product.startsWith(QStringLiteral("iPod")))
            holder = placeholder(QStringLiteral("iPod"), ++iPods);
        else
            holder = placeholder(QStringLiteral("device"), ++otherDevices);
        mapped.insert(key);
        deviceReplacements.append({*name, holder});
        placeholders.entries.append({holder, *name});
        if (deviceReplacements.size() == 1)
            examples.append(
                {QStringLiteral("An iPhone or iPad backup"), placeholders.restore(*name), holder});
    }

    // 7. Second rewrite: files in order, then devices, longest name first
    // (so one name inside another is not cut apart).
    std::stable_sort(deviceReplacements.begin(), deviceReplacements.end(),
                     [](const PlainReplacement& a, const PlainReplacement& b) {
                         return graphemeCount(a.from) > graphemeCount(b.from);
                     });
    const QList<PlainReplacement> plain = fileReplacements + deviceReplacements;
    if (plain.isEmpty()) {
        scan = first;
    } else {
        scan = first.mapStrings([&](const QString& text) {
            QString rewritten = text;
            for (const PlainReplacement& replacement : plain) {
                if (rewritten.contains(replacement.from))
                    rewritten.replace(replacement.from, replacement.to);
            }
            return rewritten;
        });
    }

    // 8. The counts.
    devices = static_cast<int>(deviceReplacements.size());
    files = static_cast<int>(fileReplacements.size());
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
