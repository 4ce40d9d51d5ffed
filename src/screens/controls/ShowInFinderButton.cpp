/*
 * Turns a list of paths into one reveal button or a menu with one entry per path. setPaths removes
 * repeats and rebuilds only on a real change. rebuild hides the button when there are no paths and
 * adds a menu when the paths span folders; otherwise the plain button's click reveals them all.
 * Every reveal goes to the desktop service, and its answer is passed on as answered.
 */
#include "screens/controls/ShowInFinderButton.h"

#include "cleanup/HomePaths.h"
#include "screens/controls/RevealPaths.h"

#include <QMenu>

namespace qm {

ShowInFinderButton::ShowInFinderButton(const Platform& platform, DesktopService& desktop,
                                       std::function<QString()> home, const QStringList& paths,
                                       QWidget* parent)
    : QPushButton(platform.showInFileManagerTitle, parent), desktop_(desktop),
      home_(std::move(home)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, [this] {
        // In menu form this does nothing; the menu's per-path entries reveal paths instead.
        if (!isMenu() && !unique_.isEmpty())
            showPaths(unique_);
    });
    setPaths(paths);
}

void ShowInFinderButton::setPaths(const QStringList& paths) {
    const QStringList unique = uniquePaths(paths);
    // built_ makes the first call rebuild even for an empty list, so a button that starts with no
    // paths is hidden.
    if (built_ && unique == unique_)
        return;
    built_ = true;
    unique_ = unique;
    rebuild();
}

QString ShowInFinderButton::failureText() {
    return tr("Quillmoor couldn't show it in the file manager: no program on this desktop opens "
              "folders.");
}

void ShowInFinderButton::showPaths(const QStringList& paths) {
    // The answer may come after this button has gone.
    desktop_.reveal(paths, [button = QPointer<ShowInFinderButton>(this)](bool shown) {
        // Emitted only if the button still exists when the answer arrives.
        if (button)
            emit button->answered(shown);
    });
}

bool ShowInFinderButton::isMenu() const {
    return menu_ != nullptr;
}

void ShowInFinderButton::rebuild() {
    // The old menu is detached and deleted on every rebuild, even when the new paths need a menu
    // again.
    if (menu_) {
        setMenu(nullptr);
        delete menu_;
    }
    if (unique_.isEmpty()) {
        hiddenForNoPaths_ = true;
        setVisible(false);
        return;
    }
    if (!sharesOneFolder(unique_)) {
        menu_ = new QMenu(this);
        // Labels follow the home as it is when the menu opens.
        connect(menu_, &QMenu::aboutToShow, this, &ShowInFinderButton::refreshMenu);
        setMenu(menu_);
        // Filled at once, so menuLabels works before the menu is first opened.
        refreshMenu();
    }
    // Back after a time without paths; a host's own hiding stays.
    if (hiddenForNoPaths_) {
        hiddenForNoPaths_ = false;
        setVisible(true);
    }
}

void ShowInFinderButton::refreshMenu() {
    if (!menu_)
        return;
    menu_->clear();
    // Without a home callback, homeRelative gets an empty home.
    const QString home = home_ ? home_() : QString();
    for (const QString& path : unique_) {
        QAction* entry = menu_->addAction(homeRelative(path, home));
        // Verbatim: a "&" in a path is a character, never a shortcut.
        entry->setText(entry->text().replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(entry, &QAction::triggered, this, [this, path] { showPaths({path}); });
    }
}

QStringList ShowInFinderButton::menuLabels() const {
    QStringList labels;
    if (!menu_)
        return labels;
    for (const QAction* entry : menu_->actions()) {
        QString label = entry->text();
        // Undoes the doubling, so the labels read as the paths' own text.
        labels << label.replace(QStringLiteral("&&"), QStringLiteral("&"));
    }
    return labels;
}

} // namespace qm
