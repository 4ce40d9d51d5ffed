/*
 * Tests the redaction that turns a scan summary into the JSON that is sent, and the placeholder
 * table that turns answers back into real names. Each test builds a summary, constructs a
 * Redaction with or without large-file names being replaced, and checks the rewritten `scan`, the
 * ordered `placeholders.entries`, the `examples` and the counters. Most tests also require that
 * `restoringPlaceholders` with the same table gives back the input summary byte for byte. A seeded
 * random property test then mixes account names, device names, file paths and stray marks to check
 * both rules together.
 */
#include "plan/Redaction.h"

#include "QtPrinters.h"
#include "support/Error.h"

#include <QFile>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace qm;
using Entry = Placeholders::Entry;
using Example = Redaction::Example;

namespace {

// Parses a JSON literal into the summary type, so cases can be written as raw strings.
JSONValue json(const char* text) {
    return JSONValue::parse(QByteArray(text));
}

// A summary with the account `user` and one note holding `text`.
JSONValue noteFor(const QString& user, const QString& text) {
    // Only `host.user` is given, so the account name comes from that field alone and no home
    // folder or example is involved.
    return JSONValue::Object{{"host", JSONValue::Object{{"user", user}}},
                             {"notes", JSONValue::Array{text}}};
}

// Reads back the first note of the redacted scan; every caller builds a summary whose `notes`
// array holds a string first.
QString sentNote(const Redaction& redaction) {
    return *redaction.scan.find(u"notes")->arrayValue()->front().stringValue();
}

// ---- where a name is found ----

struct MatchCase {
    // Used only as the case's test name and in failure output.
    const char* name;
    // Goes into `host.user` as the account name.
    QString account;
    // The single note before redaction.
    QString text;
    // The note as it must be sent after redaction.
    QString sent;
};

// GoogleTest prints parameters through this overload; printing only the name keeps failure output
// short instead of dumping QString bytes.
void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name;
}

class AccountName : public testing::TestWithParam<MatchCase> {};

// Checks the redacted note, then restores the whole scan and requires the original note back, so
// each replacement must map to exactly one original.
TEST_P(AccountName, IsReplacedOnlyWhereItStandsAlone) {
    const MatchCase& c = GetParam();
    // The second argument turns large-file name replacement off; notes hold no large files, so it
    // makes no difference here.
    const Redaction redaction(noteFor(c.account, c.text), false);
    EXPECT_EQ(sentNote(redaction), c.sent);
    // Exactly what was sent comes back.
    EXPECT_EQ(*redaction.scan.restoringPlaceholders(redaction.placeholders)
                   .find(u"notes")
                   ->arrayValue()
                   ->front()
                   .stringValue(),
              c.text);
}

// The account's placeholder: the word "you" between the opening and closing marks. `you2` is the
// placeholder for a second spelling of the same name.
const QString you = QString::fromUtf8("\u2039you\u203a");
const QString you2 = QString::fromUtf8("\u2039you\u00b72\u203a");

