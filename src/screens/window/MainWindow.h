#pragma once

#include "screens/window/AboutBox.h"
#include "screens/window/QuitWhileCleaningAlert.h"

#include <QMainWindow>
#include <QPointer>
#include <QUrl>

class QAction;

namespace qm {

class AppModel;
class DesktopService;
class NoticeBar;
class RootView;

// The program's one window, "main": the root view and the menu commands. The
// model starts the first time the window is shown; each time the program
// becomes active, access is probed again and the launcher badge cleared.
// Quit and closing the window take one road: while a cleanup runs, the user
// is asked first.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `desktop` is where the help page opens and whose activation is watched;
    // `supportPage` is the help command's address.
    MainWindow(AppModel& model, DesktopService& desktop, QUrl supportPage = defaultSupportPage(),
               QWidget* parent = nullptr);

    // The help command's address, a build setting.
    static QUrl defaultSupportPage();
    // The one minimum of the window, whatever screen shows: half of a
    // 1,920-pixel screen wide.
    static QSize minimumWindowSize();

    RootView* rootView() const { return root_; }
    // Above the screens: what the window has to say, such as a page the
    // desktop could not open.
    NoticeBar* notice() const { return notice_; }
    QAction* scanAction() const { return scan_; }
    QAction* helpAction() const { return help_; }
    QAction* quitAction() const { return quit_; }
    QAction* aboutAction() const { return about_; }
    // Only where updates are offered; else null.
    QAction* updateAction() const { return update_; }

    // The question asked on quitting during a cleanup, while it is shown.
    QuitWhileCleaningAlert* quitQuestion() const { return quitQuestion_; }
    // The About box while it is shown.
    AboutBox* aboutBox() const { return aboutBox_; }
    // Whether the user chose to quit once the running cleanup is recorded.
    bool quitsWhenDone() const { return quitWhenDone_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Gives every dialog of this window the Quit and Help keys.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshCommands();
    void askBeforeQuitting();
    void quitIfDone();
    void showAbout();

    AppModel& model_;
    RootView* root_;
    NoticeBar* notice_;
    QAction* scan_;
    QAction* help_;
    QAction* quit_;
    QAction* about_;
    QAction* update_ = nullptr;
    QPointer<QuitWhileCleaningAlert> quitQuestion_;
    QPointer<AboutBox> aboutBox_;
    bool quitWhenDone_ = false;
};

} // namespace qm
