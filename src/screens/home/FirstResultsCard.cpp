/*
 * Builds the green card shown after the first scan: a check icon, a title, a sentence that says
 * where to start, a review button and a hide button. refresh() picks the sentence and the button
 * label by whether the plan holds any usually-safe bytes. The Refresher reruns refresh() whenever
 * the model's plan changes. Both buttons clear the model's first-results flag, and the review
 * button also selects a sidebar group.
 */
#include "screens/home/FirstResultsCard.h"

#include "app/AppModel.h"
#include "screens/components/Accessibility.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"
#include "support/ByteCount.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// A solid green circle with a white check: decoration only.
class DoneIcon : public QWidget {
public:
    // The size is fixed at 32 by 32 so that a 16-pixel check drawn at offset 8 sits in the centre,
    // with 8 pixels of green on every side.
    DoneIcon() {
        setFixedSize(32, 32);
        Accessibility::markDecorative(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::green());
        // The ellipse fills the whole widget rectangle, so its diameter is the fixed 32 pixels.
        painter.drawEllipse(QRectF(rect()));
        // The painter's paint ratio is passed to the pixmap, so the check is made for the device
        // the painter draws on.
        painter.drawPixmap(
            8, 8, Symbols::pixmap(Symbols::Id::Check, Qt::white, 16, Symbols::paintRatio(painter)));
    }
};

} // namespace

// The Refresher is built in the initializer list with refresh() as its callback, so it exists
// before the constructor body calls watch() at its end.
FirstResultsCard::FirstResultsCard(AppModel& model, QWidget* parent)
    : TintedCard(Theme::green(), 0.08, parent), model_(model),
      refresher_(new Refresher(this, [this] { refresh(); })) {
    setRadius(12);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    row->addWidget(new DoneIcon, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* title = new QLabel(tr("Your first scan is done"));
    title->setTextFormat(Qt::PlainText);
    Theme::style(title, Theme::TextStyle::Headline);
    sentence_ = new ElidedLabel;
    sentence_->setMaxLines(0);
    sentence_->setTextColour(Theme::secondaryText());
    column->addWidget(title);
    column->addWidget(sentence_);
    row->addLayout(column, 1);
    row->addSpacing(12);
    review_ = new QPushButton;
    Theme::makeProminent(review_);
    Theme::makeLarge(review_);
    row->addWidget(review_, 0, Qt::AlignVCenter);
    hide_ = new QPushButton;
    hide_->setIcon(Symbols::icon(Symbols::Id::Close, Theme::secondaryText()));
    Theme::makePlain(hide_);
    hide_->setToolTip(tr("Hide"));
    hide_->setAccessibleName(tr("Hide"));
    row->addWidget(hide_, 0, Qt::AlignVCenter);

    connect(review_, &QPushButton::clicked, this, [this] {
        // The target is chosen at click time with the same test that refresh() uses, so the button
        // goes where its label says. One usually-safe byte or more selects that group; zero
        // selects re-downloadable.
        const bool safe = model_.plan().bytesIn(RiskGroup::UsuallySafe) >= 1;
        // The setter runs only while the flag is set, so clicking when the flag is already false
        // does nothing to the model.
        if (model_.firstResultsNew())
            model_.setFirstResultsNew(false);
        model_.setSelection(
            SidebarItem::group(safe ? RiskGroup::UsuallySafe : RiskGroup::Redownload));
    });
    connect(hide_, &QPushButton::clicked, this, [this] {
        if (model_.firstResultsNew())
            model_.setFirstResultsNew(false);
    });
    // Watching planChanged keeps the text in step with the plan. The direct call fills the
    // sentence and the label now, because nothing has been emitted yet.
    refresher_->watch(&model_, &AppModel::planChanged);
    refresh();
}

void FirstResultsCard::refresh() {
    const std::int64_t safe = model_.plan().bytesIn(RiskGroup::UsuallySafe);
    // Example: a plan with 0 usually-safe bytes gets the re-downloadable sentence and label. Any
    // positive count gets a sentence with that count formatted as bytes.
    if (safe >= 1) {
        sentence_->setText(QStringLiteral("Start with the ") + formatByteCount(safe) +
                           QStringLiteral(" that's usually safe: caches and logs that apps make "
                                          "again."));
        review_->setText(tr("Review usually safe"));
    } else {
        sentence_->setText(tr("Nothing is usually safe to clean right now. Re-downloadable is "
                              "the next place to look."));
        review_->setText(tr("Review re-downloadable"));
    }
}

} // namespace qm