// A name of three or more perceived characters is replaced only as a whole word, where letters and
// digits of any script, combining marks and underscores all count as word characters. A shorter
// name is replaced only as a whole path component: after a slash, and before a slash or the very
// end of the text. Regex characters in the name are matched literally, and each Unicode spelling
// of the name gets its own placeholder.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountName,
    testing::Values(
        MatchCase{"InAPath", "bob", "/Users/bob/Documents", "/Users/" + you + "/Documents"},
        MatchCase{"EveryOccurrence", "bob", "bob and bob", you + " and " + you},
        MatchCase{"PrefixOfAWord", "bob", "/Users/bobby", "/Users/bobby"},
        MatchCase{"OtherCase", "bob", "Bob's Mac", "Bob's Mac"},
        // An underscore joins one word: "other_user" names another account.
        MatchCase{"BetweenUnderscores", "bob", "x_bob_y", "x_bob_y"},
        MatchCase{"CommonNameInsideAnotherWord", "user", "/home/other_user/x and user_data",
                  "/home/other_user/x and user_data"},
        MatchCase{"CommonNameAsAComponent", "user", "/home/user/.config/user-dirs.dirs",
                  "/home/" + you + "/.config/" + you + "-dirs.dirs"},
        MatchCase{"CommonNameAsAWord", "user", "the user's files", "the " + you + "'s files"},
        MatchCase{"CommonNameWithADigit", "user", "/home/user2 and /home/user",
                  "/home/user2 and /home/" + you},
        MatchCase{"BeforeACombiningMark", "Zoe", QString::fromUtf8("Zoe\u0308 and Zoe"),
                  QString::fromUtf8("Zoe\u0308 and ") + you},
        MatchCase{"AfterACombiningMark", "bob", QString::fromUtf8("e\u0301bob"),
                  QString::fromUtf8("e\u0301bob")},
        MatchCase{"AfterAnAccentedLetter", "bob", QString::fromUtf8("\u00e9bob"),
                  QString::fromUtf8("\u00e9bob")},
        MatchCase{"BeforeADigit", "bob", "bob1", "bob1"},
        MatchCase{"BeforeAnArabicIndicDigit", "bob", QString::fromUtf8("bob\u0663"),
                  QString::fromUtf8("bob\u0663")},
        MatchCase{"HomeOfLinux", "alice", "/home/alice/.cache", "/home/" + you + "/.cache"},
        MatchCase{"ShortNameAsComponent", "al", "/Users/al/x", "/Users/" + you + "/x"},
        MatchCase{"ShortNameAtTheEnd", "al", "/Users/al", "/Users/" + you},
        MatchCase{"ShortNameInsideAWord", "al", "Hal's files in /x/Hal", "Hal's files in /x/Hal"},
        MatchCase{"ShortNameWithExtension", "al", "/Users/al.old", "/Users/al.old"},
        MatchCase{"ShortNameNotAfterASlash", "al", "al/x", "al/x"},
        // The end of the text only: a final line feed is not an end.
        MatchCase{"ShortNameBeforeALineFeed", "al", "/Users/al\n", "/Users/al\n"},
        MatchCase{"RegexCharacters", "a.b+c", "/Users/a.b+c/x and aXb+c",
                  "/Users/" + you + "/x and aXb+c"},
        MatchCase{"ShortRegexCharacters", "a*", "/Users/a*/x /Users/aaa/x",
                  "/Users/" + you + "/x /Users/aaa/x"},
        MatchCase{"Backslashes", "a\\E.b", "/Users/a\\E.b/x", "/Users/" + you + "/x"},
        MatchCase{"NonAsciiName", QString::fromUtf8("J\u00f6rg"),
                  QString::fromUtf8("/Users/J\u00f6rg/x /Users/J\u00f6rgen"),
                  "/Users/" + you + QString::fromUtf8("/x /Users/J\u00f6rgen")},
        // Another spelling of the name is replaced by a placeholder of its own,
        // so that each spelling comes back as it was.
        MatchCase{"DecomposedSpelling", QString::fromUtf8("J\u00f6rg"),
                  QString::fromUtf8("/Users/Jo\u0308rg/x and J\u00f6rg"),
                  "/Users/" + you2 + "/x and " + you},
        MatchCase{"ComposedSpelling", QString::fromUtf8("Jo\u0308rg"),
                  QString::fromUtf8("/Users/J\u00f6rg/x"), "/Users/" + you2 + "/x"},
        MatchCase{"ShortNameDecomposed", QString::fromUtf8("\u00c5s"),
                  QString::fromUtf8("/home/A\u030as/x"), "/home/" + you2 + "/x"},
        // Two user-perceived characters in three code units: a short name.
        MatchCase{"ShortByPerceivedCharacters", QString::fromUtf8("Ze\u0301"),
                  QString::fromUtf8("/Users/Ze\u0301/x and Ze\u0301 alone"),
                  "/Users/" + you + QString::fromUtf8("/x and Ze\u0301 alone")},
        MatchCase{"ThreePerceivedCharacters", QString::fromUtf8("Zoe\u0308"),
                  QString::fromUtf8("Zoe\u0308 was here"), you + " was here"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the account name and the home example ----

struct AccountCase {
    // Test name and printed label.
    const char* name;
    // Parsed and placed under `host`, so it may be any JSON, not only an object.
    const char* host; // JSON of "host"
    // Expected `accountReplaced`.
    bool replaced;
    // Expected placeholder entries, in order.
    QList<Entry> entries;
    // Expected before-and-after examples shown to the user.
    QList<Example> examples;
};

// Prints only the case name in failure output, as for the other parameter structs.
void PrintTo(const AccountCase& c, std::ostream* os) {
    *os << c.name;
}

class AccountSource : public testing::TestWithParam<AccountCase> {};

TEST_P(AccountSource, NameEntriesAndExample) {
    const AccountCase& c = GetParam();
    // The summary holds nothing but `host`, so every entry and example comes from the account
    // alone.
    JSONValue::Object summary{{"host", json(c.host)}};
    // No large files are present, so the file-name flag has no effect here.
    const Redaction redaction(summary, false);
    EXPECT_EQ(redaction.accountReplaced, c.replaced);
    EXPECT_EQ(redaction.placeholders.entries, c.entries);
    EXPECT_EQ(redaction.examples, c.examples);
}

// The name is taken from `user` when it is non-empty text, otherwise from the last component of
// `home`. The home example appears only when `home` is exactly a parent folder plus that name. A
// trailing slash still yields the entry but no example. An empty `user` gives no entry, yet
// `accountReplaced` stays true. An empty home, a home of "/" or a missing or non-object host
// leaves the account untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountSource,
    testing::Values(
        AccountCase{"UserAndHome",
                    R"({"user": "bob", "home": "/Users/bob"})",
                    true,
                    {{you, "bob"}},
                    {{"Your home folder", "/Users/bob", "/Users/" + you}}},
        AccountCase{"HomeOnly",
                    R"({"home": "/Users/anna"})",
                    true,
                    {{you, "anna"}},
                    {{"Your home folder", "/Users/anna", "/Users/" + you}}},
        AccountCase{
            "HomeWithTrailingSlash", R"({"home": "/home/alice/"})", true, {{you, "alice"}}, {}},
        AccountCase{"UserNotAText",
                    R"({"user": 5, "home": "/home/alice"})",
                    true,
                    {{you, "alice"}},
                    {{"Your home folder", "/home/alice", "/home/" + you}}},
        // The root account's home sits right under "/".
        AccountCase{"RootsHome",
                    R"({"home": "/root"})",
                    true,
                    {{you, "root"}},
                    {{"Your home folder", "/root", "/" + you}}},
        AccountCase{"HomeNamedOtherThanTheUser",
                    R"({"user": "bob", "home": "/Users/robert"})",
                    true,
                    {{you, "bob"}},
                    {}},
        AccountCase{"EmptyUser", R"({"user": "", "home": "/Users/bob"})", true, {}, {}},
        AccountCase{"EmptyHome", R"({"home": ""})", false, {}, {}},
        AccountCase{"RootFolderAsHome", R"({"home": "/"})", false, {}, {}},
        AccountCase{"Nothing", R"({})", false, {}, {}},
        AccountCase{"HostNotAnObject", R"("bob")", false, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Makes a name that starts with a lone high surrogate, which no text matcher accepts.
TEST(Redaction, NameThatDoesNotCompileIsLeftOut) {
    // A lone surrogate cannot be matched: the name is neither replaced nor listed.
    const QString broken = QString(QChar(0xD800)) + "bob";
    // The note holds the broken name inside a path, where a working name would be replaced.
    const Redaction redaction(noteFor(broken, "/Users/" + broken), false);
    // The account still counts as found even though no entry could be made for it.
    EXPECT_TRUE(redaction.accountReplaced);
    EXPECT_TRUE(redaction.placeholders.entries.isEmpty());
    // The note is sent unchanged because the name could not be matched.
    EXPECT_EQ(sentNote(redaction), "/Users/" + broken);
}

// Other accounts come from `areas` items whose `area` is "other_user" and whose `path` is text;
// the last component of that path is the name. The own account, a repeat with a trailing slash, a
// missing or non-text path, a non-object item and an area of another kind are all skipped. That
// leaves four names, which are sorted by code point and numbered from 2 because the own account
// takes the first place.
TEST(Redaction, OtherAccountsSortedAndNumberedFromTwo) {
    const Redaction redaction(json(R"({
        "host": {"user": "anna", "home": "/Users/anna"},
        "areas": [{"area": "other_user", "path": "/Users/zoe", "bytes": 1},
                  {"area": "other_user", "path": "/Users/adam"},
                  {"area": "other_user", "path": "/Users/anna"},
                  {"area": "other_user", "path": "/Users/zoe/"},
                  {"area": "other_user", "path": "/Users/\u00c9mile"},
                  {"area": "other_user", "path": "/Users/Emile"},
                  {"area": "other_user"},
                  {"area": "home", "path": "/Users/carl"},
                  "adam",
                  {"area": "other_user", "path": 5}],
        "notes": ["zoe and adam share /Users/Shared with anna; carl too"]})"),
                              false);
    // Four distinct other names remain after skipping the own account, the duplicate and the
    // malformed items.
    EXPECT_EQ(redaction.otherAccounts, 4);
    const QString account2 = QString::fromUtf8("\u2039account 2\u203a");
    const QString account5 = QString::fromUtf8("\u2039account 5\u203a");
    // The order traces as code point order: capital E (0x45) comes before lowercase a (0x61) and z
    // (0x7a), and an accented capital E (0xC9) comes after them all. That gives accounts 2, 3, 4
    // and 5.
    EXPECT_EQ(redaction.placeholders.entries,
              (QList<Entry>{{you, "anna"},
                            {account2, "Emile"},
                            {QString::fromUtf8("\u2039account 3\u203a"), "adam"},
                            {QString::fromUtf8("\u2039account 4\u203a"), "zoe"},
                            {account5, QString::fromUtf8("\u00c9mile")}}));
    // Names in the note are replaced wherever they stand as words. "Shared" was never an account
    // name, and the name under the "home" area was never collected, so both stay.
    EXPECT_EQ(sentNote(redaction),
              QString::fromUtf8("\u2039account 4\u203a and \u2039account 3\u203a share "
                                "/Users/Shared with \u2039you\u203a; carl too"));
    // Only the path inside the area item is rewritten; its other keys, such as `bytes`, are kept
    // as they were.
    EXPECT_EQ(
        redaction.scan.find(u"areas")->arrayValue()->front(),
        json(R"({"area": "other_user", "path": "/Users/\u2039account 4\u203a", "bytes": 1})"));
}

// ---- large files ----

JSONValue withLargeFiles(const char* items) {
    // Splices the given items text into a summary with an account, so large-file paths also show
    // the account replaced.
    return json((std::string(R"({"host": {"user": "bob", "home": "/Users/bob"},
                               "large_files": {"count": 9, "items": )") +
                 items + "}}")
                    .c_str());
}

// Collects each large-file item's `path` from the redacted scan, in order; every item built here
// has a text path.
QStringList sentLargeFiles(const Redaction& redaction) {
    QStringList paths;
    for (const JSONValue& item : *redaction.scan.find(u"large_files")->find(u"items")->arrayValue())
        paths << *item.find(u"path")->stringValue();
    return paths;
}

// File placeholders are numbered from 1, unlike other accounts, which start at 2.
const QString file1 = QString::fromUtf8("\u2039file 1\u203a");
const QString file2 = QString::fromUtf8("\u2039file 2\u203a");
const QString file3 = QString::fromUtf8("\u2039file 3\u203a");

// A disk image keeps its whole name even with an upper-case extension, while a movie's stem is
// replaced and its extension kept. The account part of both paths is replaced either way.
TEST(RedactionFiles, InstallersKeepTheirNamesAndOthersGetPlaceholders) {
    const JSONValue summary = withLargeFiles(R"([
        {"path": "/Users/bob/Downloads/Setup.DMG", "bytes": 5},
        {"path": "/Users/bob/Movies/Trip.MOV", "bytes": 7}])");
    const Redaction redaction(summary, true);
    EXPECT_EQ(sentLargeFiles(redaction),
              (QStringList{"/Users/" + you + "/Downloads/Setup.DMG",
                           "/Users/" + you + "/Movies/" + file1 + ".MOV"}));
    // Only the movie counts as a replaced file.
    EXPECT_EQ(redaction.files, 1);
    EXPECT_EQ(redaction.placeholders.entries, (QList<Entry>{{you, "bob"}, {file1, "Trip"}}));
    // The first example is the home folder, so the large-file example comes second and shows the
    // full original path beside the sent one.
    ASSERT_EQ(redaction.examples.size(), 2);
    EXPECT_EQ(redaction.examples[1], (Example{"A large file", "/Users/bob/Movies/Trip.MOV",
                                              "/Users/" + you + "/Movies/" + file1 + ".MOV"}));
}

// With the flag off, only the account inside the path is replaced, no file is counted, and only
// the home example is listed.
TEST(RedactionFiles, LeftAloneUnlessAsked) {
    const JSONValue summary = withLargeFiles(R"([{"path": "/Users/bob/Movies/Trip.mov"}])");
    const Redaction redaction(summary, false);
    EXPECT_EQ(sentLargeFiles(redaction), QStringList{"/Users/" + you + "/Movies/Trip.mov"});
    EXPECT_EQ(redaction.files, 0);
    EXPECT_EQ(redaction.examples.size(), 1);
}

struct FileCase {
    // Test name and printed label.
    const char* name;
    // The large-file path before redaction.
    QString path;
    // The path as it is sent.
    QString sent;
    // Expected original for the file placeholder.
    QString stem; // empty: not replaced
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class RedactionFileName : public testing::TestWithParam<FileCase> {};

TEST_P(RedactionFileName, SplitsStemAndExtension) {
    const FileCase& c = GetParam();
    // No host is given, so the file placeholder is the only possible entry.
    const JSONValue summary = JSONValue::Object{
        {"large_files",
         JSONValue::Object{{"items", JSONValue::Array{JSONValue::Object{{"path", c.path}}}}}}};
    const Redaction redaction(summary, true);
    EXPECT_EQ(sentLargeFiles(redaction), QStringList{c.sent});
    if (c.stem.isEmpty()) {
        EXPECT_TRUE(redaction.placeholders.entries.isEmpty());
        EXPECT_EQ(redaction.files, 0);
    } else {
        EXPECT_EQ(redaction.placeholders.entries, (QList<Entry>{{file1, c.stem}}));
        EXPECT_EQ(redaction.files, 1);
    }
}

// The extension is what follows the last dot, unless that dot is the name's first character (a
// hidden file) or its last character. In those cases the whole name is the stem. For example,
// "a.tar.gz" splits into the stem "a.tar" and ".gz". Installer extensions keep the whole name in
// any letter case, but a name without a dot that merely reads like one is replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, RedactionFileName,
    testing::Values(FileCase{"NoExtension", "/x/README", "/x/" + file1, "README"},
                    FileCase{"AtTheTop", "/x.mov", "/" + file1 + ".mov", "x"},
                    FileCase{"HiddenFile", "/x/.profile", "/x/" + file1, ".profile"},
                    FileCase{"FinalDot", "/x/notes.", "/x/" + file1, "notes."},
                    FileCase{"TwoDots", "/x/a.tar.gz", "/x/" + file1 + ".gz", "a.tar"},
                    FileCase{"DotsAtBothEnds", "/x/.a.", "/x/" + file1, ".a."},
                    FileCase{"InstallerPackage", "/x/Tool.mpkg", "/x/Tool.mpkg", ""},
                    FileCase{"DiskImageInCapitals", "/x/Win.ISO", "/x/Win.ISO", ""},
                    FileCase{"InstallerNameAsStem", "/x/exe", "/x/" + file1, "exe"}),
    [](const auto& info) { return std::string(info.param.name); });

// Distinct stems are numbered in code point order. "b" is U+0062 and the fullwidth tilde U+FF5E.
// The emoji is U+1F600, yet in UTF-16 it begins with the unit 0xD83D, below 0xFF5E, so sorting by
// UTF-16 units would put it second rather than last.
TEST(RedactionFiles, NumberedInCodePointOrderAndEveryMentionReplaced) {
    const JSONValue summary = json(R"({
        "large_files": {"items": [{"path": "/d/\ud83d\ude00.mov"}, {"path": "/d/\uff5e.mov"},
                                  {"path": "/d/b.mov"}, {"path": "/d/b.mov"}, {"path": 5}]},
        "known": [{"catalog_id": "x", "path": "/d/b.mov"}],
        "notes": ["copied /d/b.mov to /e/b.mov"]})");
    const Redaction redaction(summary, true);
    // The repeated path is counted once and the non-text path is ignored, leaving three files.
    EXPECT_EQ(redaction.files, 3);
    EXPECT_EQ(redaction.placeholders.entries,
              (QList<Entry>{{file1, "b"},
                            {file2, QString::fromUtf8("\uff5e")},
                            {file3, QString::fromUtf8("\U0001F600")}}));
    // The same path elsewhere in the summary, here under `known`, gets the same placeholder.
    EXPECT_EQ(*redaction.scan.find(u"known")->arrayValue()->front().find(u"path"),
              JSONValue("/d/" + file1 + ".mov"));
    // Only the exact large-file path is replaced: the same file name in another folder stays as it
    // was.
    EXPECT_EQ(*redaction.scan.find(u"notes")->arrayValue()->front().stringValue(),
              "copied /d/" + file1 + ".mov to /e/b.mov");
}

// ---- device backups ----

TEST(RedactionDevices, GenericNames) {
    // These names are judged generic, so they are sent as they are.
    for (const char* name : {"iPhone", "iPad Pro 11", "iPhone 15 Pro Max", "iPad 9a",
                             "iPod touch (7th generation)", "iPhone  SE", "iPad mini 6"})
        EXPECT_TRUE(Redaction::isGenericDeviceName(QString::fromUtf8(name))) << name;
    // These names are judged not generic: the checks are case-sensitive, reject a trailing line
    // feed and reject any word added by the owner.
    for (const char* name : {"", " ", "Anna's iPhone", "iphone", "iPhone 15 Pro Max of Anna",
                             "iPad 9A", "iPad 9ab", "iPhone X\n", "My iPad", "iPod Touch"})
        EXPECT_FALSE(Redaction::isGenericDeviceName(QString::fromUtf8(name))) << name;
}

// Each backup's `product_type` picks the label: a prefix of iPhone or iPad gives that label, and
// anything else, including a lower-case prefix or a missing type, gives "device". Each label is
// numbered on its own, in the order backups appear. Generic names, empty names and non-text names
// are left alone, and a repeated name reuses its placeholder.
TEST(RedactionDevices, EachKindCountsOnItsOwn) {
    const JSONValue summary = json(R"({"ios_backups": [
        {"path": "/b/1", "device_name": "Anna's iPhone", "product_type": "iPhone14,2"},
        {"path": "/b/2", "device_name": "iPhone 15 Pro", "product_type": "iPhone16,1"},
        {"path": "/b/3", "device_name": "Work tablet", "product_type": "iPad8,1"},
        {"path": "/b/4", "device_name": "Anna's iPhone", "product_type": "iPhone14,2"},
        {"path": "/b/5", "device_name": "Old one"},
        {"path": "/b/6", "device_name": "Kid's phone", "product_type": "iphone9,1"},
        {"path": "/b/7", "device_name": "Spare", "product_type": "iPhone12,8"},
        {"path": "/b/8", "device_name": ""},
        {"path": "/b/9", "device_name": 5}],
        "notes": ["Anna's iPhone was backed up; Spare too"]})");
    const Redaction redaction(summary, false);
    const QString iPhone1 = QString::fromUtf8("\u2039iPhone 1\u203a");
    const QString iPhone2 = QString::fromUtf8("\u2039iPhone 2\u203a");
    const QString iPad1 = QString::fromUtf8("\u2039iPad 1\u203a");
    const QString device1 = QString::fromUtf8("\u2039device 1\u203a");
    const QString device2 = QString::fromUtf8("\u2039device 2\u203a");
    EXPECT_EQ(redaction.placeholders.entries, (QList<Entry>{{iPhone1, "Anna's iPhone"},
                                                            {iPad1, "Work tablet"},
                                                            {device1, "Old one"},
                                                            {device2, "Kid's phone"},
                                                            {iPhone2, "Spare"}}));
    // Five distinct non-generic names were replaced; the repeated name is counted once.
    EXPECT_EQ(redaction.devices, 5);
    EXPECT_EQ(redaction.files, 0);
    // Only the first replaced device gives an example.
    EXPECT_EQ(redaction.examples,
              (QList<Example>{{"An iPhone or iPad backup", "Anna's iPhone", iPhone1}}));
    QStringList sent;
    // Reads back each sent device name, writing "-" where it is not text, so the non-text entry
    // stays visible in the comparison.
    for (const JSONValue& backup : *redaction.scan.find(u"ios_backups")->arrayValue()) {
        const JSONValue* name = backup.find(u"device_name");
        sent << (name->stringValue() ? *name->stringValue() : QString("-"));
    }
    EXPECT_EQ(sent, (QStringList{iPhone1, "iPhone 15 Pro", iPad1, iPhone1, device1, device2,
                                 iPhone2, "", "-"}));
    // Device names are replaced inside free text as well.
    EXPECT_EQ(sentNote(redaction), iPhone1 + " was backed up; " + iPhone2 + " too");
}

