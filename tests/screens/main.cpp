// The screen tests' own main: the application object and the screens'
// environment exist before the first test, and any Qt warning fails the test
// that caused it.
#include "ScreenEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qm::test::ScreenEnvironment::prepareProcess();
    QApplication app(argc, argv);
    qm::test::ScreenEnvironment::configure(app);
    qm::test::ScreenEnvironment::setWarningSink(
        [](const QString& message) { ADD_FAILURE() << "Qt warning: " << message.toStdString(); });
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
