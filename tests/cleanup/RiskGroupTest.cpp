/*
 * Checks how scanner risk words map onto RiskGroup values and what each group reports. Words map
 * only on an exact, case-sensitive match, and anything else, including no word, falls to
 * Protected. Further tests pin the raw-value round trip in allCases order, which groups need
 * judgment, and exact colour values.
 */
#include "cleanup/RiskGroup.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// name becomes the instantiated test's suffix through the lambda passed to
// INSTANTIATE_TEST_SUITE_P.
struct RiskCase {
    const char* name;
    std::optional<QString> risk;
    RiskGroup expected;
};

class RiskGroupFromRisk : public testing::TestWithParam<RiskCase> {};

// Raw values are compared as std::string so that a failure prints readable text.
TEST_P(RiskGroupFromRisk, MapsTheScannersWord) {
    EXPECT_EQ(RiskGroup::fromRisk(GetParam().risk).rawValue().toStdString(),
              GetParam().expected.rawValue().toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RiskGroupFromRisk,
    testing::Values(RiskCase{"Safe", u"safe"_qs, RiskGroup::UsuallySafe},
                    RiskCase{"Low", u"low"_qs, RiskGroup::Redownload},
                    RiskCase{"Medium", u"medium"_qs, RiskGroup::YourData},
                    RiskCase{"High", u"high"_qs, RiskGroup::Personal},
                    RiskCase{"UnknownWord", u"unknown"_qs, RiskGroup::Protected},
                    RiskCase{"EmptyWord", u""_qs, RiskGroup::Protected},
                    RiskCase{"CapitalLetter", u"Safe"_qs, RiskGroup::Protected},
                    RiskCase{"NoWord", std::nullopt, RiskGroup::Protected}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RiskGroup, RawValuesRoundTripInSidebarOrder) {
    QStringList raws;
    for (RiskGroup group : RiskGroup::allCases()) {
        raws.append(group.rawValue());
        EXPECT_EQ(RiskGroup::fromRawValue(group.rawValue()), group);
    }
    // The unknown group appears in this order even though fromRisk("unknown") gives Protected and
    // not it.
    EXPECT_EQ(raws.join(u','), u"usuallySafe,redownload,yourData,personal,unknown,protected"_qs);
    // fromRawValue is case-sensitive too, and an empty string names no group.
    EXPECT_EQ(RiskGroup::fromRawValue(u"Protected"), std::nullopt);
    EXPECT_EQ(RiskGroup::fromRawValue(u""), std::nullopt);
}

TEST(RiskGroup, OnlyGroupsThatMayHoldOwnFilesNeedJudgment) {
    QStringList judged;
    for (RiskGroup group : RiskGroup::allCases()) {
        if (group.needsJudgment())
            judged.append(group.rawValue());
    }
    EXPECT_EQ(judged.join(u','), u"yourData,personal,unknown"_qs);
}

TEST(RiskGroup, ColoursAreExactFractionsOf255) {
    const RiskGroup::Color color = RiskGroup(RiskGroup::UsuallySafe).color();
    // Compared with exact double equality, so color() must produce the same division result bit
    // for bit.
    EXPECT_EQ(color.red, 0.13725490196078433);
    EXPECT_EQ(color.green, 147 / 255.0);
    EXPECT_EQ(color.opacity, 1.0);
    // Six distinct members in the QSet show that allCases yields no duplicates.
    QSet<RiskGroup> distinct;
    for (RiskGroup group : RiskGroup::allCases())
        distinct.insert(group);
    EXPECT_EQ(distinct.size(), 6);
}

} // namespace
