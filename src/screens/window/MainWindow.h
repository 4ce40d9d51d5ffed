#pragma once

#include <QMainWindow>
#include <QUrl>

class QAction;

namespace qm {

class AppModel;
class DesktopService;
class RootView;

// The program's one window, "main": the root view and the menu commands. The
// model starts the first time the window is shown; each time the program
// becomes active, access is probed again and the launcher badge cleared.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `desktop` is where the help page opens and whose activation is watched;
    // `supportPage` is the help command's address.
    MainWindow(AppModel& model, DesktopService& desktop, QUrl supportPage = defaultSupportPage(),
               QWidget* parent = nullptr);

    // The help command's address, a build setting.
    static QUrl defaultSupportPage();

    RootView* rootView() const { return root_; }
    QAction* scanAction() const { return scan_; }
    QAction* helpAction() const { return help_; }
    // Only where updates are offered; else null.
    QAction* updateAction() const { return update_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshCommands();

    AppModel& model_;
    RootView* root_;
    QAction* scan_;
    QAction* help_;
    QAction* update_ = nullptr;
};

} // namespace qm
