/*
 * Checks that decodeUtf8 keeps a leading byte-order mark as an ordinary U+FEFF character, which
 * QString::fromUtf8 drops.
 */
#include "support/Utf8.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

struct Utf8Case {
    const char* name;
    QByteArray bytes;
    QString text;
};

class DecodeUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(DecodeUtf8, KeepsAnInitialFeffLikeAnyCharacter) {
    EXPECT_EQ(decodeUtf8(GetParam().bytes), GetParam().text);
}

const QString kFeff(QChar(0xFEFF));

// Every mark is kept, even two in a row at the start or one alone. An invalid byte becomes U+FFFD
// and empty input gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeUtf8,
    testing::Values(Utf8Case{"Plain", "/Users/a", u"/Users/a"_qs},
                    Utf8Case{"InitialFeff", "\xef\xbb\xbf/Users/a/x", kFeff + u"/Users/a/x"_qs},
                    Utf8Case{"TwoInitialFeffs", "\xef\xbb\xbf\xef\xbb\xbfNotes",
                             kFeff + kFeff + u"Notes"_qs},
                    Utf8Case{"OnlyFeff", "\xef\xbb\xbf", kFeff},
                    Utf8Case{"FeffInside", "a\xef\xbb\xbf", u"a"_qs + kFeff},
                    Utf8Case{"Empty", "", QString()},
                    Utf8Case{"InvalidByte", "a\xff", u"a\ufffd"_qs}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeUtf8, QtsOwnConversionDropsTheMark) {
    // Why the helper exists: this is the conversion it replaces.
    EXPECT_EQ(QString::fromUtf8("\xef\xbb\xbfx"), u"x"_qs);
}

} // namespace