// "Anna's iPad" is a prefix of "Anna's iPad Pro". If the shorter name were replaced first, the
// note would read "‹iPad 1› Pro", and the longer name could never be found again.
TEST(RedactionDevices, LongerNamesAreReplacedFirst) {
    const JSONValue summary = json(R"({"ios_backups": [
        {"path": "/b/1", "device_name": "Anna's iPad", "product_type": "iPad8,1"},
        {"path": "/b/2", "device_name": "Anna's iPad Pro", "product_type": "iPad13,4"}],
        "notes": ["Anna's iPad Pro and Anna's iPad"]})");
    const Redaction redaction(summary, false);
    // Numbering still follows backup order; only the order of replacement depends on length.
    EXPECT_EQ(sentNote(redaction), QString::fromUtf8("\u2039iPad 2\u203a and \u2039iPad 1\u203a"));
}

// The account is replaced before devices, so the device's recorded original already holds the
// account placeholder. Restoring must therefore expand the device first and the account after it.
TEST(RedactionDevices, DeviceNamedAfterTheAccountComesBackWhole) {
    const JSONValue summary = json(R"({"host": {"user": "Anna", "home": "/Users/Anna"},
        "ios_backups": [{"path": "/Users/Anna/Library/Backup/1", "device_name": "Anna's iPhone",
                         "product_type": "iPhone14,2"}]})");
    const Redaction redaction(summary, false);
    const QString iPhone1 = QString::fromUtf8("\u2039iPhone 1\u203a");
    // The entry's original is the partly redacted "‹you›'s iPhone", not the raw name.
    EXPECT_EQ(redaction.placeholders.entries,
              (QList<Entry>{{you, "Anna"}, {iPhone1, you + "'s iPhone"}}));
    // The example still shows the raw device name to the user.
    EXPECT_EQ(redaction.examples.back(),
              (Example{"An iPhone or iPad backup", "Anna's iPhone", iPhone1}));
    // Restoring a text that holds both placeholders yields both real names in full.
    EXPECT_EQ(redaction.placeholders.restore("Back up " + iPhone1 + " in /Users/" + you),
              "Back up Anna's iPhone in /Users/Anna");
}

