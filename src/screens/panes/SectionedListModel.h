#pragma once

#include "cleanup/RiskGroup.h"
#include "screens/components/Symbols.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace qm {

// A list of titled sections with item rows under each, for lists that may be
// long (picks, history entries): one model row per section title or item, no
// widget per row. Rows carry their own accessible text.
class SectionedListModel : public QAbstractListModel {
    Q_OBJECT

public:
    struct Item {
        QString id;
        QString title;
        QString detail;
        std::optional<RiskGroup> glyph; // the group badge before the title
        QString tag;                    // a short coloured word, may be empty
        QColor tagColour;
        QString label;    // a secondary caption, may be empty
        QString trailing; // the right-hand column (a size), may be empty
        bool hasButton = true;
        // A section's only line: the title in the secondary style, alone.
        bool note = false;
        // A symbol in its own colour in place of the group badge.
        std::optional<Symbols::Id> symbol = std::nullopt;
        QColor symbolColour = {};
        int detailLines = 1; // the detail wraps to this many lines, then is cut
        bool operator==(const Item&) const = default;
    };
    struct Section {
        QString title;
        QList<Item> items;
        QString trailing = {}; // figures at the header's trailing end, may be empty
        bool operator==(const Section&) const = default;
    };

    enum Role {
        IsSectionRole = Qt::UserRole + 1,
        IdRole,
        DetailRole,
        GlyphRole, // int of the RiskGroup case, or invalid
        TagRole,
        TagColourRole,
        LabelRole,
        TrailingRole,
        HasButtonRole,
        NoteRole,
        SymbolRole, // int of the Symbols::Id, or invalid
        SymbolColourRole,
        DetailLinesRole,
        SectionTrailingRole,
    };

    explicit SectionedListModel(QObject* parent = nullptr);

    // Sections without items are left out. Equal sections change nothing.
    void setSections(const QList<Section>& sections);
    const QList<Section>& sections() const { return sections_; }

    // The text read for an item row: the title, the tag, the label and the
    // trailing text, joined by ", ".
    static QString accessibleText(const Item& item);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool isSection(int row) const { return rows_.at(row).item < 0; }
    const Item& itemAt(int row) const;
    // The row of the item `id`, or -1.
    int rowOf(const QString& id) const;

private:
    struct RowRef {
        int section;
        int item; // -1: the section's title
    };
    QList<Section> sections_;
    QList<RowRef> rows_;
};

} // namespace qm
