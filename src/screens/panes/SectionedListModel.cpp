/*
 * Flattens titled sections into one flat Qt list model. setSections drops sections with no items,
 * then rebuilds rows_ inside a model reset: one RowRef per section title (item -1), followed by
 * one per item of that section. data, itemAt, isSection and rowOf all turn a row into a place in
 * sections_ through rows_, so the two lists must only change together. Title rows answer the
 * display, accessible, section and section-trailing roles, and item rows answer the item roles.
 */
#include "screens/panes/SectionedListModel.h"

#include <QStringList>

namespace qm {

SectionedListModel::SectionedListModel(QObject* parent) : QAbstractListModel(parent) {}

void SectionedListModel::setSections(const QList<Section>& sections) {
    QList<Section> kept;
    for (const Section& section : sections)
        if (!section.items.isEmpty())
            kept.append(section);
    // The filtered list is what gets compared, so handing in the same sections again, or ones that
    // differ only by empty sections, costs no model reset.
    if (kept == sections_)
        return;
    beginResetModel();
    sections_ = std::move(kept);
    rows_.clear();
    // Two sections with 2 and 1 items give rows {0,-1}, {0,0}, {0,1}, {1,-1}, {1,0}: five rows,
    // with the titles at rows 0 and 3.
    for (int s = 0; s < sections_.size(); ++s) {
        rows_.append({s, -1});
        for (int i = 0; i < sections_.at(s).items.size(); ++i)
            rows_.append({s, i});
    }
    endResetModel();
}

QString SectionedListModel::accessibleText(const Item& item) {
    QStringList parts{item.title};
    // Empty parts are skipped, so no ", , " appears. Title "Cache", an empty tag, label "Logs" and
    // trailing "2 MB" read as "Cache, Logs, 2 MB".
    for (const QString& part : {item.tag, item.label, item.trailing})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(", "));
}

// Precondition: row is in range and is not a title row. A title row's item is -1, which is no
// index into items.
const SectionedListModel::Item& SectionedListModel::itemAt(int row) const {
    const RowRef& ref = rows_.at(row);
    return sections_.at(ref.section).items.at(ref.item);
}

// Linear scan over every row. If ids repeat, the first matching item wins.
int SectionedListModel::rowOf(const QString& id) const {
    for (int row = 0; row < rows_.size(); ++row)
        if (!isSection(row) && itemAt(row).id == id)
            return row;
    return -1;
}

int SectionedListModel::rowCount(const QModelIndex& parent) const {
    // A flat list, so only the invalid root has rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant SectionedListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const int row = index.row();
    if (isSection(row)) {
        const Section& section = sections_.at(rows_.at(row).section);
        switch (role) {
        case Qt::DisplayRole:
            return section.title;
        case Qt::AccessibleTextRole:
            return section.trailing.isEmpty()
                       ? section.title
                       : section.title + QStringLiteral(", ") + section.trailing;
        case IsSectionRole:
            return true;
        case SectionTrailingRole:
            return section.trailing;
        default:
            return {};
        }
    }
    const Item& item = itemAt(row);
    switch (role) {
    case Qt::DisplayRole:
        return item.title;
    case Qt::AccessibleTextRole:
        return accessibleText(item);
    case IsSectionRole:
        return false;
    case IdRole:
        return item.id;
    case DetailRole:
        return item.detail;
    case GlyphRole:
        // An absent optional becomes an invalid QVariant, so a view can tell "none" from case 0.
        return item.glyph ? QVariant(int(RiskGroup::Case(*item.glyph))) : QVariant();
    case TagRole:
        return item.tag;
    case TagColourRole:
        return item.tagColour;
    case LabelRole:
        return item.label;
    case TrailingRole:
        return item.trailing;
    case HasButtonRole:
        // An item marked as a note never reports a button, whatever hasButton says.
        return item.hasButton && !item.note;
    case NoteRole:
        return item.note;
    case SymbolRole:
        return item.symbol ? QVariant(int(*item.symbol)) : QVariant();
    case SymbolColourRole:
        return item.symbolColour;
    case DetailLinesRole:
        return item.detailLines;
    default:
        return {};
    }
}

Qt::ItemFlags SectionedListModel::flags(const QModelIndex& index) const {
    // No selection: rows are read, and act only through their button.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

} // namespace qm
