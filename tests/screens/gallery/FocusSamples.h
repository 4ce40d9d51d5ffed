#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

namespace qm::test {

// One of each kind of control the screens give the focus to, in the looks
// they use: the focus tests measure each one's mark, the gallery shows them.
struct FocusSample {
    QString name;
    std::function<QWidget*()> make;
};

QList<FocusSample> focusSamples();

} // namespace qm::test
