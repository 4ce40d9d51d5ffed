// The program: one model for the whole run, one window showing it.
#include "app/AppModel.h"
#include "platform/LinuxDesktop.h"
#include "screens/window/MainWindow.h"

#include <QApplication>
#include <QIcon>
#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmoor"));
    QApplication::setApplicationVersion(QStringLiteral(QM_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quillmoor"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillmoor.svg")));

    // The model and the window share this one desktop object.
    auto desktop = std::make_shared<qm::LinuxDesktop>(QStringLiteral("quillmoor.desktop"));
    qm::AppModel::Environment environment = qm::AppModel::Environment::live();
    environment.desktop = desktop;
    // This has to run before the move below, because after the move `environment` may no longer
    // hold the folders.
    desktop->setApplicationFolders(environment.applicationFolders);
    qm::AppModel model(std::move(environment));

    qm::MainWindow window(model, *desktop);
    // The window lives until main returns, so the pointer stays valid for all of `app.exec()`.
    desktop->setWindow(&window);
    window.show();
    return app.exec();
}
