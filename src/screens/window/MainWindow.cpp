#include "screens/window/MainWindow.h"

#include "app/AppModel.h"
#include "cleanup/HomePaths.h"
#include "platform/DesktopService.h"
#include "platform/Platform.h"
#include "screens/components/Accessibility.h"
#include "screens/components/FocusRing.h"
#include "screens/components/WindowStyle.h"
#include "screens/controls/ScanAgain.h"
#include "screens/panes/NoticeBar.h"
#include "screens/settings/SettingsTexts.h"
#include "screens/window/AboutBox.h"
#include "screens/window/QuitWhileCleaningAlert.h"
#include "screens/window/RootView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace qm {

namespace {

// Where the profile's users look for help: F1 on Linux, Command-? on macOS.
QKeySequence helpShortcut(const Platform& platform) {
    if (platform.kind == Platform::Kind::MacOS)
        return QKeySequence(Qt::CTRL | Qt::Key_Question);
    return QKeySequence(Qt::Key_F1);
}

} // namespace

MainWindow::MainWindow(AppModel& model, DesktopService& desktop, QUrl supportPage, QWidget* parent)
    : QMainWindow(parent), model_(model),
      root_((Accessibility::install(), WindowStyle::install(), new RootView(model, this))) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Quillmoor"));
    resize(1280, 820);
    // Set once: the screens lay out within it, so the window never grows
    // by itself as they change.
    setMinimumSize(minimumWindowSize());
    // The window's notice sits above whichever screen shows; hidden, the
    // screen has the whole window.
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    notice_ = new NoticeBar(content);
    notice_->setContentsMargins(12, 8, 12, 0);
    column->addWidget(notice_);
    column->addWidget(root_, 1);
    setCentralWidget(content);
    FocusRing::install();

    QMenu* file = menuBar()->addMenu(tr("&File"));
    scan_ = file->addAction(QString());
    scan_->setObjectName(QStringLiteral("scanCommand"));
    scan_->setShortcut(scanShortcut());
    connect(scan_, &QAction::triggered, &model_, &AppModel::scanNow);

    if (model_.updates().isAvailable()) {
        update_ = file->addAction(tr("Check for Updates…"));
        update_->setObjectName(QStringLiteral("updateCommand"));
        update_->setMenuRole(QAction::ApplicationSpecificRole);
        connect(update_, &QAction::triggered, &model_.updates(), &Updates::checkForUpdates);
        auto follow = [this] { update_->setEnabled(model_.updates().canCheck()); };
        follow();
        connect(&model_.updates(), &Updates::canCheckChanged, update_, follow);
    }
    file->addSeparator();
    quit_ = file->addAction(tr("&Quit"));
    quit_->setObjectName(QStringLiteral("quitCommand"));
    // The platform's standard key; some themes (such as a bare X server's)
    // name none, and Ctrl+Q is what Linux desktops use.
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quitKeys.isEmpty())
        quitKeys = {QKeySequence(Qt::CTRL | Qt::Key_Q)};
    quit_->setShortcuts(quitKeys);
    quit_->setMenuRole(QAction::QuitRole);
    // The window is the program: closing it quits, and asks where that would
    // cut a cleanup short.
    connect(quit_, &QAction::triggered, this, &QWidget::close);

    QMenu* helpMenu = menuBar()->addMenu(tr("&Help"));
    help_ = helpMenu->addAction(tr("Quillmoor Help"));
    help_->setObjectName(QStringLiteral("helpCommand"));
    help_->setShortcut(helpShortcut(model_.platform()));
    connect(help_, &QAction::triggered, this, [this, &desktop, supportPage] {
        const bool opened = desktop.openUrl(supportPage);
        NoticeBar::report(notice_, opened,
                          tr("Quillmoor couldn't open its help page: no program on this desktop "
                             "opens web pages. The page is at %1.")
                              .arg(supportPage.toDisplayString()));
    });
    about_ = helpMenu->addAction(tr("About Quillmoor"));
    about_->setObjectName(QStringLiteral("aboutCommand"));
    about_->setMenuRole(QAction::AboutRole);
    connect(about_, &QAction::triggered, this, &MainWindow::showAbout);
    // A sheet or alert takes the keys while it shows; Quit and Help still
    // work there (the writing sheet tells the user they may quit).
    qApp->installEventFilter(this);

    connect(&model_, &AppModel::reportChanged, this, &MainWindow::refreshCommands);
    connect(&model_, &AppModel::scanProgressChanged, this, &MainWindow::refreshCommands);
    connect(&model_, &AppModel::cleaningChanged, this, &MainWindow::refreshCommands);
    connect(&model_, &AppModel::cleaningChanged, this, &MainWindow::quitIfDone);
    connect(&model_.tessary(), &TessaryState::quittingChanged, this, &MainWindow::quitIfDone);
    connect(&desktop, &DesktopService::becameActive, &model_, &AppModel::refreshAccess);
    refreshCommands();
}

QUrl MainWindow::defaultSupportPage() {
    return QUrl(QStringLiteral(QM_SUPPORT_URL));
}

QSize MainWindow::minimumWindowSize() {
    return {960, 420};
}

void MainWindow::refreshCommands() {
    scan_->setText(model_.report() ? tr("Scan Again") : tr("Scan"));
    scan_->setEnabled(!model_.scanProgress() && !model_.cleaning());
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    model_.start();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Ending now would leave the cleanup out of the history.
    if (model_.isCleaningBusy()) {
        event->ignore();
        askBeforeQuitting();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->parentWidget() && dialog->parentWidget()->window() == this &&
            !dialog->actions().contains(quit_))
            dialog->addActions({quit_, help_});
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::askBeforeQuitting() {
    if (quitWhenDone_)
        return;
    if (quitQuestion_) {
        quitQuestion_->raise();
        return;
    }
    auto* question = new QuitWhileCleaningAlert(this);
    question->setAttribute(Qt::WA_DeleteOnClose);
    quitQuestion_ = question;
    connect(question, &QMessageBox::finished, this, [this, question] {
        quitWhenDone_ = question->clickedButton() == question->quitWhenDoneButton();
        quitQuestion_ = nullptr;
        quitIfDone();
    });
    question->open();
}

void MainWindow::quitIfDone() {
    if (!quitWhenDone_)
        return;
    // A ticked cleanup empties its list of apps to quit just before it
    // starts cleaning: judge once the model has settled.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (quitWhenDone_ && !model_.isCleaningBusy())
                close();
        },
        Qt::QueuedConnection);
}

void MainWindow::showAbout() {
    if (aboutBox_) {
        aboutBox_->raise();
        return;
    }
    auto* box = new AboutBox(homeRelative(model_.files().folder(), model_.environmentHome()), this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    aboutBox_ = box;
    box->open();
}

} // namespace qm
