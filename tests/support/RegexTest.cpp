/*
 * Tests makeRegex, which compiles a pattern with the given options and throws an Error naming the
 * pattern when it doesn't compile, and makeFixedRegex, which ends the program instead. The
 * patterns also show that look-behind and Unicode property classes are available.
 */
#include "support/Regex.h"

#include "support/Error.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

TEST(MakeRegex, CompilesWithTheGivenOptions) {
    const QRegularExpression plain = makeRegex(QStringLiteral(R"(\Aab+\z)"));
    EXPECT_TRUE(plain.match("abb").hasMatch());
    EXPECT_FALSE(plain.match("ABB").hasMatch());
    // \z anchors at the very end, so a trailing newline is not allowed as it would be with $.
    EXPECT_FALSE(plain.match("abb\n").hasMatch());
    const QRegularExpression caseless =
        makeRegex(QStringLiteral(R"(\Aab+\z)"), QRegularExpression::CaseInsensitiveOption);
    EXPECT_TRUE(caseless.match("ABB").hasMatch());
}

TEST(MakeRegex, ReportsAPatternThatDoesNotCompile) {
    // Each fails for a different reason: an open group, a reversed range, a look-behind of
    // unbounded length, and a lone backslash.
    for (const char* pattern : {"(unclosed", "[z-a]", "(?<=a+)b", "\\"}) {
        try {
            makeRegex(QString::fromLatin1(pattern));
            ADD_FAILURE() << pattern << " compiled";
        } catch (const Error& error) {
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(pattern))) << pattern;
            EXPECT_TRUE(error.message().contains("doesn't compile")) << pattern;
        }
    }
}

TEST(MakeRegex, LookBehindAndUnicodeClassesAreThere) {
    const QRegularExpression name =
        makeRegex(QStringLiteral("(?<![\\p{L}\\p{N}])bob(?![\\p{L}\\p{N}])"));
    EXPECT_TRUE(name.match("/Users/bob/x").hasMatch());
    // Underscore is neither a letter nor a number, so it counts as a boundary here, unlike with
    // \b.
    EXPECT_TRUE(name.match("x_bob_y").hasMatch());
    EXPECT_FALSE(name.match(QString::fromUtf8("\u00e9bob")).hasMatch());
    EXPECT_FALSE(name.match(QString::fromUtf8("bob\u0663")).hasMatch()); // Arabic-Indic digit
}

TEST(MakeFixedRegexDeathTest, StopsTheProgramForABadFixedPattern) {
    // The dying program's message must mention "fixed pattern".
    EXPECT_DEATH(makeFixedRegex(QStringLiteral("(unclosed")), "fixed pattern");
}

TEST(MakeFixedRegex, CompilesAGoodOne) {
    EXPECT_TRUE(makeFixedRegex(QStringLiteral("^a$")).match("a").hasMatch());
}

} // namespace
