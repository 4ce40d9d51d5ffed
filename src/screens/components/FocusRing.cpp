#include "screens/components/FocusRing.h"

#include "screens/components/Accessibility.h"
#include "screens/components/Theme.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>

namespace qm {

namespace {

constexpr int kMargin = FocusRing::kWidth + FocusRing::kGap;
constexpr qreal kLeast = 3.0;

QColor opaque(QColor colour) {
    colour.setAlpha(255);
    return colour;
}

// A scroll area's viewport clips what it holds: a ring stops there.
bool isViewport(const QWidget* widget) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget;
}

// The focus came from the keyboard: a key that moves it, or the program
// moving it in a window the keyboard has already been used in. A click, or a
// window's first focus, shows none, as the desktop's styles do.
bool byKeyboard(const QWidget* widget, Qt::FocusReason reason) {
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    case Qt::MouseFocusReason:
        return false;
    default:
        return widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
    }
}

// A splitter takes every child widget for a pane of its own: a ring never
// goes in one.
bool isSplitter(const QWidget* widget) {
    return qobject_cast<const QSplitter*>(widget) != nullptr;
}

// A ring may sit in the parent of `holder`, for more room.
bool mayClimb(const QWidget* holder) {
    return !holder->isWindow() && !isViewport(holder) && holder->parentWidget() &&
           !isSplitter(holder->parentWidget());
}

// Follows the focus of the whole program and keeps one ring on it.
class Tracker : public QObject {
public:
    explicit Tracker(QObject* parent) : QObject(parent) {}

    QPointer<FocusRing> ring;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        if (!watched->isWidgetType())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::FocusOut) {
            // Focus that leaves with the window or for a menu comes back to
            // the same control.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && ring &&
                ring->control() == widget)
                delete ring;
            return false;
        }
        if (ring && ring->control() == widget)
            return false;
        delete ring;
        if (byKeyboard(widget, reason) && FocusRing::marks(widget))
            ring = new FocusRing(widget);
        return false;
    }
};

Tracker* tracker = nullptr;

} // namespace

FocusRing::FocusRing(QWidget* control) : control_(control) {
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    Accessibility::markDecorative(this);

    // The nearest ancestor that holds the whole ring, short of a window, a
    // scrolled viewport or a splitter, so no edge of it is cut away.
    QWidget* holder = control->parentWidget();
    QRect ring = control->geometry().adjusted(-kMargin, -kMargin, kMargin, kMargin);
    while (!holder->rect().contains(ring) && mayClimb(holder)) {
        watched_ << holder;
        ring.translate(holder->pos());
        holder = holder->parentWidget();
    }
    setParent(holder);
    watched_ << control;
    connect(control, &QObject::destroyed, this, &QWidget::hide);
    for (const QPointer<QWidget>& widget : std::as_const(watched_))
        widget->installEventFilter(this);
    follow();
}

void FocusRing::follow() {
    if (!control_ || !parentWidget() || !control_->isVisibleTo(parentWidget()) ||
        !control_->isEnabled()) {
        hide();
        return;
    }
    const QPoint origin = control_->mapTo(parentWidget(), QPoint(0, 0));
    setGeometry(QRect(origin, control_->size()).adjusted(-kMargin, -kMargin, kMargin, kMargin));
    raise();
    show();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::EnabledChange:
        follow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    if (!control_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = rect();
    const QRectF inner = outer.adjusted(kWidth, kWidth, -kWidth, -kWidth);
    // Small corners keep the band whole where it turns.
    const qreal radius = qMin(4.0, outer.height() / 2);
    QPainterPath band;
    band.setFillRule(Qt::OddEvenFill);
    band.addRoundedRect(outer, radius, radius);
    band.addRoundedRect(inner, qMax(0.0, radius - kWidth), qMax(0.0, radius - kWidth));
    painter.fillPath(band, colourOn(backgroundOf(control_)));
}

QColor FocusRing::colourOn(const QColor& background) {
    const QColor behind = opaque(background);
    for (const QColor& candidate : {opaque(Theme::accent()), opaque(Theme::primaryText())}) {
        if (Theme::contrast(candidate, behind) >= kLeast)
            return candidate;
    }
    return Theme::contrast(Qt::black, behind) >= Theme::contrast(Qt::white, behind)
               ? QColor(Qt::black)
               : QColor(Qt::white);
}

QColor FocusRing::backgroundOf(const QWidget* control) {
    // A tinted card lies over its own background: what shows is the mix.
    QList<QColor> fills;
    QColor base = QApplication::palette().color(QPalette::Window);
    for (const QWidget* widget = control->parentWidget(); widget; widget = widget->parentWidget()) {
        const QVariant painted = widget->property(kPaintedFill);
        if (painted.isValid())
            fills.prepend(painted.value<QColor>());
        if (widget->autoFillBackground() || widget->isWindow() || isViewport(widget)) {
            base = widget->palette().color(widget->backgroundRole());
            break;
        }
    }
    QColor shown = opaque(base);
    for (const QColor& fill : std::as_const(fills))
        shown = over(fill, shown);
    return shown;
}

QColor FocusRing::over(const QColor& top, const QColor& below) {
    const float a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + below.redF() * (1 - a),
                            top.greenF() * a + below.greenF() * (1 - a),
                            top.blueF() * a + below.blueF() * (1 - a));
}

bool FocusRing::marks(const QWidget* widget) {
    if (!widget || widget->isWindow() || !(widget->focusPolicy() & Qt::TabFocus) ||
        isSplitter(widget->parentWidget()))
        return false;
    if (qobject_cast<const QAbstractScrollArea*>(widget))
        return false;
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(up))
            return false;
    }
    return true;
}

void FocusRing::install() {
    if (tracker)
        return;
    tracker = new Tracker(qApp);
    qApp->installEventFilter(tracker);
    QObject::connect(tracker, &QObject::destroyed, [] { tracker = nullptr; });
}

FocusRing* FocusRing::current() {
    return tracker ? tracker->ring.data() : nullptr;
}

} // namespace qm
