#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QStackedLayout;
class QVBoxLayout;

namespace qm {

class EmptyStateView;
class PaneHeader;

// A list pane: the header over the body (the list, or an empty state when no
// row is left), the inspector column beside them, and an optional footer
// across the full width. The selected row's id is the pane's own state: a new
// pane has none and takes the first row's when it first shows; afterwards
// only the user moves it, so a row hidden by a search or gone from the model
// stays selected.
class ListPane : public QWidget {
    Q_OBJECT

public:
    explicit ListPane(QWidget* parent = nullptr);

    PaneHeader* header() const { return header_; }
    EmptyStateView* emptyState() const { return empty_; }

    // The list shown while rows exist (the pane owns it).
    void setList(QWidget* list);
    QWidget* list() const { return list_; }
    // Shows the list (true) or the empty state.
    void showList(bool rowsExist);
    bool isShowingList() const;

    // The inspector column (owned), kept between `minimum` and `maximum` wide.
    void setInspector(QWidget* inspector, int minimum, int ideal, int maximum);
    QWidget* inspector() const { return inspector_; }
    void setFooter(QWidget* footer);
    QWidget* footer() const { return footer_; }

    // Gives the first row's id when the pane first shows.
    void setFirstRow(std::function<std::optional<QString>()> firstRow);
    const std::optional<QString>& selectedID() const { return selectedID_; }
    void setSelectedID(const std::optional<QString>& id);

signals:
    void selectedIDChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    PaneHeader* header_;
    EmptyStateView* empty_;
    QStackedLayout* body_;
    QWidget* list_ = nullptr;
    QWidget* inspector_ = nullptr;
    QWidget* inspectorColumn_ = nullptr;
    QWidget* footer_ = nullptr;
    QHBoxLayout* columns_;
    QVBoxLayout* outer_;
    std::function<std::optional<QString>()> firstRow_;
    std::optional<QString> selectedID_;
    bool shownOnce_ = false;
};

} // namespace qm