// ---- the whole summary ----

TEST(Redaction, SummaryWithoutNamesIsSentUnchanged) {
    // Keys that carry no names, even a non-array `areas`, pass through byte for byte.
    const JSONValue summary = json(R"({"disk": {"free_bytes": 5}, "notes": ["x"], "areas": 3})");
    const Redaction redaction(summary, true);
    EXPECT_EQ(redaction.scan.compactText(), summary.compactText());
    EXPECT_TRUE(redaction.placeholders.entries.isEmpty());
    EXPECT_TRUE(redaction.examples.isEmpty());
    EXPECT_FALSE(redaction.accountReplaced);
    // All three counters stay at zero together.
    EXPECT_EQ(redaction.otherAccounts + redaction.devices + redaction.files, 0);
    // A summary that is not an object is returned unchanged.
    EXPECT_EQ(Redaction(JSONValue("bob"), true).scan, JSONValue("bob"));
}

TEST(Redaction, EveryPlaceholderComesBackExactly) {
    // Starts from a full scan fixture, then adds cases that stress the replacement.
    QFile file(QStringLiteral(QM_FIXTURE_DIR "/scan-mac.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Json report = parseJson(file.readAll());
    // The device names hold a backslash, "$1" and parentheses, which would be special to a regex
    // replacement, plus accented letters.
    report["ios_backups"] = Json::parse(R"([
        {"path": "/Users/anna/Library/Application Support/MobileSync/Backup/1",
         "device_name": "anna's iPhone \\1 $1", "product_type": "iPhone14,2"},
        {"path": "/Users/anna/Library/Application Support/MobileSync/Backup/2",
         "device_name": "Ben (\u00e9t\u00e9) iPad", "product_type": "iPad8,1"}])");
    // A file named like part of a device name, and one whose name ends with an opening mark after
    // ".mov".
    report["large_files"]["items"].push_back({{"path", "/Users/anna/Movies/ben.mov"}});
    report["large_files"]["items"].push_back({{"path", "/Users/anna/Movies/Trip.mov.\u2039"}});
    const JSONValue summary = JSONValue::fromJson(report);
    const Redaction redaction(summary, true);

    const QByteArray sent = redaction.scan.compactText();
    // In the compact JSON text a backslash is escaped, so the device name's single backslash
    // appears there as two. That is why the search string holds two backslashes.
    for (const char* name : {"anna", "ben", "Trip", "iPhone \\\\1"})
        EXPECT_FALSE(sent.contains(name)) << name;
    // Restoring with the recorded entries must reproduce the enriched summary exactly.
    EXPECT_EQ(redaction.scan.restoringPlaceholders(redaction.placeholders).compactText(),
              summary.compactText());
    EXPECT_EQ(redaction.otherAccounts, 1);
    EXPECT_EQ(redaction.devices, 2);
    // The installer in the fixture keeps its name, so it is not counted among the replaced files.
    EXPECT_EQ(redaction.files, 3); // the installer keeps its name
    EXPECT_EQ(redaction.examples.size(), 3);

    // A large file without a name changes nothing else of what is sent.
    report["large_files"]["items"].push_back({{"path", ""}});
    // Built again with the empty path added; the empty name must neither get a placeholder nor
    // shift the numbering of the others.
    const QByteArray withEmpty = Redaction(JSONValue::fromJson(report), true).scan.compactText();
    // The sent text may grow only by the item's own compact bytes.
    EXPECT_EQ(withEmpty.size(), sent.size() + QByteArray(R"(,{"path":""})").size());
}

// ---- what is sent stays readable and comes back exact ----

struct SentCase {
    // Test name and printed label.
    const char* name;
    // The summary before redaction, as JSON text.
    const char* summary; // JSON
    // Passed to the constructor as its second argument.
    bool replaceFileNames;
    // Parsed and printed compactly in the same way, so spacing and line breaks in the literal do
    // not matter.
    const char* sent; // JSON: the whole summary as it is sent
};

void PrintTo(const SentCase& c, std::ostream* os) {
    *os << c.name;
}

class SentSummary : public testing::TestWithParam<SentCase> {};

TEST_P(SentSummary, IsAsShownAndComesBackExactly) {
    const SentCase& c = GetParam();
    const JSONValue summary = json(c.summary);
    const Redaction redaction(summary, c.replaceFileNames);
    // Both sides go through the same compact printing and are compared as text.
    EXPECT_EQ(QString::fromUtf8(redaction.scan.compactText()),
              QString::fromUtf8(json(c.sent).compactText()));
    // Restoration must give back the input summary exactly.
    EXPECT_EQ(QString::fromUtf8(
                  redaction.scan.restoringPlaceholders(redaction.placeholders).compactText()),
              QString::fromUtf8(summary.compactText()));
}

// Edge cases of what is sent: empty or slash-only file names, nested large files, device names
// that are short or look like placeholders, other accounts named like placeholder words,
// overlapping names, existing marks in the text, and names written in more than one Unicode normal
// form.
INSTANTIATE_TEST_SUITE_P(
    Cases, SentSummary,
    testing::Values(
        // An empty name would be found between every two characters.
        SentCase{"LargeFilesWithoutAName",
                 R"({"host": {"user": "bob"}, "notes": ["/Users/bob/x"],
                     "large_files": {"items": [{"path": ""}, {"path": "/"}, {"path": "//"},
                                               {"path": "/Users/bob/x.mov"}]}})",
                 true,
                 R"({"host": {"user": "‹you›"}, "notes": ["/Users/‹you›/x"],
                     "large_files": {"items": [{"path": ""}, {"path": "/"}, {"path": "//"},
                                               {"path": "/Users/‹you›/‹file 1›.mov"}]}})"},
        SentCase{"SlashesAroundAFileName",
                 R"({"large_files": {"items": [{"path": "/d//Trip.mov/"}]},
                     "notes": ["/d//Trip.mov/ and /d//Trip.mov"]})",
                 true,
                 R"({"large_files": {"items": [{"path": "/d//‹file 1›.mov/"}]},
                     "notes": ["/d//‹file 1›.mov/ and /d//Trip.mov"]})"},
        SentCase{"LargeFileInsideAnother",
                 R"({"host": {"user": "bob"},
                     "large_files": {"items": [{"path": "/Users/bob/Old/Trip.mov/x.bin"},
                                               {"path": "/Users/bob/Old"},
                                               {"path": "/Users/bob/Old/Trip.mov"}]},
                     "notes": ["moved /Users/bob/Old/Trip.mov away"]})",
                 true,
                 R"({"host": {"user": "‹you›"},
                     "large_files": {"items": [
                         {"path": "/Users/‹you›/‹file 1›/‹file 2›.mov/‹file 3›.bin"},
                         {"path": "/Users/‹you›/‹file 1›"},
                         {"path": "/Users/‹you›/‹file 1›/‹file 2›.mov"}]},
                     "notes": ["moved /Users/‹you›/‹file 1›/‹file 2›.mov away"]})"},
        SentCase{"ShortDeviceNameBesideAPlaceholder",
                 R"({"ios_backups": [{"path": "/b/1", "device_name": "Old one"},
                                     {"path": "/b/2", "device_name": "dev",
                                      "product_type": "iPhone9,1"}],
                     "notes": ["Old one and dev"]})",
                 false,
                 R"({"ios_backups": [{"path": "/b/1", "device_name": "‹device 1›"},
                                     {"path": "/b/2", "device_name": "‹iPhone 1›",
                                      "product_type": "iPhone9,1"}],
                     "notes": ["‹device 1› and ‹iPhone 1›"]})"},
        SentCase{"AccountsNamedLikePlaceholders",
                 R"({"host": {"user": "bob"},
                     "areas": [{"area": "other_user", "path": "/home/you"},
                               {"area": "other_user", "path": "/home/account"}],
                     "notes": ["/home/bob and /home/you and /home/account"]})",
                 false,
                 R"({"host": {"user": "‹you›"},
                     "areas": [{"area": "other_user", "path": "/home/‹account 3›"},
                               {"area": "other_user", "path": "/home/‹account 2›"}],
                     "notes": ["/home/‹you› and /home/‹account 3› and /home/‹account 2›"]})"},
        SentCase{"LongerNameWinsWhereTwoBeginTogether",
                 R"({"host": {"user": "user"},
                     "areas": [{"area": "other_user", "path": "/home/user.old"}],
                     "notes": ["/home/user.old and /home/user"]})",
                 false,
                 R"({"host": {"user": "‹you›"},
                     "areas": [{"area": "other_user", "path": "/home/‹account 2›"}],
                     "notes": ["/home/‹account 2› and /home/‹you›"]})"},
        // Marks that were there before are doubled, so they never read as placeholders.
        SentCase{"TextHoldingTheMarks",
                 R"({"host": {"user": "bob"},
                     "notes": ["‹you› is bob", "‹file 1›.txt ‹ › ‹‹", "‹bob›"],
                     "large_files": {"items": [{"path": "/Users/bob/‹you›.mov"}]}})",
                 true,
                 R"({"host": {"user": "‹you›"},
                     "notes": ["‹‹you› is ‹you›", "‹‹file 1›.txt ‹‹ › ‹‹‹‹", "‹‹‹you››"],
                     "large_files": {"items": [{"path": "/Users/‹you›/‹file 1›.mov"}]}})"},
        SentCase{"DeviceNamedLikeAPlaceholder",
                 R"({"ios_backups": [{"path": "/b/1", "device_name": "‹iPhone 1›",
                                      "product_type": "iPhone9,1"}],
                     "notes": ["‹iPhone 1› and ‹iPhone 2›"]})",
                 false,
                 R"({"ios_backups": [{"path": "/b/1", "device_name": "‹iPhone 1›",
                                      "product_type": "iPhone9,1"}],
                     "notes": ["‹iPhone 1› and ‹‹iPhone 2›"]})"},
        // The account's name is hidden already; the device needs no placeholder.
        SentCase{"DeviceNamedAfterTheAccountAlone",
                 R"({"host": {"user": "Anna"},
                     "ios_backups": [{"path": "/b/1", "device_name": "Anna"}]})",
                 false,
                 R"({"host": {"user": "‹you›"},
                     "ios_backups": [{"path": "/b/1", "device_name": "‹you›"}]})"},
        // Every spelling of a name is replaced, each by a placeholder of its own.
        SentCase{"AccountInBothNormalForms",
                 R"({"host": {"user": "Zo\u00eb", "home": "/home/Zoe\u0308"},
                     "notes": ["Zoe\u0308 and Zo\u00eb"]})",
                 false,
                 R"({"host": {"user": "‹you›", "home": "/home/‹you·2›"},
                     "notes": ["‹you·2› and ‹you›"]})"},
        SentCase{"AccountInMixedForms",
                 R"({"host": {"user": "\u00c9lo\u00efse"},
                     "notes": ["/home/E\u0301lo\u00efse/x", "Elo\u0308i\u0308se"]})",
                 false,
                 R"({"host": {"user": "‹you›"},
                     "notes": ["/home/‹you·2›/x", "Elo\u0308i\u0308se"]})"},
        SentCase{"OtherAccountInBothNormalForms",
                 R"({"host": {"user": "bob"},
                     "areas": [{"area": "other_user", "path": "/home/Zo\u00eb"},
                               {"area": "other_user", "path": "/home/Zoe\u0308"}]})",
                 false,
                 R"({"host": {"user": "‹you›"},
                     "areas": [{"area": "other_user", "path": "/home/‹account 2›"},
                               {"area": "other_user", "path": "/home/‹account 2·2›"}]})"},
        SentCase{"DeviceInBothNormalForms",
                 R"({"ios_backups": [{"path": "/b/1", "device_name": "Zo\u00eb's phone",
                                      "product_type": "iPhone9,1"},
                                     {"path": "/b/2", "device_name": "Zoe\u0308's phone",
                                      "product_type": "iPhone9,1"}],
                     "notes": ["Zoe\u0308's phone, Zo\u00eb's phone"]})",
                 false,
                 R"({"ios_backups": [{"path": "/b/1", "device_name": "‹iPhone 1›",
                                      "product_type": "iPhone9,1"},
                                     {"path": "/b/2", "device_name": "‹iPhone 1·2›",
                                      "product_type": "iPhone9,1"}],
                     "notes": ["‹iPhone 1·2›, ‹iPhone 1›"]})"},
        SentCase{"DeviceSpelledOtherwiseElsewhere",
                 R"({"ios_backups": [{"path": "/b/1", "device_name": "Zo\u00eb's phone"}],
                     "notes": ["Zoe\u0308's phone"]})",
                 false,
                 R"({"ios_backups": [{"path": "/b/1", "device_name": "‹device 1›"}],
                     "notes": ["‹device 1·2›"]})"},
        // Two spellings of a path are two files where names are bytes.
        SentCase{"LargeFilesInBothNormalForms",
                 R"({"large_files": {"items": [{"path": "/d/Caf\u00e9.mov"},
                                               {"path": "/d/Cafe\u0301.mov"}]}})",
                 true,
                 R"({"large_files": {"items": [{"path": "/d/‹file 2›.mov"},
                                               {"path": "/d/‹file 1›.mov"}]}})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two spellings of one other account or device count once, but each spelling gets its own entry,
