/*
 * Hides decoration from assistive tools. A factory, registered once with QAccessible, answers for
 * each widget the rule calls decorative with an interface that reports it invisible, unfocusable
 * and childless. It declines every other object, so Qt's own interfaces apply to them. A widget
 * counts as decorative through the property markDecorative sets, by being one of three painted
 * component classes, or by being a label with only a picture. markDecorative installs the factory
 * itself, so marking works even before install is called.
 */
#include "screens/components/Accessibility.h"

#include "screens/components/CircleIcon.h"
#include "screens/components/Meter.h"
#include "screens/components/RiskGlyph.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <mutex>

namespace qm::Accessibility {

namespace {

constexpr char kDecorative[] = "qmDecorative";

// Present for layout only: invisible to assistive tools, without children.
class Hidden : public QAccessibleWidget {
public:
    explicit Hidden(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.focusable = false;
        return state;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

// Returning null lets Qt use its other interfaces for the object; the cast holds because
// isDecorative accepts only widgets.
QAccessibleInterface* factory(const QString&, QObject* object) {
    if (!isDecorative(object))
        return nullptr;
    return new Hidden(static_cast<QWidget*>(object));
}

} // namespace

void install() {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(factory); });
}

void markDecorative(QWidget* widget) {
    install();
    widget->setProperty(kDecorative, true);
}

bool isDecorative(const QObject* object) {
    if (!object || !object->isWidgetType())
        return false;
    if (object->property(kDecorative).toBool())
        return true;
    if (qobject_cast<const RiskGlyph*>(object) || qobject_cast<const Meter*>(object) ||
        qobject_cast<const CircleIcon*>(object))
        return true;
    // A picture without words: its meaning is in the text beside it.
    if (const auto* label = qobject_cast<const QLabel*>(object))
        return label->text().isEmpty() && !label->pixmap().isNull() &&
               label->accessibleName().isEmpty();
    return false;
}

} // namespace qm::Accessibility
