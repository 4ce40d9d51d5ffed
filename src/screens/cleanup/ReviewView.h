#pragma once

#include "cleanup/CleanupItem.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QListView;
class QPushButton;
class QStackedLayout;

namespace qm {

class AppModel;
class ConfirmPanel;
class EmptyStateView;
class ListPane;
class MixBar;
class QA;
class Refresher;
class SectionedListDelegate;
class SectionedListModel;

// The review of every pick, grouped by what will happen to it, with the
// only buttons that clean picks. While a cleanup runs the panel shows its
// progress in their place. Whether the risk box is ticked is the pane's own
// state: a new pane starts unticked.
class ReviewView : public QWidget {
    Q_OBJECT

public:
    // The picks split the way the panel sums them.
    struct Totals {
        QList<CleanupItem> safePicks;
        qint64 safeBytes = 0;
        QList<CleanupItem> riskyPicks;
        qint64 riskyBytes = 0;
        qint64 deletedBytes = 0;
        qint64 trashedBytes = 0;
        int adminCount = 0;
    };
    static Totals totalsOf(const QList<CleanupItem>& picks);
    // The names of the first three picks, then " and N more".
    static QString namesLine(const QList<CleanupItem>& picks);

    explicit ReviewView(AppModel& model, QWidget* parent = nullptr);

    void refresh();
    bool understood() const { return understood_; }

    bool isShowingEmpty() const;
    EmptyStateView* emptyState() const { return empty_; }
    ListPane* pane() const { return pane_; }
    QListView* list() const { return list_; }
    SectionedListModel* rows() const { return rows_; }
    SectionedListDelegate* delegate() const { return delegate_; }
    QPushButton* backButton() const { return back_; }
    ConfirmPanel* panel() const { return panel_; }
    QLabel* question() const { return question_; }
    QLabel* safeNames() const { return safeNames_; }
    QLabel* safeBytesLabel() const { return safeBytes_; }
    QWidget* riskyRow() const { return riskyRow_; }
    QLabel* riskyNames() const { return riskyNames_; }
    QA* whatHappens() const { return whatHappens_; }
    QA* password() const { return password_; }
    QCheckBox* understoodBox() const { return understoodBox_; }
    QPushButton* cleanSafeButton() const { return cleanSafe_; }
    QPushButton* cleanAllButton() const { return cleanAll_; }
    QLabel* hint() const { return hint_; }
    QPushButton* cleanButton() const { return clean_; }
    // Where the "Unpick" button of the item `id` lies in the list's viewport.
    QRect unpickRect(const QString& id) const;

private:
    QWidget* groupRow(const QColor& colour, int symbol, const QString& title, QLabel*& names,
                      QLabel*& bytes);

    AppModel& model_;
    bool understood_ = false;
    QStackedLayout* stack_;
    EmptyStateView* empty_;
    ListPane* pane_;
    QListView* list_;
    SectionedListModel* rows_;
    SectionedListDelegate* delegate_;
    QPushButton* back_;
    ConfirmPanel* panel_;
    QLabel* question_;
    MixBar* bar_;
    QLabel* safeNames_;
    QLabel* safeBytes_;
    QWidget* riskyRow_;
    QLabel* riskyNames_;
    QLabel* riskyBytes_;
    QA* whatHappens_;
    QA* password_;
    QCheckBox* understoodBox_;
    QPushButton* cleanSafe_;
    QPushButton* cleanAll_;
    QLabel* hint_;
    QPushButton* clean_;
    Refresher* refresher_;
};

} // namespace qm
