/*
 * Parameterized checks of formatByteCount using decimal units of 1000. Zero gives "Zero KB",
 * counts below 1000 give bytes with singular or plural, kilobytes are whole numbers, megabytes
 * show up to one decimal, and gigabytes and larger show up to two, with trailing zeros dropped. A
 * value that rounds up to 1000 of one unit moves to the next unit, and negative values carry a
 * minus sign. Each case's name becomes the test's name suffix.
 */
#include "support/ByteCount.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// The name is used as the gtest parameter name, so it must contain only letters, digits and
// underscores, and must be unique within its suite.
struct ByteCase {
    const char* name;
    std::int64_t bytes;
    const char* text;
};

class ByteCount : public testing::TestWithParam<ByteCase> {};

TEST_P(ByteCount, FormatsLikeFileSizes) {
    EXPECT_EQ(formatByteCount(GetParam().bytes).toStdString(), GetParam().text);
}

// Worked cases: 999,999 bytes is 999.999 KB, which rounds to 1000 KB and so shows as "1 MB".
// 999,960,000 bytes is 999.96 MB, whose one decimal rounds to 1000.0 and shows as "1 GB".
// INT64_MAX is about 9.223 × 10^18 bytes, which shows as "9.22 EB".
INSTANTIATE_TEST_SUITE_P(
    Cases, ByteCount,
    testing::Values(ByteCase{"Zero", 0, "Zero KB"}, ByteCase{"OneByte", 1, "1 byte"},
                    ByteCase{"FewBytes", 2, "2 bytes"}, ByteCase{"MostBytes", 999, "999 bytes"},
                    ByteCase{"OneKilobyte", 1000, "1 KB"}, ByteCase{"KilobytesRound", 1499, "1 KB"},
                    ByteCase{"KilobytesRoundUp", 1500, "2 KB"},
                    ByteCase{"AlmostAMegabyte", 999'499, "999 KB"},
                    ByteCase{"RoundsIntoMegabytes", 999'999, "1 MB"},
                    ByteCase{"MegabyteOneDecimal", 1'500'000, "1.5 MB"},
                    ByteCase{"MegabyteTrailingZeroDropped", 840'000'000, "840 MB"},
                    ByteCase{"MegabyteRounded", 1'549'999, "1.5 MB"},
                    ByteCase{"RoundsIntoGigabytes", 999'960'000, "1 GB"},
                    ByteCase{"GigabytesTwoDecimals", 2'340'000'000, "2.34 GB"},
                    ByteCase{"GigabytesOneDecimalShown", 2'300'000'000, "2.3 GB"},
                    ByteCase{"Terabytes", 1'234'567'890'123, "1.23 TB"},
                    ByteCase{"Largest", INT64_MAX, "9.22 EB"},
                    ByteCase{"Negative", -1'500'000, "-1.5 MB"},
                    ByteCase{"Smallest", INT64_MIN, "-9.22 EB"}),
    [](const auto& info) { return std::string(info.param.name); });

// Exact ties round half up in every unit, whatever their binary form.
INSTANTIATE_TEST_SUITE_P(Ties, ByteCount,
                         testing::Values(ByteCase{"Kilobytes", 2'500, "3 KB"},
                                         ByteCase{"KilobytesJustBelow", 2'499, "2 KB"},
                                         ByteCase{"Megabytes", 1'050'000, "1.1 MB"},
                                         ByteCase{"MegabytesJustBelow", 1'049'999, "1 MB"},
                                         ByteCase{"Gigabytes", 1'015'000'000, "1.02 GB"},
                                         ByteCase{"GigabytesJustBelow", 1'014'999'999, "1.01 GB"},
                                         ByteCase{"Terabytes", 1'005'000'000'000, "1.01 TB"},
                                         ByteCase{"Petabytes", 1'115'000'000'000'000, "1.12 PB"},
                                         ByteCase{"Exabytes", 1'005'000'000'000'000'000, "1.01 EB"},
                                         ByteCase{"TieIntoTheNextUnit", 999'500, "1 MB"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