// so it is restored as it was written. A spelling met only in a note is added last, after all
// entries for names found in the structure.
TEST(RedactionSpellings, CountOnceAndKeepTheirOwnOriginals) {
    const Redaction redaction(json(R"({"host": {"user": "Zo\u00eb"},
        "areas": [{"area": "other_user", "path": "/home/Jo\u0308rg"},
                  {"area": "other_user", "path": "/home/J\u00f6rg"}],
        "ios_backups": [{"path": "/b/1", "device_name": "Re\u0301my's pad", "product_type": "iPad8,1"},
                        {"path": "/b/2", "device_name": "R\u00e9my's pad", "product_type": "iPad8,1"}],
        "notes": ["Zoe\u0308"]})"),
                              false);
    EXPECT_EQ(redaction.otherAccounts, 1);
    EXPECT_EQ(redaction.devices, 1);
    // Shorthand that turns a UTF-8 literal into a QString.
    const auto q = [](const char* text) { return QString::fromUtf8(text); };
    EXPECT_EQ(redaction.placeholders.entries,
              (QList<Entry>{{you, q("Zo\u00eb")},
                            {q("\u2039account 2\u203a"), q("Jo\u0308rg")},
                            {q("\u2039account 2\u00b72\u203a"), q("J\u00f6rg")},
                            {you2, q("Zoe\u0308")},
                            {q("\u2039iPad 1\u203a"), q("Re\u0301my's pad")},
                            {q("\u2039iPad 1\u00b72\u203a"), q("R\u00e9my's pad")}}));
}

