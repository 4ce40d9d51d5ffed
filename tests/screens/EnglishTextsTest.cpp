// The window's texts are English under any locale the program is started
// with: C.UTF-8 on a minimal install wrote seconds and dropped the list's
// "and".
#include "app/ScanFreshness.h"
#include "plan/Redaction.h"
#include "platform/Platform.h"
#include "screens/controls/ScanCard.h"
#include "screens/plan/WhatsSentSheet.h"
#include "screens/settings/SettingsTexts.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// `name` becomes the suffix of each instantiated test's name.
struct LocaleCase {
    const char* name;
    QLocale locale;
};

// SetUp makes the case's locale the default before each case runs.
class EnglishWindowTexts : public testing::TestWithParam<LocaleCase> {
protected:
    // The locale is set before the test body so that every text-building call below runs under it.
    void SetUp() override { QLocale::setDefault(GetParam().locale); }
    // The screens' tests run under en_US.
    void TearDown() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

// One set of expected strings must hold under the C, US English and German locales alike. The scan
// is 21:30:45 UTC on 2025-03-01, and "now" is one day later, which is why "yesterday" appears.
TEST_P(EnglishWindowTexts, DatesListsAndNumbersReadTheSame) {
    const QDateTime scanned(QDate(2025, 3, 1), QTime(21, 30, 45), QTimeZone::utc());
    const QDateTime now = scanned.addDays(1);

    Redaction redaction;
    redaction.accountReplaced = true;
    redaction.devices = 2;
    redaction.files = 1;
    EXPECT_EQ(WhatsSentSheet::replacedSummary(redaction).toStdString(),
              "Replaced in this scan: your account name, 2 device names and 1 file name.");
    redaction.accountReplaced = false;
    redaction.devices = 0;
    // 1234 must come out without a group separator, even under German, whose number format would
    // otherwise group the digits.
    redaction.files = 1234;
    EXPECT_EQ(WhatsSentSheet::replacedSummary(redaction).toStdString(),
              "Replaced in this scan: 1234 file names.");

    // The tooltip must read in US English with a 12-hour clock under every locale.
    const ScanFreshness freshness(scanned, {}, std::nullopt, true, now);
    EXPECT_EQ(
        scanCardLook(freshness, nullptr, std::nullopt, Platform::forLinux()).toolTip.toStdString(),
        "Scanned Saturday, March 1, 2025 at 9:30 PM");

    ScanReport report;
    report.scanner = ScanReport::ScannerInfo{};
    report.scanner->startedAt = QStringLiteral("2025-03-01T21:30:45Z");
    EXPECT_EQ(lastScanText(std::nullopt, report, now).toStdString(),
              "Mar 1, 2025, 9:30 PM \u00b7 yesterday");
}

// The lambda names each instantiation by its case, for example
// "Locales/EnglishWindowTexts.DatesListsAndNumbersReadTheSame/German".
INSTANTIATE_TEST_SUITE_P(
    Locales, EnglishWindowTexts,
    testing::Values(LocaleCase{"C", QLocale::c()},
                    LocaleCase{"English", QLocale(QLocale::English, QLocale::UnitedStates)},
                    LocaleCase{"German", QLocale(QLocale::German, QLocale::Germany)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
