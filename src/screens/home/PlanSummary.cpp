/*
 * Shows what is left in the plan as one clickable row per plan group, in allCases order, each with
 * a risk glyph, the group's label, a one-line status, a meter and a byte size; clicking a row
 * selects that group in the sidebar. The lists rows_, lines_, meters_ and sizes_ are filled in the
 * same loop, so index i in each belongs to the i-th group, which refresh relies on. refresh, run
 * on plan and tick changes, hides everything without a plan and otherwise rewrites each row's
 * line, meter and size. A NextPlanRow follows under its own heading.
 */
#include "screens/home/PlanSummary.h"

#include "app/AppModel.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/Meter.h"
#include "screens/components/Refresher.h"
#include "screens/components/RiskGlyph.h"
#include "screens/components/RowPainting.h"
#include "screens/components/Theme.h"
#include "screens/home/NextPlanRow.h"
#include "screens/panes/ClickableRow.h"
#include "screens/panes/SectionTitle.h"
#include "screens/plan/PlanTexts.h"
#include "support/ByteCount.h"
#include "support/TextList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace qm {

namespace {

// A summary row: the whole row is the button, on a faint rounded ground.
class SummaryRow : public ClickableRow {
public:
    explicit SummaryRow(QWidget* parent) : ClickableRow(parent) {
        setRestingFill(Theme::tint(Theme::secondaryText(), 0.05), 8);
    }
};

// The titles of the first two actions, joined as a list.
QString firstTitles(const QList<AIAction>& actions) {
    // Takes at most the first two actions, fewer when the list is shorter, each title flattened to
    // one line.
    QStringList titles;
    for (qsizetype i = 0; i < actions.size() && i < 2; ++i)
        titles << oneLine(actions[i].title);
    return listText(titles);
}

QWidget* sectionTitle(const QString& title, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    // The top margin adds room above each heading beyond the column's spacing.
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(new SectionTitle(title, box));
    return box;
}

} // namespace

PlanSummary::PlanSummary(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), refresher_(new Refresher(this, [this] { refresh(); })) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget(this);
    outer->addWidget(content_);

    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(sectionTitle(tr("Your plan: what's left"), content_));

    auto* rows = new QVBoxLayout;
    rows->setSpacing(6);
    for (PlanGroup group : PlanGroup::allCases()) {
        auto* row = new SummaryRow(content_);
        row->rowLayout()->setContentsMargins(12, 8, 12, 8);
        row->rowLayout()->setSpacing(12);
        // The group's risk band picks both the glyph and the meter's colour.
        const RiskGroup risk = group.riskGroup();
        row->addWidget(new RiskGlyph(risk, 22));

        auto* texts = new QWidget;
        auto* lines = new QVBoxLayout(texts);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        const QString label = PlanTexts::groupLabel(group);
        auto* title = new QLabel(label, texts);
        title->setTextFormat(Qt::PlainText);
        Theme::style(title, Theme::TextStyle::Body, QFont::Medium);
        lines->addWidget(title);
        auto* line = new ElidedLabel(texts);
        line->setMaxLines(1);
        line->setFont(Theme::font(Theme::TextStyle::Caption));
        line->setTextColour(Theme::secondaryText());
        lines->addWidget(line);
        row->addWidget(texts, 1);

        // Meters start empty and get their fraction in refresh.
        auto* meter = new Meter(0, Theme::riskColor(risk));
        row->addWidget(meter);
        auto* size = new QLabel;
        size->setTextFormat(Qt::PlainText);
        size->setFont(Theme::monospaced(Theme::TextStyle::Body));
        // A fixed width keeps the sizes right-aligned in one column across all rows.
        size->setFixedWidth(80);
        size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(size);
        row->setAccessibleName(label);

        // The group is captured by value, so each row's handler selects its own group.
        connect(row, &QAbstractButton::clicked, this, [this, group] {
            const SidebarItem target = SidebarItem::planGroup(group);
            if (model_.selection() != target)
                model_.setSelection(target);
        });
        rows->addWidget(row);
        rows_.append(row);
        lines_.append(line);
        meters_.append(meter);
        sizes_.append(size);
    }
    column->addLayout(rows);

    column->addWidget(sectionTitle(tr("Keeping it clean"), content_));
    next_ = new NextPlanRow(model_, content_);
    column->addWidget(next_);

    refresher_->watch(&model_.tessary(), &TessaryState::planChanged);
    refresher_->watch(&model_.tessary(), &TessaryState::ticksChanged);
    refresh();
}

QString PlanSummary::groupLine(PlanGroup group, const AIPlan& plan, const QSet<QString>& ticks,
                               const Platform& platform) {
    if (group == PlanGroup::Keep)
        return PlanTexts::groupExplanation(PlanGroup::Keep, platform);
    const QList<AIAction> actions = plan.actionsIn(group);
    if (actions.isEmpty())
        return tr("Nothing left here.");
    if (group == PlanGroup::Medium || group == PlanGroup::High)
        return QString::number(actions.size()) + QStringLiteral(" to decide, such as ") +
               firstTitles(actions);
    const auto ticked = std::count_if(actions.begin(), actions.end(), [&](const AIAction& action) {
        return ticks.contains(action.id);
    });
    return QString::number(ticked) + QStringLiteral(" of ") + QString::number(actions.size()) +
           QStringLiteral(" ticked, such as ") + firstTitles(actions);
}

std::int64_t PlanSummary::summaryScale(const AIPlan& plan) {
    // The largest group's bytes become the scale, so that group's meter is full. A largest of 0 or
    // 1 yields 1, so the divisor in refresh is never zero; with groups of 400 and 100 bytes the
    // meters read 1.0 and 0.25.
    std::int64_t largest = 0;
    for (PlanGroup group : PlanGroup::allCases())
        largest = std::max(largest, plan.bytesIn(group));
    return largest < 2 ? 1 : largest;
}

void PlanSummary::refresh() {
    const std::optional<AIPlan>& plan = model_.tessary().plan();
    content_->setVisible(plan.has_value());
    if (!plan)
        return;
    const double scale = static_cast<double>(summaryScale(*plan));
    // Indexing allCases by the row index works because the constructor built one row per group in
    // that same order.
    const auto groups = PlanGroup::allCases();
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const PlanGroup group = groups[std::size_t(i)];
        const std::int64_t bytes = plan->bytesIn(group);
        lines_[i]->setText(groupLine(group, *plan, model_.tessary().ticks(), model_.platform()));
        meters_[i]->setFraction(static_cast<double>(bytes) / scale);
        sizes_[i]->setText(formatByteCount(bytes));
    }
}

} // namespace qm