// ---- a property over generated scans ----

// Texts as a reader of what is sent sees them: each placeholder a blank, each
// doubled mark one mark.
QString visibleText(const QString& sent, const Placeholders& placeholders) {
    // Walks the sent text one position at a time and builds what a reader would see.
    QString text;
    for (qsizetype at = 0; at < sent.size();) {
        // A doubled opening mark stands for one real mark and is never the start of a placeholder.
        if (sent.sliced(at).startsWith(QStringLiteral("\u2039\u2039"))) {
            text += QChar(0x2039);
            at += 2;
            continue;
        }
        bool placeholder = false;
        // Entries are tried in list order, and the first placeholder that starts at this position
        // is the one used.
        for (const Entry& entry : placeholders.entries) {
            if (sent.sliced(at).startsWith(entry.placeholder)) {
                // A placeholder becomes a blank, so a name split around it cannot seem to stand.
                text += u' ';
                at += entry.placeholder.size();
                placeholder = true;
                break;
            }
        }
        if (!placeholder)
            text += sent[at++];
    }
    return text;
}

// Counts grapheme boundaries after the start, which is the number of perceived characters: "Ze"
// followed by a combining acute gives 2.
qsizetype graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// The name as given plus its NFC and NFD forms, without repeats, so a plain ASCII name yields one
// form.
QStringList spellingsOf(const QString& name) {
    QStringList forms{name, name.normalized(QString::NormalizationForm_C),
                      name.normalized(QString::NormalizationForm_D)};
    forms.removeDuplicates();
    return forms;
}

