/*
 * Decides whether a headline written by the AI service may be shown. headlineFigures finds each
 * size and percentage in the text with two patterns and reads each number through headlineNumber.
 * headlineFiguresMatch compares those figures with the ones the program computes. checkedHeadline
 * collects the allowed figures from the disk, the scan report and the pre-selected actions. It
 * returns the plan's headline only when that headline is non-empty and every figure in it matches;
 * otherwise it builds one with fallbackHeadline. Both patterns are built once, on first use.
 */
#include "plan/HeadlineCheck.h"

#include "scanning/DiskSummary.h"
#include "support/ByteCount.h"
#include "support/Regex.h"
#include "support/Saturating.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace qm::HeadlineCheck {

namespace {

// Unicode-aware digits and blanks: a headline may use any script's digits or
// a no-break space before the unit. The unit ends where no letter, mark, digit
// or underscore of any script follows; a superscript ("900 GB¹") is a
// footnote mark after the unit, so the figure is still read.
const QRegularExpression& sizePattern() {
    // The number may repeat its separator groups ("1.234.567") and may have one blank before the
    // unit. The unit must be written in capitals. parseDecimal later drops a number written with
    // non-ASCII digits, so such a figure is not compared.
    static const QRegularExpression pattern = makeFixedRegex(
        QStringLiteral(R"((\d+(?:[.,]\d+)*)\s?(TB|GB|MB|KB)(?![\p{L}\p{M}\p{Nd}_]))"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& percentPattern() {
    // Unlike the size pattern, a percentage allows at most one separator group.
    static const QRegularExpression pattern = makeFixedRegex(
        QStringLiteral(R"((\d+(?:[.,]\d+)?)\s?%)"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Units are decimal. Anything that is not TB, GB or MB is treated as KB, which is the only other
// unit the pattern captures.
double unitFactor(QStringView unit) {
    if (unit == u"TB")
        return 1e12;
    if (unit == u"GB")
        return 1e9;
    if (unit == u"MB")
        return 1e6;
    return 1e3;
}

// Tolerance for a size: for an allowed 10 GB, 5 % gives 500 MB; for 1 GB, 5 % is only 50 MB, so
// the 60,000,000-byte floor applies instead.
constexpr double kSizeFloor = 60'000'000;
constexpr double kSizeShare = 0.05;
constexpr double kPercentPoints = 2;

bool sizeMatches(double size, std::int64_t allowed) {
    const auto figure = static_cast<double>(allowed);
    return std::abs(size - figure) <= std::max(kSizeShare * figure, kSizeFloor);
}

// Parses plain ASCII decimal text in the C locale; the whole text must be used.
std::optional<double> parseDecimal(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        // Rejecting non-ASCII first makes the toLatin1 conversion below exact.
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    const QByteArray ascii = text.toLatin1();
    double value = 0;
    const char* end = ascii.constData() + ascii.size();
    const auto [rest, error] = std::from_chars(ascii.constData(), end, value);
    // A partial parse is rejected; for example, "1.2.3" stops at its second dot.
    if (error != std::errc() || rest != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The sum of the actions' sizes (a missing size counts 0), and the part of it
// that goes to the Trash.
struct Sizes {
    std::int64_t all = 0;
    std::int64_t trash = 0;
};

// Trash and uninstall actions move files into the Trash, so their bytes are freed only once the
// Trash is emptied; that part is summed separately.
Sizes sizesOf(const QList<const AIAction*>& actions) {
    Sizes sizes;
    for (const AIAction* action : actions) {
        const std::int64_t bytes = action->bytes.value_or(0);
        sizes.all = saturatingAdd(sizes.all, bytes);
        const auto kind = action->operation.kind();
        if (kind == AIAction::Operation::Kind::Trash ||
            kind == AIAction::Operation::Kind::UninstallApp)
            sizes.trash = saturatingAdd(sizes.trash, bytes);
    }
    return sizes;
}

} // namespace

std::optional<double> headlineNumber(QStringView text) {
    QString number = text.toString();
    const bool hasComma = number.contains(u',');
    const bool hasDot = number.contains(u'.');
    // With both separators: "1.234,5" has its last dot before its last comma, so dots go and the
    // comma becomes a dot, giving 1234.5. "1,234.5" only loses its commas.
    if (hasComma && hasDot) {
        if (number.lastIndexOf(u'.') < number.lastIndexOf(u',')) {
            number.remove(u'.');
            number.replace(u',', u'.');
        } else {
            number.remove(u',');
        }
    } else if (hasComma || hasDot) {
        const QChar separator = hasComma ? u',' : u'.';
        const QStringList pieces = number.split(separator, Qt::SkipEmptyParts);
        // A single three-digit group counts as thousands, so "1,500" reads as 1500 and "2,5" reads
        // as 2.5.
        const bool groupsThousands =
            pieces.size() >= 2 &&
            std::all_of(pieces.cbegin() + 1, pieces.cend(),
                        [](const QString& piece) { return piece.size() == 3; });
        if (groupsThousands)
            number = pieces.join(QString());
        else
            number.replace(separator, u'.');
    }
    return parseDecimal(number);
}

Figures headlineFigures(const QString& headline) {
    Figures figures;
    for (auto it = sizePattern().globalMatch(headline); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (const std::optional<double> number = headlineNumber(match.capturedView(1)))
            figures.sizes.push_back(*number * unitFactor(match.capturedView(2)));
    }
    for (auto it = percentPattern().globalMatch(headline); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (const std::optional<double> number = headlineNumber(match.capturedView(1)))
            figures.percentages.push_back(*number);
    }
    return figures;
}

bool headlineFiguresMatch(const QString& headline, const std::vector<std::int64_t>& allowedBytes,
                          const std::vector<double>& allowedPercentages) {
    const Figures figures = headlineFigures(headline);
    std::vector<std::int64_t> kept;
    // Zero and negative figures are dropped; otherwise a zero would let any size up to 60 MB
    // match.
    std::copy_if(allowedBytes.cbegin(), allowedBytes.cend(), std::back_inserter(kept),
                 [](std::int64_t figure) { return figure > 0; });
    for (const double size : figures.sizes) {
        if (std::none_of(kept.cbegin(), kept.cend(),
                         [&](std::int64_t allowed) { return sizeMatches(size, allowed); }))
            return false;
    }
    // Percentages are not filtered, so the used share of 0 that a zero total gives is still
    // allowed.
    for (const double percent : figures.percentages) {
        if (std::none_of(
                allowedPercentages.cbegin(), allowedPercentages.cend(),
                [&](double allowed) { return std::abs(percent - allowed) <= kPercentPoints; }))
            return false;
    }
    return true;
}

QString fallbackHeadline(std::int64_t total, std::int64_t free, std::int64_t oneClickBytes,
                         std::int64_t oneClickTrashBytes) {
    double percent = 0;
    if (total >= 1) {
        // Used space is clamped at 0 when free exceeds total. For example, total 500 GB with 125
        // GB free gives 375 GB used, which is 75 %.
        const std::int64_t used = std::max<std::int64_t>(saturatingSub(total, free), 0);
        percent = std::round(static_cast<double>(used) / static_cast<double>(total) * 100);
    }
    // Printed from the double: a share of absurd figures may not fit an integer.
    QString text = QStringLiteral("Your disk is ") + QString::number(percent, 'f', 0) +
                   QStringLiteral("% full (") + formatByteCount(free) + QStringLiteral(" free).");
    // With nothing one-click, the text asks the user to choose instead of naming a size.
    if (oneClickBytes < 1)
        return text +
               QStringLiteral(
                   " Nothing is ticked for the one-click clean yet; look through your plan to "
                   "choose.");
    text += QStringLiteral(" The one-click clean frees ") + formatByteCount(oneClickBytes);
    if (oneClickTrashBytes >= 1)
        text += QStringLiteral(", ") + formatByteCount(oneClickTrashBytes) +
                QStringLiteral(" of it once you empty the Trash");
    return text + QLatin1Char('.');
}

QString checkedHeadline(const AIPlan& plan, std::int64_t total, std::int64_t free,
                        const ScanReport* report, const QString& home, const Platform& platform) {
    QList<const AIAction*> preselected;
    QList<const AIAction*> oneClick;
    for (const AIAction& action : plan.actions) {
        if (!action.preselected)
            continue;
        // Every ticked action counts as pre-selected; only those whose item exists and is not
        // manual count as one-click.
        preselected << &action;
        // An item that needs the password still goes in one click.
        const std::optional<CleanupItem> item = action.cleanupItem(home, platform);
        if (item && !item->disposal.isManual())
            oneClick << &action;
    }
    const Sizes oneClickSizes = sizesOf(oneClick);
    const Sizes preselectedSizes = sizesOf(preselected);
    const std::int64_t used = std::max<std::int64_t>(saturatingSub(total, free), 0);

    // A headline may quote the disk's figures, or the whole of either sum, its Trash part or the
    // rest.
    std::vector<std::int64_t> allowedBytes{
        total,
        free,
        used,
        oneClickSizes.all,
        oneClickSizes.trash,
        saturatingSub(oneClickSizes.all, oneClickSizes.trash),
        preselectedSizes.all,
        preselectedSizes.trash,
        saturatingSub(preselectedSizes.all, preselectedSizes.trash),
    };
    std::vector<double> allowedPercentages{
        total > 0 ? static_cast<double>(used) / static_cast<double>(total) * 100 : 0};
    if (report && report->disk) {
        const ScanReport::Disk& disk = *report->disk;
        for (const auto& figure :
             {disk.totalBytes, disk.usedBytes, disk.freeBytes, disk.containerUsedBytes,
              disk.purgeableBytesEstimate, disk.systemVolumeUsedBytes}) {
            // Only the report's figures that are present are added; they may differ from the
            // summary's total and free.
            if (figure)
                allowedBytes.push_back(*figure);
        }
        if (disk.totalBytes && *disk.totalBytes > 0 && disk.usedBytes)
            allowedPercentages.push_back(static_cast<double>(*disk.usedBytes) /
                                         static_cast<double>(*disk.totalBytes) * 100);
    }

    // An empty headline always gets the program's own text.
    if (!plan.headline.isEmpty() &&
        headlineFiguresMatch(plan.headline, allowedBytes, allowedPercentages))
        return plan.headline;
    return fallbackHeadline(total, free, oneClickSizes.all, oneClickSizes.trash);
}

QString checkedHeadline(const AIPlan& plan, const ScanReport* report, const Platform& platform,
                        const QString& home) {
    // Total and free come from the disk summary for this report and home.
    const DiskSummary summary = DiskSummary::make(report, platform, std::nullopt, home);
    return checkedHeadline(plan, summary.total, summary.free, report, home, platform);
}

} // namespace qm::HeadlineCheck
