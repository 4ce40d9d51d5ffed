#pragma once

#include <QHash>
#include <QString>

namespace qm {

// Display labels of the scanner's catalogue ids. Built once on first use;
// read from any thread.
const QHash<QString, QString>& knownItemLabels();

} // namespace qm