// Where an account name stands: a whole word, or a whole path component for
// a name of fewer than three characters.
bool standsAsAccount(const QString& text, const QString& name, bool shortName) {
    // Searching again from `at + 1` also finds matches that overlap earlier ones.
    for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
        const qsizetype end = at + name.size();
        if (shortName) {
            // A short name counts only as a whole path component, which is the rule the
            // AccountName cases show.
            if (at > 0 && text[at - 1] == u'/' && (end == text.size() || text[end] == u'/'))
                return true;
            continue;
        }
        // Word characters as the AccountName cases define them: letters, digits, marks and the
        // underscore.
        const auto word = [](QChar c) { return c.isLetterOrNumber() || c.isMark() || c == u'_'; };
        if ((at == 0 || !word(text[at - 1])) && (end == text.size() || !word(text[end])))
            return true;
    }
    return false;
}

// For 300 fixed seeds, builds a summary at random and checks two things. The redaction must
// restore exactly, and no replaced name, device or file stem may stay readable in what is sent.
TEST(RedactionProperty, RestoresExactlyAndLeavesNoReplacedNameStanding) {
    const QStringList accounts{"user",    "al",    "bob",       "you",
                               "account", "dev",   "Zo\u00eb",  "Zoe\u0308",
                               "\u00c5s", "a.b+c", "J\u00f6rg", "\u2039b\u203a"};
    const QStringList deviceNames{
        "dev",    "Old one",     "Zo\u00eb's iPhone", "Zoe\u0308's iPhone", "\u2039iPhone 1\u203a",
        "iPhone", "Kid's phone", "R\u00e9my's pad",   "Re\u0301my's pad"};
    const QStringList products{"iPhone9,1", "iPad8,1", "iPod9,1", "", "Watch"};
    const QStringList marks{"\u2039",
                            "\u203a",
                            "\u2039you\u203a",
                            "\u2039file 1\u203a",
                            "\u2039\u2039",
                            "\u2039account 2\u203a",
                            "\u2039iPhone 1\u00b72\u203a"};
    const QStringList words{"other_user", "user_data", "x", "Hal", "/Users/Shared", "notes."};

    // Each seed starts its own generator, so the seed printed on failure reproduces that summary.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](const QStringList& list) {
            return list[static_cast<qsizetype>(random() % static_cast<unsigned>(list.size()))];
        };
        const auto chance = [&](unsigned percent) { return random() % 100 < percent; };
        const auto spelled = [&](const QString& name) { return pick(spellingsOf(name)); };

        const QString account = pick(accounts);
        // The home folder may use another spelling of the account name than `host.user` does.
        const QString home = "/home/" + spelled(account);
        QStringList others;
        // Up to three other accounts, which may repeat each other or equal the account itself.
        for (int i = static_cast<int>(random() % 4); i > 0; --i)
            others << spelled(pick(accounts));
        Json areas = Json::array();
        for (const QString& other : others)
            areas.push_back({{"area", "other_user"}, {"path", toUtf8("/home/" + other)}});
        QStringList devices;
        Json backups = Json::array();
        // Up to three backups, whose paths are numbered counting down.
        for (int i = static_cast<int>(random() % 4); i > 0; --i) {
            devices << spelled(pick(deviceNames));
            backups.push_back({{"path", "/b/" + std::to_string(i)},
                               {"device_name", toUtf8(devices.back())},
                               {"product_type", toUtf8(pick(products))}});
        }
        QStringList files;
        // Up to four files. Each one is nested under the previous file's path four times in ten,
        // as in the LargeFileInsideAnother case, and has an empty path one time in ten.
        for (int i = static_cast<int>(random() % 5); i > 0; --i) {
            const QString folder = !files.isEmpty() && chance(40) ? files.back() : home;
            // Stems run from F100 to F999.
            const QString name = "F" + QString::number(100 + random() % 900);
            files << (chance(10) ? QString()
                                 : folder + "/" + name + pick({".mov", "", ".dmg", ".a.b"}));
        }
        Json items = Json::array();
        for (const QString& file : files)
            items.push_back({{"path", toUtf8(file)}});

        QStringList tokens = marks + words + files + devices;
        for (const QString& name : QStringList{account} + others) {
            // Each name appears bare, inside the home folder, as an underscore word, which must
            // stay, and under another folder.
            tokens << spelled(name) << home + "/" + spelled(name) << "x_" + name
                   << "/srv/" + spelled(name);
        }
        Json notes = Json::array();
        for (int i = 0; i < 6; ++i) {
            QString note;
            for (int n = 1 + static_cast<int>(random() % 6); n > 0; --n)
                note += pick(tokens) + pick({" ", "/", ", "});
            notes.push_back(toUtf8(note));
        }
        const JSONValue summary =
            JSONValue::fromJson({{"host", {{"user", toUtf8(account)}, {"home", toUtf8(home)}}},
                                 {"areas", areas},
                                 {"ios_backups", backups},
                                 {"large_files", {{"items", items}}},
                                 {"notes", notes}});

        // File names are replaced in seven runs out of ten; the others check that account and
        // device rules hold on their own.
        const bool replaceFiles = chance(70);
        const Redaction redaction(summary, replaceFiles);
        // ASSERT ends the test at the first seed that fails to restore, since the later checks
        // would mean nothing after that.
        ASSERT_EQ(redaction.scan.restoringPlaceholders(redaction.placeholders).compactText(),
                  summary.compactText())
            << "seed " << seed;

        QStringList visible;
        for (const QString& text : redaction.scan.allStrings())
            visible << visibleText(text, redaction.placeholders);
        const auto anyVisible = [&](const std::function<bool(const QString&)>& test) {
            return std::any_of(visible.begin(), visible.end(), test);
        };
        for (const QString& name : QStringList{account} + others) {
            // A name of fewer than three perceived characters is checked only as a path component,
            // as in the ShortByPerceivedCharacters case.
            const bool shortName = graphemeCount(name) < 3;
            for (const QString& form : spellingsOf(name))
                EXPECT_FALSE(anyVisible([&](const QString& text) {
                    return standsAsAccount(text, form, shortName);
                })) << "seed "
                    << seed << ": " << form.toStdString();
        }
        for (const QString& device : devices) {
            // Generic device names are sent as they are, so they are skipped.
            if (Redaction::isGenericDeviceName(device))
                continue;
            for (const QString& form : spellingsOf(device))
                EXPECT_FALSE(anyVisible([&](const QString& text) { return text.contains(form); }))
                    << "seed " << seed << ": " << form.toStdString();
        }
        // With file names kept, stems may stay visible, so the file check is skipped.
        if (!replaceFiles)
            continue;
        for (const QString& file : files) {
            // The last component is empty for an empty path, which is never replaced.
            const QString name = file.section(u'/', -1);
            // Disk images keep their names.
            if (name.isEmpty() || name.endsWith(QStringLiteral(".dmg")))
                continue;
            // The text before the first dot is part of every stem: for "F123.a.b" the stem is
            // "F123.a", which contains "F123".
            const QString stem = name.section(u'.', 0, 0);
            EXPECT_FALSE(anyVisible([&](const QString& text) { return text.contains(stem); }))
                << "seed " << seed << ": " << file.toStdString();
        }
    }
}

