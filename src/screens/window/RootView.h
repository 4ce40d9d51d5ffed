#pragma once

#include <QStackedWidget>

namespace qm {

class AppModel;
class MainView;
class Refresher;

// The window's content: the welcome before the first scan, the full-window
// scanning screen while the first scan is watched, else the split view. Each
// screen is made when it comes on screen and dropped when it goes.
class RootView : public QStackedWidget {
    Q_OBJECT

public:
    enum class Screen { Welcome, Scanning, Main };

    explicit RootView(AppModel& model, QWidget* parent = nullptr);

    // The choice, in order: welcome, watched scan, split view.
    static Screen choose(bool hasReport, bool welcomeDone, bool watchingScan);

    Screen screen() const { return screen_; }
    // The split view while it shows, else null.
    MainView* mainView() const;

private:
    void update();
    QWidget* make(Screen screen);

    AppModel& model_;
    Refresher* refresher_;
    Screen screen_ = Screen::Welcome;
    QWidget* current_ = nullptr;
};

} // namespace qm
