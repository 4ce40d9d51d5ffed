#pragma once

#include "screens/components/Symbols.h"

#include <QKeySequence>
#include <QPushButton>
#include <QString>
#include <optional>

namespace qm {

class AppModel;
class Refresher;
struct Platform;

// The scan command's shortcut: the window's Scan menu item and every scan
// button's tool tip name this one sequence.
QKeySequence scanShortcut();
// How the tool tips write it under `platform`: "⌘R" on macOS, the native
// text elsewhere ("Ctrl+R").
QString scanShortcutText(const Platform& platform);

// What a scan button shows, from the model's state.
struct ScanButtonLook {
    QString text;
    Symbols::Id symbol = Symbols::Id::Search;
    bool enabled = true;
    QString toolTip;
    bool operator==(const ScanButtonLook&) const = default;
};
ScanButtonLook scanButtonLook(bool hasReport, bool scanning, bool cleaning,
                              const std::optional<QString>& title, const Platform& platform);

// The one scan button every screen places: "Scan" before the first report,
// "Scan again" after, or the host's title; disabled while a scan or a
// cleanup runs. A click asks the model to scan; the model refuses by itself.
class ScanAgainButton : public QPushButton {
    Q_OBJECT
public:
    explicit ScanAgainButton(AppModel& model, bool prominent = false,
                             std::optional<QString> title = std::nullopt, bool large = false,
                             QWidget* parent = nullptr);

    ScanButtonLook look() const;
    bool isProminent() const { return prominent_; }
    // Hosts that judge prominence themselves (the toolbar, the scan card).
    void setProminent(bool prominent);

private:
    void refresh();

    AppModel& model_;
    bool prominent_;
    std::optional<QString> title_;
    Refresher* refresher_;
};

} // namespace qm