// ---- placeholders ----

TEST(Placeholders, RestoreTakesTheLastEntryFirst) {
    // The second entry's original holds the first placeholder, and the third's original looks like
    // regex back-references.
    const Placeholders placeholders{{{you, "anna"},
                                     {file1, you + "-notes"},
                                     {QString::fromUtf8("\u2039account 2\u203a"), "$0 \\1"}}};
    // The last entry is restored first: the file placeholder becomes "‹you›-notes", and only then
    // does the account placeholder expand inside it.
    EXPECT_EQ(placeholders.restore("/Users/" + you + "/" + file1 + ".txt"),
              "/Users/anna/anna-notes.txt");
    // The original is inserted literally, with no group substitution.
    EXPECT_EQ(placeholders.restore(QString::fromUtf8("\u2039account 2\u203a")), "$0 \\1");
    // Without an opening mark nothing is touched, whatever else the text holds.
    EXPECT_EQ(placeholders.restore(QString::fromUtf8("anna you\u203a $0")),
              QString::fromUtf8("anna you\u203a $0"));
    // An unknown placeholder is left in place.
    EXPECT_EQ(placeholders.restore(QString::fromUtf8("\u2039unknown\u203a")),
              QString::fromUtf8("\u2039unknown\u203a"));
}

// Entries are written under "entries" as objects holding "original" and "placeholder", and read
// back equal.
TEST(Placeholders, JsonFormRoundTrip) {
    const Placeholders placeholders{{{you, "anna"}, {file1, "Trip"}}};
    // Converts the table to JSON for both the byte check and the round trip.
    const Json json = placeholders.toJson();
    // The compact bytes are fixed, with "original" written before "placeholder" in each entry.
    EXPECT_EQ(jsonBytes(json, false),
              QByteArray("{\"entries\":[{\"original\":\"anna\",\"placeholder\":\"\xe2\x80\xb9you"
                         "\xe2\x80\xba\"},{\"original\":\"Trip\",\"placeholder\":\"\xe2\x80\xb9"
                         "file 1\xe2\x80\xba\"}]}"));
    EXPECT_EQ(Placeholders::fromJson(json), placeholders);
    // An empty list reads back as an empty table.
    EXPECT_EQ(Placeholders::fromJson(Json::parse(R"({"entries": []})")), Placeholders{});
}

// A missing key, a wrong container or a non-text value makes `fromJson` throw `Error`.
TEST(Placeholders, JsonFormNeedsEveryKey) {
    for (const char* text :
         {R"({})", R"([])", R"({"entries": {}})", R"({"entries": [{"placeholder": "x"}]})",
          R"({"entries": [{"original": "x"}]})",
          R"({"entries": [{"placeholder": 1, "original": "x"}]})", R"({"entries": ["x"]})"})
        EXPECT_THROW(Placeholders::fromJson(Json::parse(text)), Error) << text;
}

} // namespace
