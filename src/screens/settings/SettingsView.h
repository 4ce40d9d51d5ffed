#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qm {

class AppModel;
class Refresher;
class ScanAgainButton;

// The settings form: the last scan, Full Disk Access (where the system has
// it), the paths never suggested, the plan privacy settings, what leaves
// the machine, and the version with software updates. Every control calls
// the model at once; nothing is saved here.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    explicit SettingsView(AppModel& model, QWidget* parent = nullptr);

    QLabel* lastScanLabel() const { return lastScan_; }
    ScanAgainButton* scanButton() const { return scanButton_; }
    QGroupBox* fullDiskAccessSection() const { return accessSection_; }
    QLabel* accessStatusLabel() const { return accessStatus_; }
    QPushButton* openSettingsButton() const { return openSettings_; }
    QWidget* neverSuggestedRows() const { return ignoredRows_; }
    QLabel* nothingIgnoredLabel() const { return nothingIgnored_; }
    QCheckBox* replaceFileNamesToggle() const { return replaceNames_; }
    QCheckBox* askBeforeEachToggle() const { return askBefore_; }
    QLabel* privacyLabel() const { return privacy_; }
    QLabel* versionLabel() const { return version_; }
    QCheckBox* automaticUpdatesToggle() const { return automatic_; }
    QPushButton* checkForUpdatesButton() const { return checkUpdates_; }
    QLabel* scannerLabel() const { return scanner_; }
    Refresher* refresher() const { return refresher_; }

private:
    void refresh();
    void refreshIgnored();

    AppModel& model_;
    Refresher* refresher_;
    QLabel* lastScan_;
    ScanAgainButton* scanButton_;
    QGroupBox* accessSection_ = nullptr;
    QLabel* accessStatus_ = nullptr;
    QPushButton* openSettings_ = nullptr;
    QWidget* ignoredRows_;
    QVBoxLayout* ignoredLayout_;
    QLabel* nothingIgnored_;
    QCheckBox* replaceNames_;
    QCheckBox* askBefore_;
    QLabel* privacy_;
    QLabel* version_;
    QCheckBox* automatic_;
    QPushButton* checkUpdates_;
    QWidget* scannerRow_;
    QLabel* scanner_;
};

} // namespace qm
