/*
 * Checks that canonicalText and canonicallyEqual treat canonically equivalent Unicode spellings as
 * the same text, while compatibility forms, letter case and different accents stay different. Each
 * row is checked in both argument orders and again through the canonicalText strings, so the
 * comparison and the conversion must agree.
 */
#include "support/CanonicalText.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// One row: two texts, and whether they must count as canonically equal. The name becomes the row's
// test name.
struct CanonicalCase {
    const char* name;
    QString a;
    QString b;
    bool equal;
};

// Makes gtest print a row by its name alone when it reports a failure.
void PrintTo(const CanonicalCase& c, std::ostream* os) {
    *os << c.name;
}

class CanonicalTextCompare : public testing::TestWithParam<CanonicalCase> {};

TEST_P(CanonicalTextCompare, ComparesComposedForms) {
    const CanonicalCase& c = GetParam();
    EXPECT_EQ(canonicallyEqual(c.a, c.b), c.equal);
    // Swapped arguments must give the same answer, because the equality is symmetric.
    EXPECT_EQ(canonicallyEqual(c.b, c.a), c.equal);
    // Comparing the two canonical forms must match canonicallyEqual, so the two functions can't
    // disagree.
    EXPECT_EQ(canonicalText(c.a) == canonicalText(c.b), c.equal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CanonicalTextCompare,
    testing::Values(CanonicalCase{"Same", "/Users/anna", "/Users/anna", true},
                    CanonicalCase{"PrecomposedAndDecomposed", QString::fromUtf8("/Users/jos\u00e9"),
                                  QString::fromUtf8("/Users/jose\u0301"), true},
                    CanonicalCase{"AngstromSignAndLetter", QString::fromUtf8("\u212b"),
                                  QString::fromUtf8("\u00c5"), true},
                    CanonicalCase{"HangulSyllableAndJamo", QString::fromUtf8("\uac00"),
                                  QString::fromUtf8("\u1100\u1161"), true},
                    // Compatibility forms are different texts: only canonical equivalence counts.
                    CanonicalCase{"LigatureIsNotItsLetters", QString::fromUtf8("\ufb01le"), "file",
                                  false},
                    CanonicalCase{"CaseDiffers", "Anna", "anna", false},
                    CanonicalCase{"AccentDiffers", QString::fromUtf8("e\u0301"),
                                  QString::fromUtf8("e\u0300"), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Composed text, including a character outside the BMP, comes back unchanged. The decomposed
// spelling is turned into that same composed string, so the canonical form is the composed one.
TEST(CanonicalText, KeepsComposedTextAsItIs) {
    const QString composed = QString::fromUtf8("Caf\u00e9 \U0001F600");
    EXPECT_EQ(canonicalText(composed), composed);
    EXPECT_EQ(canonicalText(QString::fromUtf8("Cafe\u0301 \U0001F600")), composed);
}

} // namespace
