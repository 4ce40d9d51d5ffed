// What assistive tools read of every gallery state: one walk of the
// accessible tree per state.
#include "Gallery.h"
#include "screens/components/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

using namespace qm;
using namespace qm::test;

namespace {

// Roles a user acts on, which assistive tools announce by name; roles outside this list are not
// checked for a name.
bool isControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
        return true;
    default:
        return false;
    }
}

QString describe(QAccessibleInterface* iface) {
    QObject* object = iface->object();
    // The role as a hex number, then the class and object name when the element has an object, so
    // a message points at one widget.
    QString text = QString::number(int(iface->role()), 16);
    if (object)
        text += QLatin1Char(' ') + QLatin1String(object->metaObject()->className()) +
                QLatin1Char(' ') + object->objectName();
    return text + QStringLiteral(" \"") + iface->text(QAccessible::Description) + QLatin1Char('"');
}

// The model index behind a cell of an item view.
QModelIndex indexOf(QAccessibleTableCellInterface* cell) {
    QAccessibleInterface* table = cell->table();
    auto* view = table ? qobject_cast<QAbstractItemView*>(table->object()) : nullptr;
    // A cell whose table isn't an item view, or has no model, gets an invalid index, whose flags
    // and data are empty, so neither row check applies to it.
    if (!view || !view->model())
        return {};
    // Built under the view's root index, so row and column map into the part of the model the view
    // shows.
    return view->model()->index(cell->rowIndex(), cell->columnIndex(), view->rootIndex());
}

// Walks what assistive tools reach: controls need a name, rows with a
// painted checkbox read what the box does to which row.
void walk(QAccessibleInterface* iface, QStringList& problems, int depth = 0) {
    // The depth cap ends the walk on a tree that loops back on itself or nests very deep.
    if (!iface || !iface->isValid() || depth > 60)
        return;
    // An invisible element and everything under it is out of reach of tools, so it is not checked.
    if (iface->state().invisible)
        return;
    // Trimmed, so a name made only of blanks counts as missing.
    const QString name = iface->text(QAccessible::Name).trimmed();
    if (isControl(iface->role()) && name.isEmpty())
        problems << QStringLiteral("control without a name: ") + describe(iface);
    if (iface->role() == QAccessible::ProgressBar && name.isEmpty())
        problems << QStringLiteral("progress bar without a label: ") + describe(iface);
    if (QAccessibleTableCellInterface* cell = iface->tableCellInterface()) {
        const QModelIndex index = indexOf(cell);
        const bool usable = index.flags().testFlag(Qt::ItemIsEnabled);
        if (usable && name.isEmpty())
            problems << QStringLiteral("row without a name: ") + describe(iface);
        // A row with a check state must begin with "Pick " or "Tick " so it says what the box does
        // to that row.
        if (index.data(Qt::CheckStateRole).isValid() && !name.startsWith(u"Pick ") &&
            !name.startsWith(u"Tick "))
            problems << QStringLiteral("checkbox row that doesn't say what it picks: \"") + name +
                            QLatin1Char('"');
    }
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), problems, depth + 1);
}

// The space bars are one element each that reads its label, with no parts
// of their own.
void checkBars(QWidget* root, QStringList& problems) {
    // findChildren goes through all levels, so bars nested inside other widgets are found too.
    for (QWidget* bar : root->findChildren<QWidget*>()) {
        // Matched by class name, so the bar classes need no header here.
        if (!bar->isVisible() || !(bar->inherits("qm::StorageBar") || bar->inherits("qm::MixBar")))
            continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
        const QString what = QLatin1String(bar->metaObject()->className());
        if (!iface || iface->state().invisible) {
            problems << QStringLiteral("bar that tools skip: ") + what;
            continue;
        }
        if (iface->childCount() != 0)
            problems << QStringLiteral("bar with parts of its own: ") + what;
        // The accessible name must equal the widget's own accessible name exactly, not just be
        // present.
        if (iface->text(QAccessible::Name) != bar->accessibleName())
            problems << QStringLiteral("bar that doesn't read its label: ") + what;
    }
}

// Pictures on screen (symbol and icon labels, glyphs, meters, circle
// icons) must be decoration that tools skip; so must anything inside them.
void checkDecoration(QWidget* widget, QStringList& problems) {
    // A hidden widget and its children are skipped, as tools don't see them.
    if (!widget->isVisible())
        return;
    const auto* label = qobject_cast<QLabel*>(widget);
    // A label counts as a picture only when it shows a pixmap and holds no text.
    const bool picture = (label && label->text().isEmpty() && !label->pixmap().isNull()) ||
                         widget->inherits("qm::RiskGlyph") || widget->inherits("qm::Meter") ||
                         widget->inherits("qm::CircleIcon");
    if (picture) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        // A picture with no accessible interface at all is counted as a problem too.
        if (!iface || !iface->state().invisible)
            problems << QStringLiteral("decoration that tools read: ") +
                            QLatin1String(widget->metaObject()->className()) + QLatin1Char(' ') +
                            widget->objectName();
        // Returns without visiting the picture's children; they are not checked one by one.
        return;
    }
    for (QObject* child : widget->children())
        if (child->isWidgetType())
            checkDecoration(static_cast<QWidget*>(child), problems);
}

// One case per gallery state.
class EveryGalleryState : public testing::TestWithParam<GalleryRow> {
protected:
    // The program installs the rule with its window; single components are
    // drawn here without one.
    static void SetUpTestSuite() { Accessibility::install(); }
};

TEST_P(EveryGalleryState, NamesItsControlsAndHidesItsDecoration) {
    GalleryContext context;
    const std::unique_ptr<QWidget> widget = showRow(GetParam(), context);
    ASSERT_NE(widget, nullptr);
    QStringList problems;
    walk(QAccessible::queryAccessibleInterface(widget.get()), problems);
    checkDecoration(widget.get(), problems);
    checkBars(widget.get(), problems);
    // The three checks can report the same element twice, so repeats are dropped before the
    // message is built.
    problems.removeDuplicates();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    widget->hide();
}

INSTANTIATE_TEST_SUITE_P(Accessibility, EveryGalleryState, testing::ValuesIn(galleryRows()),
                         [](const testing::TestParamInfo<GalleryRow>& info) {
                             return galleryCaseName(info.param.name);
                         });

} // namespace
