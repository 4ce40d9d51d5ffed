/*
 * Checks the path and file-name text helpers. lastComponent and parentFolder split a
 * slash-separated path, where a run of slashes, including trailing ones, counts as one separator,
 * and the root is its own parent. extensionOf, withoutExtension and numberedName split a name at
 * its last dot; a leading or final dot doesn't start an extension. shortPathText keeps 200 UTF-16
 * units from each end of a longer path around an ellipsis, leaving out a surrogate pair cut at
 * either end.
 */
#include "support/PathText.h"

#include <gtest/gtest.h>
#include <vector>

using namespace qm;

namespace {

struct PathCase {
    const char* name;
    const char16_t* path;
    const char16_t* last;
    const char16_t* parent;
};

class PathText : public testing::TestWithParam<PathCase> {};

TEST_P(PathText, SplitsOffTheLastComponent) {
    const PathCase& c = GetParam();
    EXPECT_EQ(lastComponent(c.path).toString(), QString::fromUtf16(c.last));
    EXPECT_EQ(parentFolder(c.path).toString(), QString::fromUtf16(c.parent));
}

// A relative name has an empty parent, not ".", and "//a" has "/" as its parent.
INSTANTIATE_TEST_SUITE_P(Cases, PathText,
                         testing::Values(PathCase{"Plain", u"/a/b", u"b", u"/a"},
                                         PathCase{"TopLevel", u"/a", u"a", u"/"},
                                         // A path without components has no last component.
                                         PathCase{"Root", u"/", u"", u"/"},
                                         PathCase{"OnlySlashes", u"//", u"", u"/"},
                                         PathCase{"TrailingSlashes", u"/a/b//", u"b", u"/a"},
                                         PathCase{"DoubledSlashBeforeTheName",
                                                  u"/a/Downloads//big.iso", u"big.iso",
                                                  u"/a/Downloads"},
                                         PathCase{"DoubledSlashAtTheTop", u"//a", u"a", u"/"},
                                         PathCase{"Relative", u"a", u"a", u""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    const char16_t* file;
    const char16_t* extension;
    const char16_t* stem;
    const char16_t* second; // numberedName(file, 2)
};

class NameText : public testing::TestWithParam<NameCase> {};

TEST_P(NameText, SplitsOffTheExtension) {
    const NameCase& c = GetParam();
    EXPECT_EQ(extensionOf(c.file).toString(), QString::fromUtf16(c.extension));
    EXPECT_EQ(withoutExtension(c.file).toString(), QString::fromUtf16(c.stem));
    // numberedName puts " 2" before the extension, or at the end when there is none, so hidden
    // names and names ending in a dot keep their dots.
    EXPECT_EQ(numberedName(c.file, 2), QString::fromUtf16(c.second));
}

// Only the last dot counts: a.tar.gz has the extension gz and becomes a.tar 2.gz.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameText,
    testing::Values(NameCase{"Plain", u"a.zip", u"zip", u"a", u"a 2.zip"},
                    NameCase{"TwoDots", u"a.tar.gz", u"gz", u"a.tar", u"a.tar 2.gz"},
                    NameCase{"Hidden", u".profile", u"", u".profile", u".profile 2"},
                    NameCase{"FinalDot", u"notes.", u"", u"notes.", u"notes. 2"},
                    NameCase{"None", u"Makefile", u"", u"Makefile", u"Makefile 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShortPathText, KeepsTheFirstAndLastCharactersOfALongPath) {
    // 8 + 192 = 200 characters, exactly the part kept from each end.
    const QString ends = QStringLiteral("/home/a/") + QString(192, u'x');
    // Far above the limit; only its length matters.
    const QString middle(5000, u'm');
    struct Row {
        const char* name;
        QString path;
        QString expected;
    };
    const QString emoji = QString::fromUtf16(u"\U0001F600");
    // 401 characters still fit unchanged. The long row becomes 200 + U+2026 + 200 = 401. With 199
    // letters before the emoji, the 200-unit cut would split its pair, so only 199 are kept on
    // that side.
    const std::vector<Row> rows = {
        {"short", QStringLiteral("/home/a/b"), QStringLiteral("/home/a/b")},
        {"exactly fits", QString(401, u'a'), QString(401, u'a')},
        {"long", ends + middle + ends, ends + QChar(0x2026) + ends},
        // A pair cut at either end is left out whole.
        {"pairs at the cuts", QString(199, u'a') + emoji + middle + emoji + QString(199, u'z'),
         QString(199, u'a') + QChar(0x2026) + QString(199, u'z')},
    };
    for (const Row& row : rows)
        EXPECT_EQ(shortPathText(row.path), row.expected) << row.name;
}

} // namespace
