// The program's texts are English whatever locale the process runs under:
// dates without seconds, lists with "and", English number separators.
#include "support/EnglishLocale.h"

#include "support/ByteCount.h"
#include "support/TextList.h"
#include "support/TimeTexts.h"
#include "testkit/ChildCase.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

std::string s(const QString& text) {
    return text.toStdString();
}

// Every text helper that writes a date, a list or a number, with what it
// must say in English.
void expectEnglishTexts() {
    const QDateTime evening(QDate(2025, 3, 1), QTime(21, 30, 45));
    const QDateTime morning(QDate(2025, 12, 7), QTime(9, 5, 59));
    const QDateTime now(QDate(2025, 6, 15), QTime(12, 0, 0));
    EXPECT_EQ(s(abbreviatedDateTimeText(evening)), "Mar 1, 2025, 9:30 PM");
    EXPECT_EQ(s(abbreviatedDateTimeText(morning)), "Dec 7, 2025, 9:05 AM");
    EXPECT_EQ(s(completeDateTimeText(evening)), "Saturday, March 1, 2025 at 9:30 PM");
    EXPECT_EQ(s(completeDateTimeText(morning)), "Sunday, December 7, 2025 at 9:05 AM");
    EXPECT_EQ(s(lastUsedText(365, now).value_or(QString())), "June 2024, more than a year ago");
    EXPECT_EQ(s(listText({"your account name", "2 device names", "1 file name"})),
              "your account name, 2 device names and 1 file name");
    EXPECT_EQ(s(formatByteCount(1'500'000)), "1.5 MB");
    EXPECT_EQ(s(formatByteCount(2'340'000'000)), "2.34 GB");
    EXPECT_EQ(s(englishLocale().toString(qulonglong(1'250'000))), "1,250,000");
}

struct LocaleCase {
    const char* name;
    QLocale locale;
};

class EnglishTexts : public testing::TestWithParam<LocaleCase> {
protected:
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_P(EnglishTexts, AreTheSameUnderEveryDefaultLocale) {
    QLocale::setDefault(GetParam().locale);
    expectEnglishTexts();
}

INSTANTIATE_TEST_SUITE_P(
    Locales, EnglishTexts,
    testing::Values(LocaleCase{"C", QLocale::c()},
                    LocaleCase{"English", QLocale(QLocale::English, QLocale::UnitedStates)},
                    LocaleCase{"German", QLocale(QLocale::German, QLocale::Germany)},
                    LocaleCase{"French", QLocale(QLocale::French, QLocale::France)}),
    [](const auto& info) { return std::string(info.param.name); });

// Run by the case below in a child whose environment names the locale, as
// a login session or a minimal server does.
TEST(EnglishTextsChild, DISABLED_UnderTheEnvironmentsLocale) {
    ASSERT_EQ(QLocale().name(), qEnvironmentVariable("QM_EXPECTED_LOCALE"))
        << "the environment did not set the locale, so this proves nothing";
    expectEnglishTexts();
}

TEST(EnglishTexts, AreTheSameUnderTheEnvironmentsLocale) {
    struct Case {
        const char* lcAll;
        const char* expected;
    };
    for (const Case& c :
         {Case{"C.UTF-8", "C"}, Case{"en_US.UTF-8", "en_US"}, Case{"de_DE.UTF-8", "de_DE"}}) {
        SCOPED_TRACE(c.lcAll);
        QM_RUN_CHILD_CASE(
            run,
            ChildCase{
                .test = QStringLiteral("EnglishTextsChild.DISABLED_UnderTheEnvironmentsLocale"),
                .as = ChildCase::As::Self,
                .environment = {QStringLiteral("LC_ALL=") + c.lcAll,
                                QStringLiteral("QM_EXPECTED_LOCALE=") + c.expected},
            });
        EXPECT_TRUE(run.passed()) << run.output.toStdString();
    }
}

} // namespace
