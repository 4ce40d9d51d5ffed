#pragma once

#include "app/SidebarItem.h"
#include "screens/window/SidebarRows.h"

#include <QListView>
#include <QRect>
#include <QWidget>
#include <optional>
#include <vector>

class QStandardItemModel;

namespace qm {

class AppModel;
class PlanBox;
class Refresher;
class TessaryState;

// The sidebar list: rows move only between usable rows.
class SidebarList : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};

// The sidebar column: every screen the detail pane can show, in sections,
// with badges; its selection is the model's, both ways. The plan state is
// optional until the model carries one; without it no plan is ever shown.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    // Row data beyond the label.
    enum Role {
        KindRole = Qt::UserRole + 1, // RowKind
        SymbolRole,                  // Symbols::Id as int, or -1
        GlyphRole,                   // RiskGroup case as int, or -1
        BadgeRole,
        DimmedRole,
    };
    enum RowKind { HeaderRow, ItemRow, FooterRow };

    explicit SidebarView(AppModel& model, TessaryState* tessary = nullptr,
                         QWidget* parent = nullptr);

    // Where a row's label and badge go in a row rectangle: the badge gives
    // way before the label is cut, and a label cut still doesn't fit is
    // elided at its end.
    struct RowFit {
        QString label; // as drawn
        bool labelCut = false;
        bool badgeShown = false;
        QRect labelRect;
        QRectF badgeRect; // empty when not shown
    };
    static RowFit fitRow(const QRect& row, const QString& label, const QString& badge);
    // The width at which every row, with or without a plan, shows its whole
    // label beside the widest badge it can have.
    static int naturalWidth();

    SidebarList* list() const { return list_; }
    PlanBox* planBox() const { return planBox_; }
    // The list row of a destination, or -1.
    int rowOf(const SidebarItem& item) const;
    // The destination of a list row.
    std::optional<SidebarItem> itemAt(int row) const;
    // How often the rows were built anew (badges alone update in place).
    int rebuildCount() const { return rebuilds_; }
    void refreshNow();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void refresh();
    void rebuild(const QList<SidebarSection>& sections);
    // A row that cannot show all it says gives it in its tool tip.
    void updateToolTips();
    void showSelection();
    void userSelected();

    AppModel& model_;
    TessaryState* tessary_;
    Refresher* refresher_;
    SidebarList* list_;
    QStandardItemModel* rows_;
    PlanBox* planBox_ = nullptr;
    QWidget* planBoxHolder_ = nullptr;
    std::vector<std::optional<SidebarItem>> rowItems_;
    QStringList shape_; // what a rebuild is needed for: the rows' kinds and destinations
    bool applying_ = false;
    int rebuilds_ = 0;
};

} // namespace qm
