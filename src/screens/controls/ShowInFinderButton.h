#pragma once

#include "platform/DesktopService.h"
#include "platform/Platform.h"

#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <functional>

class QMenu;

namespace qm {

// Shows paths in the file manager: one button that selects them all when
// they lie in one folder, else a pull-down menu with an entry per path
// ("~/…" below the screens' home). Without a path it is hidden and takes no
// space. The title is the profile's ("Show in File Manager" on Linux).
class ShowInFinderButton : public QPushButton {
    Q_OBJECT

public:
    // `home` gives the screens' home folder when the menu is built.
    ShowInFinderButton(const Platform& platform, DesktopService& desktop,
                       std::function<QString()> home, const QStringList& paths,
                       QWidget* parent = nullptr);

    void setPaths(const QStringList& paths);
    // The unique paths it shows.
    const QStringList& paths() const { return unique_; }
    bool isMenu() const;
    // The menu's entry labels, in order (empty for a single button).
    QStringList menuLabels() const;
    // Builds the menu's entries again (the home may have changed).
    void refreshMenu();

    // What the host's window says when nothing on the desktop showed them.
    static QString failureText();

signals:
    // The desktop's answer to a request to show paths: whether anything
    // showed them. May come after the request, from the event loop.
    void answered(bool shown);

private:
    void rebuild();
    void showPaths(const QStringList& paths);

    DesktopService& desktop_;
    std::function<QString()> home_;
    QStringList unique_;
    QPointer<QMenu> menu_;
    bool built_ = false;
    bool hiddenForNoPaths_ = false;
};

} // namespace qm
