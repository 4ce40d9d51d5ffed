#pragma once

#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class QStackedLayout;

namespace qm {

class AppModel;
class ElidedLabel;
class EmptyStateView;
class EmptyTrashButton;
class PaneHeader;
class Refresher;
class ScanCard;
class SectionedListDelegate;
class SectionedListModel;
class TintedCard;
struct CleanupRecord;

// Every recorded cleanup, newest first: one section per record with its
// date and figures, one row per entry saying what happened to it. Above the
// list, after a cleanup that moved things to the Trash, a banner that offers
// to open or empty it. The screen only reads the model.
class HistoryView : public QWidget {
    Q_OBJECT

public:
    explicit HistoryView(AppModel& model, QWidget* parent = nullptr);

    // For hosts and tests.
    bool isShowingPlaceholder() const;
    bool isBannerShown() const;
    bool isScanCardShown() const;
    QString bannerText() const;
    QPushButton* openTrashButton() const { return openTrash_; }
    EmptyTrashButton* emptyTrashButton() const { return emptyTrash_; }
    EmptyStateView* placeholder() const { return placeholder_; }
    // Shown while a scan runs or the scan on screen is stale.
    ScanCard* scanCard() const { return scanCard_; }
    QListView* list() const { return list_; }
    SectionedListModel* rows() const { return rows_; }
    Refresher* refresher() const { return refresher_; }

private:
    void refresh();
    void refreshSections();

    AppModel& model_;
    Refresher* refresher_;
    QStackedLayout* pages_;
    EmptyStateView* placeholder_;
    QWidget* content_;
    PaneHeader* header_;
    QWidget* bannerBox_;
    ElidedLabel* bannerText_;
    QPushButton* openTrash_;
    EmptyTrashButton* emptyTrash_;
    QWidget* scanCardBox_;
    ScanCard* scanCard_;
    QListView* list_;
    SectionedListModel* rows_;
    SectionedListDelegate* delegate_;
};

} // namespace qm
