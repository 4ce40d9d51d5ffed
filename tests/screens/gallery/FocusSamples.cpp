/*
 * Lists the focus samples, each a name paired with a function that builds a fresh, parentless
 * widget on every call, so whoever calls it owns and deletes the result. Buttons go through the
 * local helper and then the Theme styling calls, while check boxes, switches, the row and the
 * search field are set up by hand. Controls without a visible title get an accessible name, and
 * the row and the field copy theirs from the text they show.
 */
#include "FocusSamples.h"

#include "screens/components/Switch.h"
#include "screens/components/Theme.h"
#include "screens/panes/ClickableRow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::test {

namespace {

// Builds a button and hands it to Theme::makeProminent with the given colour; the parentless
// button goes to the caller.
QPushButton* prominent(const QString& title, const QColor& colour) {
    auto* button = new QPushButton(title);
    Theme::makeProminent(button, colour);
    return button;
}

} // namespace

QList<FocusSample> focusSamples() {
    return {
        {QStringLiteral("button"), [] { return new QPushButton(QStringLiteral("Select all")); }},
        {QStringLiteral("prominent button"),
         [] { return prominent(QStringLiteral("Clean all"), QColor()); }},
        {QStringLiteral("large prominent button"),
         [] {
             // The same prominent button as the sample above, with Theme::makeLarge applied on top
             // of it.
             QPushButton* button = prominent(QStringLiteral("Scan my computer"), QColor());
             Theme::makeLarge(button);
             return button;
         }},
        {QStringLiteral("red button"),
         [] { return prominent(QStringLiteral("Empty Trash"), Theme::red()); }},
        {QStringLiteral("purple button"),
         [] { return prominent(QStringLiteral("Write my plan"), Theme::accentPurple()); }},
        {QStringLiteral("plain button"),
         [] {
             auto* button = new QPushButton(QStringLiteral("Details"));
             Theme::makePlain(button);
             return button;
         }},
        {QStringLiteral("link button"),
         [] {
             auto* button = new QPushButton(QStringLiteral("Show progress"));
             Theme::makeLink(button);
             return button;
         }},
        {QStringLiteral("check box"),
         [] { return new QCheckBox(QStringLiteral("Ask me before each plan")); }},
        {QStringLiteral("check box without a title"),
         [] {
             // With no text of its own, the box's only name is the accessible one set below.
             auto* box = new QCheckBox;
             box->setAccessibleName(QStringLiteral("Pick"));
             return box;
         }},
        {QStringLiteral("ticked check box"),
         [] {
             auto* box = new QCheckBox(QStringLiteral("I understand"));
             box->setChecked(true);
             return box;
         }},
        {QStringLiteral("switch off"),
         [] {
             auto* control = new Switch;
             control->setAccessibleName(QStringLiteral("Replace personal file names"));
             return control;
         }},
        {QStringLiteral("switch on"),
         [] {
             auto* control = new Switch;
             control->setAccessibleName(QStringLiteral("Replace personal file names"));
             control->setChecked(true);
             return control;
         }},
        {QStringLiteral("clickable row"),
         [] {
             auto* row = new ClickableRow;
             row->setRestingFill(Theme::tint(Theme::primaryText(), 0.06), 6);
             auto* label = new QLabel(QStringLiteral("Usually safe"));
             // Plain text keeps the label from reading its title as rich text.
             label->setTextFormat(Qt::PlainText);
             row->addWidget(label, 1);
             // The row's accessible name is taken from the label, so both hold the same words.
             row->setAccessibleName(label->text());
             return row;
         }},
        {QStringLiteral("search field"),
         [] {
             auto* field = new QLineEdit;
             field->setPlaceholderText(QStringLiteral("Search folders and apps"));
             // The placeholder doubles as the accessible name, since an empty field shows no other
             // text.
             field->setAccessibleName(field->placeholderText());
             field->setMinimumWidth(220);
             return field;
         }},
    };
}

} // namespace qm::test
