/*
 * Shows the way into a personal plan as a row of three widgets: a start button, a "writing" button
 * with a spinner and progress text, and a sentence shown when there is no plan server. The
 * constructor builds all three once. After that, only refresh() changes which are visible, their
 * texts and the row's size policy, reading everything from the model. The Refresher runs refresh()
 * at construction and again whenever scan progress or the plan writing state changes. Clicks only
 * call into the model: the start face calls writePlanTapped, and the writing face asks the plan
 * state to show the writing.
 */
#include "screens/plan/WritePlanButton.h"

#include "app/AppModel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Spinner.h"
#include "screens/components/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qm {

namespace {

// A push button whose label is its own row of widgets; it sizes itself to them.
class RowButton : public QPushButton {
public:
    explicit RowButton(QWidget* parent) : QPushButton(parent) {}

    // The layout's total hint includes the face's contents margins. Expanding it to the plain
    // push-button hint keeps the button at least as large as the style's own button size in each
    // dimension.
    QSize sizeHint() const override {
        return layout() ? layout()->totalSizeHint().expandedTo(QPushButton::sizeHint())
                        : QPushButton::sizeHint();
    }
    // The minimum equals the hint, so a narrow row cannot squeeze the spinner and the label.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// The widest the no-server sentence runs before it wraps.
constexpr int kNoServerWidth = 560;

} // namespace

WritePlanButton::WritePlanButton(AppModel& model, QString title, QWidget* parent)
    : QWidget(parent), model_(model), title_(std::move(title)),
      refresher_(new Refresher(this, [this] { refresh(); })) {
    // This is the starting policy for the server case: the row never grows past its hint and keeps
    // a fixed height. refresh() replaces it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // No margins and no spacing, so the visible faces sit edge to edge.
    row->setSpacing(0);

    // Plan titles may come with "&": doubled, it shows and makes no shortcut.
    start_ = new QPushButton(Theme::buttonTitle(QStringLiteral("\u2726 ") + title_), this);
    Theme::makeProminent(start_, Theme::accentPurple());
    // With auto-default off, focusing the button in a dialog does not make Return press it.
    start_->setAutoDefault(false);
    row->addWidget(start_);

    writing_ = new RowButton(this);
    writing_->setAutoDefault(false);
    auto* face = new QHBoxLayout(writing_);
    face->setContentsMargins(10, 3, 10, 3);
    face->setSpacing(6);
    spinner_ = new Spinner(14, writing_);
    // The spinner and the label ignore the mouse, so a click on either reaches the writing button
    // underneath.
    spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    face->addWidget(spinner_, 0, Qt::AlignVCenter);
    writingLabel_ = new QLabel(writing_);
    // Plain text, so the progress text is never read as markup.
    writingLabel_->setTextFormat(Qt::PlainText);
    writingLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    face->addWidget(writingLabel_, 0, Qt::AlignVCenter);
    row->addWidget(writing_);

    // A copy built without a plan server offers no plan and says why.
    noServer_ = new QLabel(TessaryAPI::Failure::noServer().message(), this);
    noServer_->setTextFormat(Qt::PlainText);
    noServer_->setWordWrap(true);
    Theme::style(noServer_, Theme::TextStyle::Callout, Theme::secondaryText());
    row->addWidget(noServer_);

    connect(start_, &QPushButton::clicked, this, [this] { model_.writePlanTapped(); });
    connect(writing_, &QPushButton::clicked, this,
            [this] { model_.tessary().setShowingWriting(true); });
    refresher_->watch(&model_, &AppModel::scanProgressChanged);
    refresher_->watch(&model_.tessary(), &TessaryState::writingChanged);
    refresh();
}

// Any count below 1, zero or negative, gives the opening sentence. For example, 0 gives "Writing
// your plan…" and 3 gives "Writing: 3 so far".
QString WritePlanButton::writingText(int actions) {
    if (actions < 1)
        return tr("Writing your plan\u2026");
    return QStringLiteral("Writing: ") + QString::number(actions) + QStringLiteral(" so far");
}

QString WritePlanButton::scanningToolTip() {
    return tr("You can write a plan once the scan is done.");
}

bool WritePlanButton::isShowingWriting() const {
    // This checks the widget's own hidden flag rather than isVisible, so the answer holds even
    // before the parent window is shown.
    return !writing_->isHidden();
}

bool WritePlanButton::isShowingNoServer() const {
    return !noServer_->isHidden();
}

// With the sentence shown, the width is the sentence's one-line advance plus 2, capped at
// kNoServerWidth. The height is what the label needs when wrapped at that width. For example, a
// 700-pixel sentence asks for 560 pixels wide and the height of its wrapped lines.
QSize WritePlanButton::sizeHint() const {
    if (noServer_->isHidden())
        return QWidget::sizeHint();
    const int width =
        qMin(noServer_->fontMetrics().horizontalAdvance(noServer_->text()) + 2, kNoServerWidth);
    return {width, noServer_->heightForWidth(width)};
}

void WritePlanButton::refresh() {
    // A value here means a plan is being written right now.
    const std::optional<TessaryState::Writing>& writing = model_.tessary().writing();
    const bool noServer = !model_.hasPlanServer();
    noServer_->setHidden(!noServer);
    // The sentence wraps where the row is narrow, and grows in height then.
    QSizePolicy policy(noServer ? QSizePolicy::Preferred : QSizePolicy::Maximum,
                       noServer ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    // Height-for-width is on only with the sentence, so the parent layout asks for the height at
    // the width it actually gives.
    policy.setHeightForWidth(noServer);
    setSizePolicy(policy);
    // This tells the parent layout that the policy and sizeHint() may have changed.
    updateGeometry();
    // The start face hides both when there is no server and while a plan is written.
    start_->setHidden(noServer || writing.has_value());
    writing_->setHidden(!writing.has_value());
    if (writing) {
        const QString text = writingText(writing->actions);
        writingLabel_->setText(text);
        writing_->setAccessibleName(text);
        // A longer count widens the row button's hint, so its own geometry is invalidated too.
        writing_->updateGeometry();
    }
    const bool scanning = model_.scanProgress().has_value();
    // During a scan the start face stays visible but disabled, with the tool tip giving the
    // reason. An empty string removes the tool tip again.
    start_->setEnabled(!scanning);
    start_->setToolTip(scanning ? scanningToolTip() : QString());
}

} // namespace qm
