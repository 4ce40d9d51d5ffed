/*
 * Shows a section title upper-cased in semibold caption style and secondary colour, while its
 * accessible name keeps the title's own case.
 */
#include "screens/panes/SectionTitle.h"

#include "screens/components/Theme.h"

namespace qm {

SectionTitle::SectionTitle(const QString& title, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    Theme::style(this, Theme::TextStyle::Caption, QFont::DemiBold, Theme::secondaryText());
    setTitle(title);
}

void SectionTitle::setTitle(const QString& title) {
    setText(title.toUpper());
    setAccessibleName(title);
}

} // namespace qm
