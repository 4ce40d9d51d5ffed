#include "screens/window/MainWindow.h"

#include "app/AppModel.h"
#include "platform/DesktopService.h"
#include "screens/components/Accessibility.h"
#include "screens/components/FocusRing.h"
#include "screens/controls/ScanAgain.h"
#include "screens/window/RootView.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace qm {

MainWindow::MainWindow(AppModel& model, DesktopService& desktop, QUrl supportPage, QWidget* parent)
    : QMainWindow(parent), model_(model),
      root_((Accessibility::install(), new RootView(model, this))) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Quillmoor"));
    resize(1280, 820);
    setCentralWidget(root_);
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

    QMenu* helpMenu = menuBar()->addMenu(tr("&Help"));
    help_ = helpMenu->addAction(tr("Quillmoor Help"));
    help_->setObjectName(QStringLiteral("helpCommand"));
    help_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Question));
    connect(help_, &QAction::triggered, &desktop,
            [&desktop, supportPage] { desktop.openUrl(supportPage); });

    connect(&model_, &AppModel::reportChanged, this, &MainWindow::refreshCommands);
    connect(&model_, &AppModel::scanProgressChanged, this, &MainWindow::refreshCommands);
    connect(&model_, &AppModel::cleaningChanged, this, &MainWindow::refreshCommands);
    connect(&desktop, &DesktopService::becameActive, &model_, &AppModel::refreshAccess);
    refreshCommands();
}

QUrl MainWindow::defaultSupportPage() {
    return QUrl(QStringLiteral(QM_SUPPORT_URL));
}

void MainWindow::refreshCommands() {
    scan_->setText(model_.report() ? tr("Scan Again") : tr("Scan"));
    scan_->setEnabled(!model_.scanProgress() && !model_.cleaning());
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    model_.start();
}

} // namespace qm
