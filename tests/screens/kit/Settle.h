#pragma once

#include <QCoreApplication>

namespace qm::test {

// Lets the event loop deliver what the step before posted: `rounds` passes,
// each also delivering what the pass before it posted.
inline void settle(int rounds = 5) {
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

} // namespace qm::test
