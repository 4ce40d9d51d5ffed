/*
 * Lays out one tinted cell per risk group in a grid whose column count is fixed at construction.
 * Each cell holds the group's glyph, its title and one sentence. entries() supplies the four
 * groups in their fixed order and puts the platform's system name into the Protected sentence. The
 * constructor then places the cells row by row and records them in cells_ in that same order.
 */
#include "screens/home/GroupGuide.h"

#include "platform/Platform.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/RiskGlyph.h"
#include "screens/components/Theme.h"
#include "screens/panes/TintedCard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace qm {

// entries() is static, so the titles and texts can be read without building a widget. The order of
// this list is the order of the cells.
QList<GroupGuide::Entry> GroupGuide::entries(const Platform& platform) {
    return {
        {RiskGroup::UsuallySafe, QStringLiteral("Usually safe"),
         QStringLiteral("Caches, logs and build files that apps make for themselves. Deleted for "
                        "good when you clean.")},
        {RiskGroup::Redownload, QStringLiteral("Re-downloadable"),
         QStringLiteral("Things you can download again, like installers and AI models. Moved to "
                        "the Trash when you clean.")},
        {RiskGroup::YourData, QStringLiteral("Needs your judgment"),
         QStringLiteral("Could be your own files, like app data, backups and recordings. Moved "
                        "to the Trash, so you can put it back.")},
        {RiskGroup::Protected, QStringLiteral("Protected"),
         QStringLiteral("Space ") + platform.systemName +
             QStringLiteral(" and your apps need. Quillmoor doesn't clean these.")},
    };
}

GroupGuide::GroupGuide(int columns, const Platform& platform, QWidget* parent)
    : QWidget(parent), columns_(std::max(1, columns)), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(10);
    grid_->setVerticalSpacing(8);
    int index = 0;
    for (const Entry& entry : entries(platform)) {
        auto* cell = new TintedCard(Theme::secondaryText(), 0.06);
        cell->setRadius(10);
        // Each cell's object name is its title, so a cell can be looked up by the group's title.
        cell->setObjectName(entry.title);
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        // The glyph is top-aligned so it stays beside the title when the sentence wraps onto
        // several lines.
        row->addWidget(new RiskGlyph(entry.group, 24), 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(3);
        auto* title = new QLabel(entry.title);
        title->setTextFormat(Qt::PlainText);
        Theme::style(title, Theme::TextStyle::Body, QFont::DemiBold);
        auto* text = new ElidedLabel(entry.text);
        text->setMaxLines(0);
        text->setFont(Theme::font(Theme::TextStyle::Callout));
        text->setTextColour(Theme::secondaryText());
        column->addWidget(title);
        column->addWidget(text);
        column->addStretch(1);
        row->addLayout(column, 1);
        // Cells fill rows left to right. With 2 columns, indexes 0 to 3 go to (0,0), (0,1), (1,0)
        // and (1,1). With 1 column, they go down column 0 in rows 0 to 3. Aligning to the top
        // keeps a shorter cell from stretching to the height of its row.
        grid_->addWidget(cell, index / columns_, index % columns_, Qt::AlignTop);
        cells_.append(cell);
        ++index;
    }
    // Equal stretch on every column gives the columns equal shares of the spare width.
    for (int c = 0; c < columns_; ++c)
        grid_->setColumnStretch(c, 1);
}

} // namespace qm
