#pragma once

#include "plan/AIPlan.h"
#include "platform/Platform.h"
#include "scanning/ScanReport.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

namespace qm {

// A plan's headline is written by the AI service and may state sizes and
// percentages. It is shown only when every figure in it is close to one the
// program knows itself (the disk's figures, the sizes of the pre-selected
// actions); otherwise the program shows a headline of its own.
namespace HeadlineCheck {

// The figures a headline states, in the order they appear.
struct Figures {
    std::vector<double> sizes; // in bytes
    std::vector<double> percentages;
    bool operator==(const Figures&) const = default;
};

// The headline to show for `plan`: its own when every figure in it is near an
// allowed one, else the program's. `total` and `free` are the disk's figures
// of the current summary, `report` the current scan (null when none) and
// `home` its home folder; `platform` judges the actions' paths. Sums saturate,
// so absurd figures never overflow. Never fails.
QString checkedHeadline(const AIPlan& plan, std::int64_t total, std::int64_t free,
                        const ScanReport* report, const QString& home, const Platform& platform);

// The same with the disk's total and free space from the disk summary of
// `report` about `home`.
QString checkedHeadline(const AIPlan& plan, const ScanReport* report, const Platform& platform,
                        const QString& home);

// Whether every size in `headline` lies within max(5 %, 60,000,000 bytes) of
// an allowed byte figure above 0, and every percentage within 2 points of an
// allowed percentage. A headline without figures always passes.
bool headlineFiguresMatch(const QString& headline, const std::vector<std::int64_t>& allowedBytes,
                          const std::vector<double>& allowedPercentages);

// The sizes (decimal units TB, GB, MB, KB, written in capitals) and the
// percentages of `headline`. A number that can't be read is left out.
Figures headlineFigures(const QString& headline);

// One number of a headline, "1,234.5", "1.234,5", "2,5" or "12.500": where both
// separators appear the last one is the decimal mark; a lone kind separates
// thousands when every group after the first has three digits. Nothing when
// the text is not such a number.
std::optional<double> headlineNumber(QStringView text);

// "Your disk is N% full (X free)." followed by what the one-click clean frees.
QString fallbackHeadline(std::int64_t total, std::int64_t free, std::int64_t oneClickBytes,
                         std::int64_t oneClickTrashBytes);

} // namespace HeadlineCheck

} // namespace qm
