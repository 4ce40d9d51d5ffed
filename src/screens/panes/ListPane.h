#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QHBoxLayout;
class QListView;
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
    // How the rows of a list made by `makeList` map to ids and back (-1: the
    // id is not shown).
    struct RowIds {
        std::function<QString(int row)> idAt;
        std::function<int(const QString& id)> rowOf;
    };

    explicit ListPane(QWidget* parent = nullptr);

    PaneHeader* header() const { return header_; }
    EmptyStateView* emptyState() const { return empty_; }

    // The list shown while rows exist (the pane owns it).
    void setList(QWidget* list);
    QWidget* list() const { return list_; }
    // Makes the list of `rows` painted by `delegate` and sets it: rows of
    // one height, scrolled by the pixel, no frame, nothing selected.
    QListView* makeList(QAbstractItemModel* rows, QAbstractItemDelegate* delegate);
    // The same with one row selected at a time: the list's current row and
    // the selected id follow each other, the list following silently.
    QListView* makeList(QAbstractItemModel* rows, QAbstractItemDelegate* delegate, RowIds ids);
    // Space on that list's current row calls `toggle` with the row.
    void setSpaceToggle(std::function<void(int row)> toggle);
    // Shows the list (true) or the empty state.
    void showList(bool rowsExist);
    bool isShowingList() const;
    // What the empty state says when no row is left: "No matches" while a
    // search is typed, else `nothingTitle` and `nothingText` with `button`
    // (the owner's, may be null) under them.
    void setNothingLeft(const QString& nothingTitle, const QString& nothingText,
                        QWidget* button = nullptr);
    // Only the two texts, the button kept; shown at the next showRows.
    void setNothingTexts(const QString& nothingTitle, const QString& nothingText);
    void showRows(bool rowsExist, bool searching);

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSelection();

    PaneHeader* header_;
    EmptyStateView* empty_;
    QStackedLayout* body_;
    QWidget* list_ = nullptr;
    QListView* rowsList_ = nullptr;
    RowIds ids_;
    std::function<void(int row)> toggle_;
    bool restoring_ = false;
    QString nothingTitle_;
    QString nothingText_;
    QWidget* nothingButton_ = nullptr;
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
